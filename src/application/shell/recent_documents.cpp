/*
 * Keeps the list in QSettings under one key and holds no copy of it in memory. The writers, except
 * clear(), start from paths(), which first drops empty and repeated entries and cuts an overlong
 * list.
 */
#include "application/shell/recent_documents.h"

#include <QSettings>

namespace qm {

namespace {

const QString kKey = QStringLiteral("recent_documents");

void store(const QStringList& list) {
    QSettings().setValue(kKey, list);
}

}  // namespace

QStringList RecentDocuments::paths() {
    QStringList list = QSettings().value(kKey).toStringList();
    list.removeAll(QString());
    list.removeDuplicates();
    if (list.size() > kMaxCount) {
        list.resize(kMaxCount);
    }
    return list;
}

void RecentDocuments::noteOpened(const QString& path) {
    QStringList list = paths();
    // Without this, reopening B in A, B would leave B, A, B.
    list.removeAll(path);
    list.prepend(path);
    if (list.size() > kMaxCount) {
        list.resize(kMaxCount);
    }
    store(list);
}

void RecentDocuments::remove(const QString& path) {
    QStringList list = paths();
    list.removeAll(path);
    store(list);
}

void RecentDocuments::clear() {
    store({});
}

}  // namespace qm
