/*
 * Checks the recent documents list through its static calls and the settings behind it: order,
 * repeats, the limit, removal and clearing, then the cleaning of a stored list on reading. The
 * fixture makes sure of the application and builds new isolated settings before each test body.
 */
#include "application/shell/recent_documents.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <optional>

#include "application/isolated_settings.h"
#include "support/qt_application.h"

namespace {

class RecentDocumentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::test::ensureApplication();
        settings_.emplace();
    }

    // Optional so that construction can wait until SetUp has made sure of the application.
    std::optional<qm::test::IsolatedSettings> settings_;
};

TEST_F(RecentDocumentsTest, MostRecentFirstWithoutRepeatsUpToTheLimit) {
    QStringList expected;
    for (int i = 0; i < qm::RecentDocuments::kMaxCount + 3; ++i) {
        const QString path = QStringLiteral("/docs/%1.pdf").arg(i);
        qm::RecentDocuments::noteOpened(path);
        expected.prepend(path);
    }
    // Three more than the limit were opened, so /docs/0.pdf to /docs/2.pdf drop out and
    // /docs/3.pdf is now last.
    expected.resize(qm::RecentDocuments::kMaxCount);
    EXPECT_EQ(qm::RecentDocuments::paths(), expected);

    // Opening an older one again moves it to the front instead of adding it twice.
    const QString again = expected.back();
    qm::RecentDocuments::noteOpened(again);
    expected.removeLast();
    expected.prepend(again);
    EXPECT_EQ(qm::RecentDocuments::paths(), expected);

    qm::RecentDocuments::remove(again);
    expected.removeFirst();
    EXPECT_EQ(qm::RecentDocuments::paths(), expected);

    qm::RecentDocuments::clear();
    EXPECT_TRUE(qm::RecentDocuments::paths().isEmpty());
}

TEST_F(RecentDocumentsTest, StoredListIsCleanedWhenRead) {
    QStringList stored;
    // Gives 12 distinct paths, then 0, 1 and 2 again, with an empty string after each; first
    // occurrences must survive in stored order.
    for (int i = 0; i < 15; ++i) {
        stored << QStringLiteral("/a/%1.pdf").arg(i % 12) << QString();
    }
    QSettings().setValue(QStringLiteral("recent_documents"), stored);
    const QStringList read = qm::RecentDocuments::paths();
    ASSERT_EQ(read.size(), qm::RecentDocuments::kMaxCount);
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], QStringLiteral("/a/%1.pdf").arg(i));
    }
}

}  // namespace
