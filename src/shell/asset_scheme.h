#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace orvane {

// Registers the application's URL scheme. Before the application object.
void register_app_scheme();

// Serves orvane://app/<path> from the embedded asset table, decompressed,
// with the content security policy in every document.
class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace orvane
