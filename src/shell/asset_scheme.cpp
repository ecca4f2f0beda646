/*
 * Registers the app URL scheme and answers its requests from the embedded asset table. A GET to
 * host "app" has its encoded path, with "" or "/" taken as "/index.html", looked up as an asset.
 * The asset is decompressed, HTML gets the content security policy, and the body goes to the job
 * in a buffer.
 */
#include "shell/asset_scheme.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "assets/assets.h"
#include "core/desktop/app_context.h"
#include "core/identity/identity.h"
#include "shell/desktop_shell.h"

namespace orvane {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(
      QByteArray(APP_SCHEME.data(), static_cast<qsizetype>(APP_SCHEME.size())));
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure (a secure context like https) and CORS-enabled, which module
  // scripts need; the pages' policy stays in force.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  // Only GET is served; other methods are denied, not reported as missing.
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (url.host() != QStringLiteral("app")) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The percent-encoded path is the lookup key as it stands, so table keys must be in that form.
  QString path = url.path(QUrl::FullyEncoded);
  if (path.isEmpty() || path == QStringLiteral("/")) path = QStringLiteral("/index.html");
  const QByteArray key = path.toUtf8();
  const Asset* asset =
      find_asset(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
  if (asset == nullptr) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto plain = decompress_asset(*asset);
  if (!plain) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  if (asset->path.ends_with(".html"))
    *plain = with_security_policy(*plain, CONTENT_SECURITY_POLICY);
  // Parented to the job, so the buffer lives exactly as long as the job does.
  auto* body = new QBuffer(job);
  body->setData(QByteArray(plain->data(), static_cast<qsizetype>(plain->size())));
  body->open(QIODevice::ReadOnly);
  job->reply(QByteArray(asset->mime_type.data(), static_cast<qsizetype>(asset->mime_type.size())),
             body);
}

}  // namespace orvane
