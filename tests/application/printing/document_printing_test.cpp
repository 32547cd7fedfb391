#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPrintDialog>
#include <QTest>

#include <map>
#include <vector>

#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/normal_pdf_document.h"
#include "application/quill_document_controller.h"
#include "application/recording_alert_presenter.h"
#include "application/temp_directory.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

class DocumentPrintingTest : public ::testing::Test {
  protected:
    NormalPDFDocument* open() {
        std::vector<qm::test::TestPage> pages(2);
        pages[1].rotate = 90;
        const std::string path = files_.write("two.pdf", qm::test::buildPdf(pages));
        documents_.setInitialized(true);
        const auto outcome = documents_.openDocumentWithContentsOfPath(path, false);
        EXPECT_FALSE(outcome.error);
        EXPECT_NE(outcome.document, nullptr);
        return outcome.document;
    }

    static QMainWindow& windowOf(NormalPDFDocument& document) {
        return document.windowController()->window();
    }

    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    qm::test::TempDirectory files_;
    qm::test::RecordingAlertPresenter alerts_;
    QuillDocumentController documents_{alerts_};
};

TEST_F(DocumentPrintingTest, PrintOpensTheDialogOnTheWindowsDocumentWithItsRotations) {
    NormalPDFDocument* const document = open();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->validateUserInterfaceItem());
    QMainWindow& window = windowOf(*document);
    {
        const qm::test::LeakCheckPause pause;  // the dialog loads fonts
        documents_.printDocumentOfWindow(window);
    }
    PrintOperation* const operation = document->printOperation();
    ASSERT_NE(operation, nullptr);
    QPrintDialog& panel = operation->printPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.parentWidget(), &window);
    EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
    ASSERT_NE(operation->accessory(), nullptr);
    EXPECT_TRUE(panel.isAncestorOf(operation->accessory()));
    EXPECT_EQ(operation->view().knowsPageRange(), 2);
    // As the window shows the pages: the second turned by its own /Rotate.
    EXPECT_EQ(operation->view().pageRotations(), (std::map<long long, int>{{1, 0}, {2, 90}}));

    // One job at a time.
    documents_.printDocumentOfWindow(window);
    EXPECT_EQ(document->printOperation(), operation);

    panel.reject();
    // The job goes once its dialog's call has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->printOperation() == nullptr; }, 2000));
    EXPECT_TRUE(alerts_.shown.empty());
}

TEST_F(DocumentPrintingTest, OnlyADocumentWindowPrintsAndClosingDropsTheJob) {
    QMainWindow other;
    documents_.printDocumentOfWindow(other);
    NormalPDFDocument* const document = open();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->printOperation(), nullptr);
    {
        const qm::test::LeakCheckPause pause;
        documents_.printDocumentOfWindow(windowOf(*document));
    }
    ASSERT_NE(document->printOperation(), nullptr);
    // The document goes with its dialog still open.
    documents_.closeAllDocuments();
    EXPECT_TRUE(documents_.documents().empty());
    QTest::qWait(10);
    EXPECT_TRUE(alerts_.shown.empty());
}

}  // namespace
