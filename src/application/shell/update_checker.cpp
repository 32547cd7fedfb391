/*
 * Fetches the appcast and reports a newer version through the callback.
 * checkForUpdatesInBackground() starts the request and records it in pending_, which bars a second
 * one until finished() clears it. The body then passes through evaluate(), which compares its
 * items with the current version. Failures end silently, without a callback.
 */
#include "application/shell/update_checker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <utility>

namespace qm {

UpdateChecker::UpdateChecker(QString feedHost, QString currentVersion,
                             std::function<void(const AppcastItem&)> onNewerVersion)
    : feedHost_(std::move(feedHost)),
      currentVersion_(std::move(currentVersion)),
      onNewerVersion_(std::move(onNewerVersion)) {}

UpdateChecker::~UpdateChecker() {
    if (pending_ != nullptr) {
        // abort() emits finished() at once, so the connections go first; otherwise the handler
        // would run on an object being destroyed.
        pending_->disconnect();
        pending_->abort();
    }
}

std::optional<QUrl> UpdateChecker::feedUrl(const QString& host) {
    // A slash, an @ or a space fails the match, so the host text cannot bring in a path or a user
    // name.
    static const QRegularExpression plainHost(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    if (host.isEmpty() || !plainHost.match(host).hasMatch()) {
        return std::nullopt;
    }
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/dl/qm/mac/appcast_ed.xml"),
             QUrl::StrictMode);
    // The pattern admits five-digit ports such as 99999, which QUrl rejects as out of range.
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

bool UpdateChecker::checkForUpdatesInBackground() {
    const std::optional<QUrl> url = feedUrl(feedHost_);
    if (!url || pending_ != nullptr) {
        return false;
    }
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
    }
    QNetworkRequest request(*url);
    // Redirects may not leave HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    pending_ = network_->get(request);
    QNetworkReply* const reply = pending_;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) {
                         // Aborting sets an error on the reply, so finished() drops what had
                         // arrived.
                         if (received > kMaxFeedBytes) {
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finished(reply); });
    return true;
}

std::optional<AppcastItem> UpdateChecker::evaluate(const QByteArray& feed) const {
    const std::optional<SoftwareVersion> current = SoftwareVersion::parse(currentVersion_);
    if (!current || feed.size() > kMaxFeedBytes) {
        return std::nullopt;
    }
    return newerItem(readAppcast(feed), *current);
}

void UpdateChecker::finished(QNetworkReply* reply) {
    // Cleared before the callback below, which may therefore start another check.
    pending_ = nullptr;
    // Deletion waits for the event loop because this runs inside the reply's own signal.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError ||
        reply->url().scheme() != QLatin1String("https")) {
        return;
    }
    // The extra byte lets evaluate() see that a feed is too long and refuse it, rather than parse
    // a truncated one.
    const std::optional<AppcastItem> newer = evaluate(reply->read(kMaxFeedBytes + 1));
    if (newer && onNewerVersion_) {
        onNewerVersion_(*newer);
    }
}

}  // namespace qm
