// A table of localised texts by key, read from JSON files under resources/strings/
// ("<table>.<language>.json"). A key without an entry comes back as itself.
#pragma once

#include <QHash>
#include <QString>

#include <filesystem>

namespace qm {

class StringsTable {
  public:
    StringsTable() = default;

    // The English texts of `table`, overlaid with those of `language` when it is not English.
    static StringsTable load(const std::filesystem::path& stringsDirectory, const QString& table,
                             const QString& language);

    QString text(const QString& key) const;
    bool contains(const QString& key) const { return texts_.contains(key); }

  private:
    void merge(const std::filesystem::path& file);

    QHash<QString, QString> texts_;
};

// The language of the user's interface: "ja" for Japanese, otherwise "en".
QString interfaceLanguage();

// The tables of the running program, loaded once for the interface language.
const StringsTable& applicationStrings();
const StringsTable& defaultStrings();

// A text of the table "application".
QString localizedString(const QString& key);

}  // namespace qm
