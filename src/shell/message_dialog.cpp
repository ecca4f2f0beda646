#include "shell/message_dialog.h"

#include <QMessageBox>
#include <QPushButton>

#include "shell/qt_text.h"

namespace orvane {
void open_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer) {
  // No parent: the dialog stands on its own and blocks no other window.
  auto* box = new QMessageBox(QMessageBox::Information, qstring(dialog.title),
                              qstring(dialog.message), QMessageBox::NoButton);
  // The message may carry text from outside (release notes): never markup.
  box->setTextFormat(Qt::PlainText);
  QPushButton* accept = box->addButton(qstring(dialog.accept_label), QMessageBox::AcceptRole);
  QPushButton* decline = box->addButton(qstring(dialog.decline_label), QMessageBox::RejectRole);
  box->setDefaultButton(accept);
  // Closing the window counts as the decline button.
  box->setEscapeButton(decline);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, accept, on_answer = std::move(on_answer)](int) {
                     if (on_answer) on_answer(box->clickedButton() == accept);
                   });
  box->show();
  box->raise();
  box->activateWindow();
}

}  // namespace orvane
