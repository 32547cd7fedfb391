// Reading an update feed (an RSS appcast): the versions its items offer.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "application/shell/software_version.h"

namespace qm {

struct AppcastItem {
    QString title;
    QString versionText;  // the display version as the feed gives it
    SoftwareVersion version;
};

// Every item with a readable version: the enclosure's or the item's own "shortVersionString",
// else its "version". Malformed XML ends the reading; items read before it are kept.
std::vector<AppcastItem> readAppcast(const QByteArray& xml);

// The newest item that is newer than `current`; nothing when there is none.
std::optional<AppcastItem> newerItem(const std::vector<AppcastItem>& items,
                                     const SoftwareVersion& current);

}  // namespace qm
