/*
 * Checks the texts shown to the user: how MessageUtil puts a message and its error code line
 * together, how StringsTable lays a language over English, and whether the installed tables are
 * complete. The expected code lines are built from the same localized formats that MessageUtil
 * uses, so the first test holds in whichever language is loaded. The overlay test writes small
 * tables of its own to a temporary directory, while the last one reads the program's resources.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "application/shell/message_util.h"
#include "application/shell/strings_table.h"
#include "application/temp_directory.h"
#include "platform/resource_locator.h"

namespace {

using qm::test::TempDirectory;

// `format` with each "%n" replaced by the n-th value.
QString filled(QString format, const QStringList& values) {
    // Placeholders count from 1 and the list from 0, so values[0] fills %1.
    for (qsizetype i = 0; i < values.size(); ++i) {
        format.replace(QStringLiteral("%") + QString::number(i + 1), values[i]);
    }
    return format;
}

TEST(MessageUtilTest, MessageEndsWithTheErrorCodeLine) {
    struct Case {
        int code;
        int info;
        bool isHex;
        const char* formatKey;
        QStringList values;
    };
    // An info of 0 selects the short format, whatever isHex says. Otherwise isHex chooses between
    // hexadecimal and decimal: 255 becomes ff or 255, and -1 becomes ffffffff, its 32-bit pattern.
    const std::vector<Case> cases = {
        {1, 0, false, "error_code", {"1"}},
        {1, 0, true, "error_code", {"1"}},
        {65, 0, false, "error_code", {"65"}},
        {1, 5, true, "error_code_info_hex", {"1", "5"}},
        {2, 255, true, "error_code_info_hex", {"2", "ff"}},
        {2, -1, true, "error_code_info_hex", {"2", "ffffffff"}},
        {3, 255, false, "error_code_info", {"3", "255"}},
    };
    // The message has a percent sign and a %1 of its own, which must come through untouched: only
    // the code line may be filled in, not the joined text.
    const QString message = QStringLiteral("Something failed: 100% of %1 sure");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatKey + std::string(" ") + std::to_string(c.info));
        const QString line = filled(qm::localizedString(c.formatKey), c.values);
        EXPECT_EQ(MessageUtil::errorMsg(message, c.code, c.info, c.isHex), message + '\n' + line);
        // If a format were missing from the table, both sides above could agree on the bare key.
        // Finding the last value in the line shows that a real format was filled.
        EXPECT_TRUE(line.contains(c.values.back()));
    }
    EXPECT_EQ(MessageUtil::errorMsgFromKey("open_not_supported_error", 65, 0, false),
              qm::localizedString("open_not_supported_error") + '\n' +
                  filled(qm::localizedString("error_code"), {"65"}));
    // A key without a text stands for itself.
    EXPECT_TRUE(MessageUtil::errorMsgFromKey("no_such_key", 4, 0, false)
                    .startsWith(QStringLiteral("no_such_key\n")));
}

TEST(StringsTableTest, LanguageOverlaysEnglishAndMissingKeysAnswerThemselves) {
    TempDirectory strings;
    strings.write("demo.en.json", R"({"hello": "Hello", "bye": "Goodbye", "n": 3})");
    strings.write("demo.ja.json", R"({"hello": "こんにちは"})");
    strings.write("broken.en.json", R"({"hello": )");

    const qm::StringsTable ja = qm::StringsTable::load(strings.path(), "demo", "ja");
    EXPECT_EQ(ja.text("hello"), QStringLiteral("こんにちは"));
    EXPECT_EQ(ja.text("bye"), QStringLiteral("Goodbye"));
    EXPECT_EQ(ja.text("n"), QStringLiteral("n"));  // not a text
    EXPECT_EQ(ja.text("absent"), QStringLiteral("absent"));

    const qm::StringsTable en = qm::StringsTable::load(strings.path(), "demo", "en");
    EXPECT_EQ(en.text("hello"), QStringLiteral("Hello"));
    // Neither a file with broken JSON nor a table without files makes loading fail; both leave a
    // table that answers with the key.
    EXPECT_EQ(qm::StringsTable::load(strings.path(), "broken", "en").text("hello"),
              QStringLiteral("hello"));
    EXPECT_EQ(qm::StringsTable::load(strings.path(), "missing", "ja").text("hello"),
              QStringLiteral("hello"));
}

// Every key of the installed English tables has a Japanese text, and the keys the start-up and
// document errors use are all there.
TEST(StringsTableTest, InstalledTablesAreCompleteInBothLanguages) {
    // The JSON files are also read directly, because a loaded Japanese table falls back to English
    // and would hide a missing translation.
    const std::filesystem::path directory = qm::resourcesDirectory() / "strings";
    for (const char* table : {"application", "default"}) {
        SCOPED_TRACE(table);
        QFile file(
            QString::fromStdString((directory / (std::string(table) + ".en.json")).string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject english = QJsonDocument::fromJson(file.readAll()).object();
        // A file that does not parse gives an empty object, and the loop over its keys would then
        // pass without checking anything.
        ASSERT_FALSE(english.isEmpty());
        const qm::StringsTable en = qm::StringsTable::load(directory, table, "en");
        QFile jaFile(
            QString::fromStdString((directory / (std::string(table) + ".ja.json")).string()));
        ASSERT_TRUE(jaFile.open(QIODevice::ReadOnly));
        const QJsonObject japanese = QJsonDocument::fromJson(jaFile.readAll()).object();
        for (const QString& key : english.keys()) {
            // A key absent from the Japanese file yields an undefined value, which is not a
            // string, so absent and non-text entries both fail here.
            EXPECT_TRUE(japanese.value(key).isString()) << key.toStdString();
            EXPECT_TRUE(en.contains(key)) << key.toStdString();
        }
    }
    // The loop above only compares the files with each other, so a key missing from both would go
    // unnoticed; the keys needed are therefore named one by one.
    const qm::StringsTable application = qm::StringsTable::load(directory, "application", "en");
    for (const char* key :
         {"update_internal_version_error", "os_version_failed_message", "update_check", "terminate",
          "error_code", "error_code_info", "error_code_info_hex", "open_not_supported_error",
          "open_not_supported_password-protected_error", "pdf_file_type_description"}) {
        EXPECT_TRUE(application.contains(key)) << key;
    }
    // The error code goes in at %1, and a format without it would drop the code from the message.
    for (const char* key : {"error_code", "error_code_info", "error_code_info_hex"}) {
        EXPECT_TRUE(application.text(key).contains("%1")) << key;
    }
    EXPECT_TRUE(qm::StringsTable::load(directory, "default", "ja").contains("OK"));
}

}  // namespace
