/*
 * Drives the inspector through real document windows and reads back the text of its labels. Most
 * tests write a small PDF, open it in a PDFWindowController and then load, toggle or activate,
 * after which the labels should describe that window's document. The inspector they share is a
 * single instance that outlives each test, so the fixture closes it at the end. Much of what is
 * checked follows from window events, so the helpers process pending events before a test looks at
 * the result. The last test builds an inspector of its own instead.
 */
#include "application/inspector/pdf_inspector_window_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../isolated_settings.h"
#include "../temp_directory.h"
#include "application/inspector/inspector_formats.h"
#include "application/shell/strings_table.h"
#include "application/window/pdf_window_controller.h"
#include "display/qm_pdf_document_wrapper.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"
#include "support/raw_pdf_writer.h"

namespace {

using namespace std::chrono;
using Field = PDFInspectorWindowController::Field;
using Objects = std::map<int, std::string>;

// The tests fill this by position, as in {"2.0", {...}, "", 512}, so the order of the fields
// matters. An empty `pages` gives a document without any page.
struct Document {
    // Header version, three characters.
    std::string version = "1.7";
    // Page dictionary entries other than /Type and /Parent, one per page.
    std::vector<std::string> pages{"/MediaBox [0 0 595.28 841.89]"};
    // The Info dictionary; none when empty.
    std::string info;
    // The file's exact size; as written when 0.
    std::size_t size = 0;
};

// `padding` blanks inside the catalog dictionary.
std::string write(const Document& document, long long padding) {
    Objects o;
    // Blanks between the entries of a dictionary mean nothing in PDF, so they change the size and
    // not the content. A negative padding counts as none: a file can't be made smaller than its
    // content.
    o[1] = "<< /Type /Catalog /Pages 2 0 R" +
           std::string(static_cast<std::size_t>(std::max(padding, 0LL)), ' ') + " >>";
    std::string kids;
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        // Pages are numbered from 10 up, clear of the catalog (1), the page tree (2) and the Info
        // dictionary (3).
        const int number = 10 + static_cast<int>(i);
        kids += std::to_string(number) + " 0 R ";
        o[number] = "<< /Type /Page /Parent 2 0 R " + document.pages[i] + " >>";
    }
    o[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(document.pages.size()) +
           " >>";
    if (!document.info.empty()) {
        o[3] = document.info;
    }
    std::string bytes =
        qm::test::writeRawPdf(o, document.info.empty() ? "/Root 1 0 R" : "/Root 1 0 R /Info 3 0 R");
    // The version follows the five characters "%PDF-". It must be three characters long, as the
    // one it replaces, or every offset in the file would be wrong.
    bytes.replace(5, 3, document.version);
    return bytes;
}

std::string bytesOf(const Document& document) {
    if (document.size == 0) {
        return write(document, 0);
    }
    // Blanks take the room left; the offsets they move may grow by a digit.
    long long padding = 0;
    std::string bytes = write(document, padding);
    // Each round corrects the padding by what is still missing or too much. Say 900 bytes should
    // become 1536: 636 blanks are added, an offset grows from three digits to four, the file has
    // 1537 bytes, and the next round takes one blank away. After four rounds the bytes are
    // returned even if the size is still off, so a caller that depends on it has to check.
    for (int tries = 0; tries < 4 && bytes.size() != document.size; ++tries) {
        padding += static_cast<long long>(document.size) - static_cast<long long>(bytes.size());
        bytes = write(document, padding);
    }
    return bytes;
}

class PDFInspectorWindowControllerTest : public ::testing::Test {
  protected:
    // The instance would otherwise stay open into the next test, and some begin by expecting it
    // closed. The windows a test opened are gone by now, being local to its body.
    void TearDown() override {
        PDFInspectorWindowController::instance().close();
        QCoreApplication::processEvents();
    }

    // Opens `bytes` as a document window. The same bytes go to a file on disk, which gives the
    // window its file name, and to a provider in memory, from which the document is read. The
    // caller owns the controller and must let it go before the fixture, whose notification centre
    // it points to.
    std::unique_ptr<PDFWindowController> open(const std::string& name, const std::string& bytes) {
        auto controller = std::make_unique<PDFWindowController>(
            std::function<void()>{}, PDFWindowController::Environment{nullptr, &center_});
        // Set before the window is shown: Qt then treats it as visible without putting it on the
        // screen.
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        controller->setOriginalFile(
            OriginalFile(files_.write(name, bytes), QStringLiteral("PDF document")));
        controller->setPDFDataProvider(qm::test::memoryProvider(bytes));
        controller->showWindow();
        QCoreApplication::processEvents();
        return controller;
    }

    // Reads from the shared instance only; a test with an inspector of its own has to ask that one
    // for its labels.
    static QString field(Field which) {
        return PDFInspectorWindowController::instance().label(which).text();
    }

    // Makes the window active directly, without depending on the desktop to give it the focus, and
    // lets the events this causes run before the labels are read.
    static void activate(QWidget& window) {
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    // Members are constructed in this order, so the application is there before the settings, the
    // folder and the centre, and they are destroyed in reverse.
    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    qm::test::TempDirectory files_;
    qm::NotificationCenter center_;
};

TEST_F(PDFInspectorWindowControllerTest, ShowsTheFactsOfTheDocument) {
    // The creation date in the file is 16:15:28 at five hours behind UT, which is 21:15:28 UT.
    const sys_seconds created = sys_days{2021y / February / 7} + 21h + 15min + 28s;
    // A null QString equals an empty one, so this matches a blank label.
    const QString nothing;
    // `size` is the byte count the file must have, checked before anything else; 0 leaves it
    // unchecked. Only the fields listed in `expected` are compared.
    struct Case {
        const char* name;
        Document document;
        std::uint64_t size;
        std::map<Field, QString> expected;
    };
    // The first case has markup in its title and author, a subject in UTF-16BE and a modification
    // date that is not in the PDF form, which leaves its label blank. In the second the crop box
    // decides the page size, not the larger media box: 300 / 72 × 2.54 = 10.58. The last has no
    // page at all and still shows its title.
    const Case cases[] = {
        {"info.pdf",
         {"1.7",
          {"/MediaBox [0 0 595.28 841.89]"},
          "<< /Title (<b>Report</b> &amp; <i>notes</i>) /Author (<img src=x>Ann) "
          "/Subject <FEFF65E5672C8A9E> /Creator (Writer) /Producer (Maker 2.1) "
          "/CreationDate (D:20210207161528-05'00') /ModDate (D:2021-02-07) >>",
          1536},
         1536,
         {{Field::fileName, QStringLiteral("info.pdf")},
          {Field::fileType, QStringLiteral("PDF document")},
          {Field::pdfVersion, QStringLiteral("1.7")},
          {Field::pageNum, QStringLiteral("1")},
          {Field::pageSize, QString::fromUtf8("21.00 × 29.70 cm")},
          {Field::title, QStringLiteral("<b>Report</b> &amp; <i>notes</i>")},
          {Field::author, QStringLiteral("<img src=x>Ann")},
          {Field::subject, QString::fromUtf8("日本語")},
          {Field::creator, QStringLiteral("Writer")},
          {Field::producer, QStringLiteral("Maker 2.1")},
          {Field::creationDate, qm::dateDescription(created)},
          {Field::modDate, nothing}}},
        {"cropped.pdf",
         {"2.0", {"/MediaBox [0 0 612 792] /CropBox [0 0 300 400]"}, "", 512},
         512,
         {{Field::pdfVersion, QStringLiteral("2.0")},
          {Field::pageNum, QStringLiteral("1")},
          {Field::pageSize, QString::fromUtf8("10.58 × 14.11 cm")},
          {Field::title, nothing},
          {Field::author, nothing},
          {Field::subject, nothing},
          {Field::creator, nothing},
          {Field::producer, nothing},
          {Field::creationDate, nothing},
          {Field::modDate, nothing}}},
        {"large.pdf",
         {"1.4", {"/MediaBox [0 0 612 792]"}, "<< /Title (Large) >>", 3145728},
         3145728,
         {{Field::pdfVersion, QStringLiteral("1.4")}, {Field::title, QStringLiteral("Large")}}},
        {"pageless.pdf",
         {"1.7", {}, "<< /Title (Empty) >>", 0},
         0,
         {{Field::pageNum, QStringLiteral("0")},
          {Field::pageSize, QString::fromUtf8("0.00 × 0.00 cm")},
          {Field::title, QStringLiteral("Empty")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = bytesOf(c.document);
        const auto controller = open(c.name, bytes);
        if (c.size != 0) {
            ASSERT_EQ(bytes.size(), c.size);
        }
        PDFInspectorWindowController& inspector = controller->loadInspector();
        EXPECT_EQ(&inspector, &PDFInspectorWindowController::instance());
        // The expected text comes from the inspector's own function because the grouping of the
        // digits depends on the locale of the machine.
        EXPECT_EQ(field(Field::fileSize),
                  PDFInspectorWindowController::sizeDescription(bytes.size()));
        for (const auto& [which, text] : c.expected) {
            SCOPED_TRACE(static_cast<int>(which));
            EXPECT_EQ(field(which), text);
        }
    }
    // Every value field shows its text as it stands, never as markup.
    for (std::size_t i = 0; i < PDFInspectorWindowController::kFieldCount; ++i) {
        // The cast relies on the values of Field running from 0 to kFieldCount - 1 without a gap.
        EXPECT_EQ(PDFInspectorWindowController::instance().label(Field(i)).textFormat(),
                  Qt::PlainText);
    }
}

TEST_F(PDFInspectorWindowControllerTest, SizesReadInTheirUnits) {
    const QString unit = qm::localizedString(QStringLiteral("byte_size_unit"));
    EXPECT_FALSE(unit.isEmpty());
    // Getting the key itself back would mean that the lookup found no text for it.
    EXPECT_NE(unit, QStringLiteral("byte_size_unit"));
    EXPECT_EQ(PDFInspectorWindowController::sizeDescription(512), qm::sizeDescription(512, unit));
    // The comparison stops after the first digit of the count, since the separator that follows it
    // is the locale's.
    EXPECT_TRUE(PDFInspectorWindowController::sizeDescription(1536).startsWith(
        QStringLiteral("1.5 KB (1")));
    EXPECT_TRUE(PDFInspectorWindowController::sizeDescription(3145728).startsWith(
        QStringLiteral("3.0 MB (3")));
    EXPECT_TRUE(PDFInspectorWindowController::sizeDescription(3145728).endsWith(
        QStringLiteral(" ") + unit + QStringLiteral(")")));
}

TEST_F(PDFInspectorWindowControllerTest, AWindowWithoutADocumentShowsNothingOfOne) {
    const auto controller = open("broken.pdf", "this is not a PDF document at all");
    // The rest only means something if the bytes really gave no document. The controller and its
    // wrapper exist all the same.
    ASSERT_EQ(controller->documentWrapper()->document(), nullptr);
    controller->loadInspector();
    // The name belongs to the file and not to the document, so it is shown even here.
    EXPECT_EQ(field(Field::fileName), QStringLiteral("broken.pdf"));
    EXPECT_EQ(field(Field::pageNum), QStringLiteral("0"));
    EXPECT_EQ(field(Field::pageSize), QString::fromUtf8("0.00 × 0.00 cm"));
    for (const Field empty :
         {Field::pdfVersion, Field::title, Field::author, Field::subject, Field::creator,
          Field::producer, Field::creationDate, Field::modDate}) {
        EXPECT_EQ(field(empty), QString()) << static_cast<int>(empty);
    }
}

TEST_F(PDFInspectorWindowControllerTest, FollowsTheActiveDocumentWindowOnly) {
    // The two pages differ in size, so the page size shown tells which of them is the current one.
    const auto first = open("a.pdf", bytesOf({"1.7",
                                              {"/MediaBox [0 0 595.28 841.89]",
                                               "/MediaBox [0 0 612 792] /CropBox [0 0 300 400]"},
                                              "<< /Title (Document A) >>",
                                              0}));
    const auto second =
        open("b.pdf", bytesOf({"2.0", {"/MediaBox [0 0 612 792]"}, "<< /Title (B) >>", 0}));
    activate(first->window());
    // Activating a document window doesn't open the inspector by itself.
    EXPECT_FALSE(PDFInspectorWindowController::visible());

    // The action toggles: it opens the inspector here and closes it when performed again further
    // down.
    first->perform(qm::WindowAction::showHideInspector);
    ASSERT_TRUE(PDFInspectorWindowController::visible());
    EXPECT_EQ(field(Field::title), QStringLiteral("Document A"));
    EXPECT_EQ(field(Field::pageNum), QStringLiteral("2"));

    activate(second->window());
    EXPECT_EQ(field(Field::title), QStringLiteral("B"));
    EXPECT_EQ(field(Field::fileName), QStringLiteral("b.pdf"));
    EXPECT_EQ(field(Field::pdfVersion), QStringLiteral("2.0"));
    EXPECT_EQ(field(Field::pageSize), QString::fromUtf8("21.59 × 27.94 cm"));

    // The inspector's own activation changes nothing.
    activate(PDFInspectorWindowController::instance().window());
    // Without this, the next check would also pass if the inspector had never become active.
    ASSERT_EQ(QApplication::activeWindow(), &PDFInspectorWindowController::instance().window());
    EXPECT_EQ(field(Field::title), QStringLiteral("B"));

    // Back in A, on its second page: the page that is current then.
    first->imageFieldView()->updateCurrentPage(1);
    // Pages count from 0 here, so 1 is the second page, whose crop box of 300 × 400 points gives
    // the size expected below.
    activate(first->window());
    EXPECT_EQ(field(Field::title), QStringLiteral("Document A"));
    EXPECT_EQ(field(Field::pageSize), QString::fromUtf8("10.58 × 14.11 cm"));

    // Closed, it follows nothing and stays closed.
    first->perform(qm::WindowAction::showHideInspector);
    EXPECT_FALSE(PDFInspectorWindowController::visible());
    activate(second->window());
    EXPECT_FALSE(PDFInspectorWindowController::visible());
    // B is active now, but the labels keep what they showed last: a closed inspector isn't
    // refreshed.
    EXPECT_EQ(field(Field::title), QStringLiteral("Document A"));
}

TEST_F(PDFInspectorWindowControllerTest, OpeningAndClosingReachEveryWindow) {
    // The names of the notifications in the order they arrive, so that a missing, repeated or
    // misplaced one shows.
    std::vector<std::string> posted;
    PDFInspectorWindowController& inspector = PDFInspectorWindowController::instance();
    const auto record = [&](const qm::Notification& notification) {
        EXPECT_EQ(notification.object, &inspector);
        EXPECT_TRUE(notification.userInfo.empty());
        posted.push_back(notification.name);
    };
    // The inspector announces itself on the default centre, although the windows of this test were
    // given the fixture's own.
    qm::NotificationCenter& center = qm::NotificationCenter::defaultCenter();
    const qm::ObserverToken opened =
        center.addObserver(kPDFInspectorWindowDidOpen, nullptr, record);
    const qm::ObserverToken closed =
        center.addObserver(kPDFInspectorWindowDidClose, nullptr, record);

    const auto first = open("a.pdf", qm::test::buildBlankPdf(1));
    const auto second = open("b.pdf", qm::test::buildBlankPdf(2));
    // Checks that the toolbar button and the menu item agree in both windows, whichever of them
    // caused the change. Events run first, so that updates still waiting are done.
    const auto check = [&](bool on, const char* when) {
        SCOPED_TRACE(when);
        QCoreApplication::processEvents();
        for (PDFWindowController* const controller : {first.get(), second.get()}) {
            EXPECT_EQ(controller->window().toolbar().inspectorButton()->imageName(0),
                      on ? QStringLiteral("TB_inspector_On") : QStringLiteral("TB_inspector"));
            const QAction* const item =
                controller->menus().action(qm::WindowAction::showHideInspector);
            // A failed ASSERT leaves only this lambda; the test itself goes on.
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isEnabled());
            EXPECT_TRUE(item->isCheckable());
            EXPECT_EQ(item->isChecked(), on);
        }
    };
    check(false, "at first");

    // The toolbar button of one window opens it.
    first->window().toolbar().inspectorButton()->click(0);
    // Two windows are open, yet the opening is announced once.
    EXPECT_EQ(posted, std::vector<std::string>{kPDFInspectorWindowDidOpen});
    check(true, "opened");

    // A window opened meanwhile shows it open too.
    const auto third = open("c.pdf", qm::test::buildBlankPdf(1));
    // The opening was announced before this window existed, so its button can't owe its state to
    // that notification.
    EXPECT_EQ(third->window().toolbar().inspectorButton()->imageName(0),
              QStringLiteral("TB_inspector_On"));

    // The menu item of another closes it.
    QAction* const item = second->menus().action(qm::WindowAction::showHideInspector);
    item->trigger();
    EXPECT_FALSE(PDFInspectorWindowController::visible());
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(posted,
              (std::vector<std::string>{kPDFInspectorWindowDidOpen, kPDFInspectorWindowDidClose}));
    check(false, "closed");

    // Closing the panel itself says so; closing it again says nothing.
    first->perform(qm::WindowAction::showHideInspector);
    // This closes the window without going through the inspector's close(), and has to be
    // announced just the same.
    inspector.window().close();
    inspector.close();
    // Opened, closed, opened, closed: the second close() above added nothing.
    EXPECT_EQ(posted.size(), 4U);
    EXPECT_EQ(posted.back(), kPDFInspectorWindowDidClose);
    check(false, "closed by its own window");
}

TEST_F(PDFInspectorWindowControllerTest, AnInspectorOfItsOwnWritesFieldsSetBeforeLoading) {
    qm::NotificationCenter center;
    // With a centre of its own, this inspector is separate from the shared instance, and field()
    // doesn't see it.
    PDFInspectorWindowController inspector(&center);
    inspector.setPageNum(12);
    inspector.setPdfVersion(QStringLiteral("1.6"));
    inspector.setPageSize({595.28, 841.89});
    // Setting values doesn't load the window. The labels read next must still carry what was set
    // before.
    EXPECT_FALSE(inspector.isWindowLoaded());
    EXPECT_EQ(inspector.label(Field::pageNum).text(), QStringLiteral("12"));
    EXPECT_EQ(inspector.label(Field::pdfVersion).text(), QStringLiteral("1.6"));
    EXPECT_EQ(inspector.label(Field::pageSize).text(), QString::fromUtf8("21.00 × 29.70 cm"));
    EXPECT_EQ(inspector.label(Field::fileName).text(), QString());
    // Asking for labels and for the window doesn't show it.
    EXPECT_FALSE(inspector.window().isVisible());
    // The mask strips the hint flags and leaves the window type.
    EXPECT_EQ(inspector.window().windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // Without a parent it belongs to no document window, so none of them takes it along when
    // destroyed.
    EXPECT_EQ(inspector.window().parentWidget(), nullptr);
}

}  // namespace
