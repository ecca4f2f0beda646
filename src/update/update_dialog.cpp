/*
 * Builds the Korean update dialog, with a message that names the new and running versions around
 * the trimmed notes, and opens the download address only when the dialog is accepted.
 */
#include "update/update_dialog.h"

#include "core/desktop/links.h"
#include "core/identity/identity.h"
#include "core/text/white_space.h"

namespace orvane {

std::string update_dialog_message(std::string_view new_version, std::string_view notes) {
  std::string message = "Orvane " + std::string(new_version) +
                        " 버전이 나왔어요. (지금 쓰는 버전 " + std::string(APP_VERSION) + ")";
  // Notes that are empty or only white space leave no empty block between the two sentences.
  if (const std::string_view trimmed = trim_white_space(notes); !trimmed.empty()) {
    message += "\n\n";
    message += trimmed;
  }
  message += "\n\n새 설치파일을 받아서 실행하면 설정은 그대로 두고 업데이트돼요.";
  return message;
}

MessageDialog update_dialog(std::string_view new_version, std::string_view notes) {
  return MessageDialog{std::string(UPDATE_DIALOG_TITLE), update_dialog_message(new_version, notes),
                       "받기", "나중에"};
}

void on_update_answer(Launcher& launcher, bool accepted, const std::string& address) {
  if (accepted) shell_open(launcher, address);
}

}  // namespace orvane
