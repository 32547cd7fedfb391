#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "application/document/normal_pdf_document.h"
#include "application/document/quill_document_controller.h"
#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/message_box_alert_presenter.h"
#include "application/shell/strings_table.h"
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

// The print dialog's own controls for printing to a file.
QComboBox* printerChoice(QPrintDialog& panel) {
    return panel.findChild<QComboBox*>(QStringLiteral("printers"));
}
QLineEdit* outputFileField(QPrintDialog& panel) {
    return panel.findChild<QLineEdit*>(QStringLiteral("filename"));
}

TEST_F(DocumentPrintingTest, ThePrintDialogStartsOnTheFileChosenEarlierInTheSession) {
    NormalPDFDocument* const first = open();
    ASSERT_NE(first, nullptr);
    const std::string otherPath = files_.write("other.pdf", qm::test::buildBlankPdf(1));
    const auto other = documents_.openDocumentWithContentsOfPath(otherPath, false);
    ASSERT_NE(other.document, nullptr);
    const QString chosen = QString::fromStdString((files_.path() / "chosen.pdf").string());
    const QString dropped = QString::fromStdString((files_.path() / "dropped.pdf").string());

    // Opens the document's print dialog, checks the file it starts on, and, given a file,
    // chooses it and prints or cancels.
    const auto print = [&](NormalPDFDocument& document, const QString& expected,
                           const QString& choose, bool accept) {
        const qm::test::LeakCheckPause pause;  // the dialog loads fonts
        documents_.printDocumentOfWindow(windowOf(document));
        ASSERT_NE(document.printOperation(), nullptr);
        QPrintDialog& panel = document.printOperation()->printPanel();
        QComboBox* const printers = printerChoice(panel);
        QLineEdit* const file = outputFileField(panel);
        ASSERT_NE(printers, nullptr);
        ASSERT_NE(file, nullptr);
        if (!expected.isEmpty()) {
            EXPECT_EQ(document.printOperation()->printer().outputFileName(), expected);
            EXPECT_EQ(printers->currentIndex(), printers->count() - 1);  // the file entry
            EXPECT_EQ(file->text(), expected);
        }
        if (!choose.isEmpty()) {
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(choose);
        }
        // Pressed inside the event loop, as a click would be.
        QTimer::singleShot(0, &panel, [&panel, accept] {
            if (accept) {
                panel.accept();
            } else {
                panel.reject();
            }
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return document.printOperation() == nullptr; }, 10000));
    };

    print(*first, {}, chosen, true);
    EXPECT_TRUE(QFile::exists(chosen));
    // The same document and another one start on it; a dialog cancelled with another file
    // chosen leaves it as it was.
    print(*first, chosen, dropped, false);
    print(*other.document, chosen, {}, false);
    print(*first, chosen, {}, false);
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_TRUE(alerts_.shown.empty());
}

// Shows alerts as real modal message boxes and records them; a timer answers each box from
// inside its own event loop.
class AnsweredMessageBoxes final : public qm::AlertPresenter {
  public:
    int runModal(const qm::Alert& alert) override {
        shown.push_back(alert);
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->defaultButton()->click();
            }
        });
        answer.start(20);
        return boxes_.runModal(alert);
    }

    std::vector<qm::Alert> shown;

  private:
    qm::MessageBoxAlertPresenter boxes_;
};

// Documents that open with no page to print.
std::string pagelessDocument(bool selfReferencingKids) {
    return qm::test::buildPdf({}, [selfReferencingKids](QPDF& pdf) {
        if (selfReferencingKids) {
            QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
            pages.replaceKey("/Kids", QPDFObjectHandle::newArray({pages}));
            pages.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
        }
    });
}

TEST(DocumentPrintingFailureTest, AJobThatCannotStartAlertsWithItsCodeAndTheViewerStaysUp) {
    QApplication& app = qm::test::ensureApplication();
    static_cast<void>(app);
    const qm::test::IsolatedSettings settings;
    const qm::test::TempDirectory files;
    for (const bool selfReferencingKids : {false, true}) {
        SCOPED_TRACE(selfReferencingKids ? "Kids lead back to their node" : "Count 0");
        AnsweredMessageBoxes alerts;
        QuillDocumentController documents(alerts);
        documents.setInitialized(true);
        const std::string path = files.write(selfReferencingKids ? "cycle.pdf" : "empty.pdf",
                                             pagelessDocument(selfReferencingKids));
        const auto outcome = documents.openDocumentWithContentsOfPath(path, true);
        ASSERT_FALSE(outcome.error);
        ASSERT_NE(outcome.document, nullptr);
        NormalPDFDocument& document = *outcome.document;
        {
            const qm::test::LeakCheckPause pause;  // the dialogs load fonts
            documents.printDocumentOfWindow(document.windowController()->window());
            ASSERT_NE(document.printOperation(), nullptr);
            QPrintDialog& panel = document.printOperation()->printPanel();
            // Qt's own code is not checked for use after free: record whether the dialog goes
            // while its call is still running.
            bool accepting = false;
            bool goneWhileAccepting = false;
            QObject::connect(&panel, &QObject::destroyed, [&] { goneWhileAccepting = accepting; });
            // Print is pressed inside the event loop, as a click would be.
            QTimer::singleShot(0, &panel, [&panel, &accepting] {
                accepting = true;
                panel.accept();
                accepting = false;
            });
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !alerts.shown.empty() && document.printOperation() == nullptr; },
                5000));
            QTest::qWait(50);
            EXPECT_FALSE(goneWhileAccepting);
        }
        ASSERT_EQ(alerts.shown.size(), 1U);
        // As the open failures give theirs: the message, and the code line below it.
        EXPECT_EQ(alerts.shown.front().messageText,
                  qm::localizedString(QStringLiteral("print_failed_error")));
        EXPECT_EQ(alerts.shown.front().informativeText,
                  qm::localizedString(QStringLiteral("error_code"))
                      .arg(QuillDocumentController::kPrintFailedCode));
        // The window is still there and prints again.
        ASSERT_EQ(documents.documents().size(), 1U);
        EXPECT_TRUE(document.windowController()->window().isVisible());
        {
            const qm::test::LeakCheckPause pause;
            documents.printDocumentOfWindow(document.windowController()->window());
            ASSERT_NE(document.printOperation(), nullptr);
            document.printOperation()->printPanel().reject();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return document.printOperation() == nullptr; }, 2000));
        }
        EXPECT_EQ(alerts.shown.size(), 1U);
        documents.closeAllDocuments();
    }
}

}  // namespace
