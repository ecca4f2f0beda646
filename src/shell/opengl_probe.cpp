#include "shell/opengl_probe.h"

#include <optional>
#include <string>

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

}  // namespace

void apply_drawing_path() {
  const DrawingChoice choice = choose_drawing_path(opengl_renderer());
  if (choice.path == DrawingPath::Software) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Chromium reads its flags when the first webview starts its engine.
    std::string flags = env_var("QTWEBENGINE_CHROMIUM_FLAGS").value_or("");
    const std::string_view own = drawing_switches(choice.path);
    flags = flags.empty() ? std::string(own) : flags + " " + std::string(own);
    set_env_var("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
  write_log(std::string("drawing path: ") +
            (choice.path == DrawingPath::Software ? "software" : "hardware") + ", " +
            choice.reason);
}

}  // namespace orvane
