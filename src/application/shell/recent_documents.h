// The list behind Open Recent, kept in the settings: full paths, most recent first.
#pragma once

#include <QStringList>

namespace qm {

class RecentDocuments {
  public:
    static constexpr int kMaxCount = 10;

    static QStringList paths();
    // Moves `path` to the front, dropping an older entry for it and the oldest beyond the limit.
    static void noteOpened(const QString& path);
    static void remove(const QString& path);
    static void clear();
};

}  // namespace qm
