/*
 * Builds text tables by merging JSON files, English first and the interface language over it. The
 * two program-wide tables are filled on first use and stay as they are, so a later change of
 * locale does not reach them. A file that cannot be used adds nothing, and lookups then fall back
 * to the English text or the key.
 */
#include "application/shell/strings_table.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "platform/resource_locator.h"

namespace qm {

namespace {

constexpr qint64 kMaxTableBytes = 1 << 20;

StringsTable loadInstalled(const QString& table) {
    return StringsTable::load(resourcesDirectory() / "strings", table, interfaceLanguage());
}

}  // namespace

StringsTable StringsTable::load(const std::filesystem::path& stringsDirectory, const QString& table,
                                const QString& language) {
    StringsTable result;
    // The order matters: insert() replaces, so a key in both files ends with the text merged last,
    // and one missing from the translation keeps its English text.
    result.merge(stringsDirectory / (table + QStringLiteral(".en.json")).toStdString());
    if (language != QStringLiteral("en")) {
        result.merge(stringsDirectory / (table + '.' + language + ".json").toStdString());
    }
    return result;
}

void StringsTable::merge(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxTableBytes) {
        return;
    }
    // Malformed JSON gives a null document, whose object is empty, so the loop below adds nothing.
    const QJsonDocument json = QJsonDocument::fromJson(in.read(kMaxTableBytes));
    const QJsonObject entries = json.object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.value().isString()) {
            texts_.insert(it.key(), it.value().toString());
        }
    }
}

QString StringsTable::text(const QString& key) const {
    return texts_.value(key, key);
}

QString interfaceLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    // A prefix test, so that "ja-JP" counts as well as "ja".
    if (!languages.isEmpty() && languages.front().startsWith(QStringLiteral("ja"))) {
        return QStringLiteral("ja");
    }
    return QStringLiteral("en");
}

const StringsTable& applicationStrings() {
    static const StringsTable table = loadInstalled(QStringLiteral("application"));
    return table;
}

const StringsTable& defaultStrings() {
    static const StringsTable table = loadInstalled(QStringLiteral("default"));
    return table;
}

QString localizedString(const QString& key) {
    return applicationStrings().text(key);
}

}  // namespace qm
