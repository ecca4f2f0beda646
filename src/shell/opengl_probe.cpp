#include "shell/opengl_probe.h"

#include <optional>
#include <string>

#include <QLatin1String>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "core/system/environment.h"
#include "core/system/log.h"
#include "shell/drawing_path.h"

namespace orvane {
namespace {

// The context the webviews share is made already (Qt::AA_ShareOpenGLContexts),
// so asking it costs one make-current; without it a context of our own answers.
std::optional<std::string> opengl_renderer() {
  QOpenGLContext own;
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  if (!context) {
    if (!own.create()) return std::nullopt;
    context = &own;
  }
  QOffscreenSurface surface;
  surface.setFormat(context->format());
  surface.create();
  if (!surface.isValid() || !context->makeCurrent(&surface)) return std::nullopt;
  const auto* text = context->functions()->glGetString(GL_RENDERER);
  std::optional<std::string> renderer;
  if (text) renderer = reinterpret_cast<const char*>(text);
  context->doneCurrent();
  return renderer;
}

// Qt's own handler where none was installed before: never null once set.
QtMessageHandler previous_handler = nullptr;

bool reports_missing_opengl(const QString& text) {
  return text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")) ||
         text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform offscreen")) ||
         text.trimmed() == QLatin1String("No suitable graphics backend found");
}

void drop_missing_opengl_reports(QtMsgType type, const QMessageLogContext& context,
                                 const QString& text) {
  if (type == QtWarningMsg && reports_missing_opengl(text)) return;
  previous_handler(type, context, text);
}

}  // namespace

DrawingChoice probe_drawing_path() { return choose_drawing_path(opengl_renderer()); }

void leave_opengl_out() {
  // Qt's X11 platform then loads no OpenGL at all; a name chosen by the user
  // is kept.
  if (!env_var("QT_XCB_GL_INTEGRATION")) set_own_env_var("QT_XCB_GL_INTEGRATION", "none");
  // Qt and the webview engine still ask for a context once each at start and
  // report that there is none: expected here, so kept off the terminal.
  previous_handler = qInstallMessageHandler(drop_missing_opengl_reports);
}

void apply_drawing_choice(const DrawingChoice& choice) {
  if (choice.path == DrawingPath::Software) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Chromium reads its flags when the first webview starts its engine.
    std::string flags = env_var("QTWEBENGINE_CHROMIUM_FLAGS").value_or("");
    const std::string_view own = drawing_switches(choice.path);
    flags = flags.empty() ? std::string(own) : flags + " " + std::string(own);
    set_own_env_var("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
  write_log(std::string("drawing path: ") +
            (choice.path == DrawingPath::Software ? "software" : "hardware") + ", " +
            choice.reason);
}

}  // namespace orvane
