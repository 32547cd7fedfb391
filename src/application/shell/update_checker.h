// The background update check: one HTTPS request for the appcast of the feed host named by the
// build, and a notice when it offers a newer version. Nothing is downloaded beyond the feed and
// nothing is run. Without a feed host no request is made.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "application/shell/appcast.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qm {

class UpdateChecker {
  public:
    static constexpr qint64 kMaxFeedBytes = 1 << 20;

    // `onNewerVersion` receives the newest item newer than `currentVersion`.
    UpdateChecker(QString feedHost, QString currentVersion,
                  std::function<void(const AppcastItem&)> onNewerVersion);
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // "https://<host>/dl/qm/mac/appcast_ed.xml"; nothing when the host is empty or not a plain
    // host name (with an optional port).
    static std::optional<QUrl> feedUrl(const QString& host);

    // Starts the request; false (and no request) without a valid feed host or while one runs.
    bool checkForUpdatesInBackground();

    // What a finished feed download leads to: the newer item, if any.
    std::optional<AppcastItem> evaluate(const QByteArray& feed) const;

  private:
    void finished(QNetworkReply* reply);

    const QString feedHost_;
    const QString currentVersion_;
    std::function<void(const AppcastItem&)> onNewerVersion_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QNetworkReply* pending_ = nullptr;  // owned by network_ until it finishes
};

}  // namespace qm
