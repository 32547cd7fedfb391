#include "application/printing/print_operation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMainWindow>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/document/quill_document_controller.h"
#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/printing/print_accessory_view_controller.h"
#include "application/printing/print_settings.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/main_menu.h"
#include "application/temp_directory.h"
#include "platform/data_provider.h"
#include "platform/pdf_document.h"
#include "platform/mupdf/pdf_rasterizer.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::RectD;
using qm::test::TestPage;

constexpr double kMark = 40;

enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };

// A page whose printed area (`trim`, the media box unless given) is white with a red square in
// its top-left corner.
TestPage markedPage(double width, double height, int rotate = 0,
                    std::optional<RectD> trim = std::nullopt) {
    TestPage page;
    page.mediaBox = {0, 0, width, height};
    page.rotate = rotate;
    const RectD area = trim.value_or(page.mediaBox);
    // Outside the trim box the page is blue, so that a wrong box shows.
    page.content = qm::test::fillRect(page.mediaBox, 0, 0, 1) + qm::test::fillRect(area, 1, 1, 1) +
                   qm::test::fillRect({area.minX(), area.maxY() - kMark, kMark, kMark}, 1, 0, 0);
    return page;
}

// Pages: portrait; landscape; portrait with /Rotate 90; portrait the user turned a quarter;
// a page whose trim box is smaller than its media box.
std::string markedDocument() {
    std::vector<TestPage> pages = {markedPage(200, 300), markedPage(300, 200),
                                   markedPage(200, 300, 90), markedPage(200, 300),
                                   markedPage(400, 400, 0, RectD{50, 20, 200, 300})};
    return qm::test::buildPdf(pages, [](QPDF& pdf) {
        QPDFObjectHandle page = pdf.getAllPages().at(4);
        page.replaceKey("/TrimBox", QPDFObjectHandle::parse("[50 20 250 320]"));
    });
}

// The window showed page 4 turned by a quarter; the others as they are.
std::map<long long, int> windowRotations() {
    return {{1, 0}, {2, 0}, {3, 90}, {4, 90}, {5, 0}};
}

struct ExpectedSheet {
    double width;  // printed page, points
    double height;
    Corner mark;
};

bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 220 && qGreen(pixel) > 220 && qBlue(pixel) > 220;
}

// Rasterises the printed file with the viewer's own rasteriser at one pixel per point and
// checks every sheet: A4 portrait, the page centred on it with the mark in the expected corner
// and the three other corners white.
void checkPrintedFile(const std::string& path, const std::vector<ExpectedSheet>& sheets) {
    auto provider = qm::FileDataProvider::open(path);
    ASSERT_TRUE(provider);
    auto opened = qm::PdfDocument::open(provider);
    ASSERT_TRUE(opened.document);
    const qm::PageTable& table = *opened.document->pageTable();
    ASSERT_EQ(table.count(), sheets.size());
    auto rasterizer = qm::PdfRasterizer::open(provider);
    ASSERT_TRUE(rasterizer);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "sheet " << i + 1);
        const RectD media = table.at(i)->mediaBox;
        EXPECT_NEAR(media.width(), a4.width(), 1.0);
        EXPECT_NEAR(media.height(), a4.height(), 1.0);
        const int w = static_cast<int>(media.width());
        const int h = static_cast<int>(media.height());
        const QImage image = rasterizer->render(static_cast<int>(i), media, w, h, 1, 1, nullptr);
        ASSERT_FALSE(image.isNull());
        const ExpectedSheet& sheet = sheets[i];
        const double left = (media.width() - sheet.width) / 2;
        const double top = (media.height() - sheet.height) / 2;
        const double inset = kMark / 2;
        const std::map<Corner, QPoint> corners = {
            {Corner::TopLeft, QPoint(int(left + inset), int(top + inset))},
            {Corner::TopRight, QPoint(int(left + sheet.width - inset), int(top + inset))},
            {Corner::BottomRight,
             QPoint(int(left + sheet.width - inset), int(top + sheet.height - inset))},
            {Corner::BottomLeft, QPoint(int(left + inset), int(top + sheet.height - inset))},
        };
        for (const auto& [corner, point] : corners) {
            SCOPED_TRACE(testing::Message() << "corner " << static_cast<int>(corner));
            const QRgb pixel = image.pixel(point);
            if (corner == sheet.mark) {
                EXPECT_TRUE(isRed(pixel)) << std::hex << pixel;
            } else {
                EXPECT_TRUE(isWhite(pixel)) << std::hex << pixel;
            }
        }
        // The paper around the page stays white, and just inside the page's edges too (no
        // blue from outside a trim box).
        if (left > 4) {
            EXPECT_TRUE(isWhite(image.pixel(int(left - 3), h / 2)));
            EXPECT_TRUE(isWhite(image.pixel(int(left + 3), int(top + sheet.height / 2))));
        }
        if (top > 4) {
            EXPECT_TRUE(isWhite(image.pixel(w / 2, int(top - 3))));
            EXPECT_TRUE(isWhite(image.pixel(int(left + sheet.width / 2), int(top + 3))));
        }
    }
}

// A job printing `bytes` to the file `output`, on A4 at 72 dots per inch.
std::unique_ptr<PrintOperation> makeOperation(const std::string& bytes, const std::string& output,
                                              std::optional<std::map<long long, int>> rotations,
                                              PrintOperation::Environment environment = {
                                                  .executor = nullptr,
                                                  .showsProgressPanel = false}) {
    PrintSettings settings;
    settings.outputFileName = QString::fromStdString(output);
    settings.pageSize = QPageSize(QPageSize::A4);
    settings.orientation = QPageLayout::Portrait;
    settings.resolution = 72;
    auto view =
        std::make_unique<PDFPrintableView>(qm::test::memoryProvider(bytes), std::move(rotations));
    return std::make_unique<PrintOperation>(std::move(view), makePrinter(settings),
                                            std::move(environment));
}

// `count` pages of one kind: a job long enough to be stopped part-way.
std::string manyPages(int count) {
    return qm::test::buildPdf(
        std::vector<TestPage>(static_cast<std::size_t>(count), markedPage(200, 300)));
}

// What a path holds: nothing, or bytes with permissions.
struct FileState {
    bool exists = false;
    std::string bytes;
    std::filesystem::perms permissions = std::filesystem::perms::none;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::filesystem::path& path) {
    FileState state;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return state;
    }
    state.exists = true;
    state.permissions = status.permissions();
    std::ifstream in(path, std::ios::binary);
    state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return state;
}

std::ostream& operator<<(std::ostream& out, const FileState& state) {
    if (!state.exists) {
        return out << "(absent)";
    }
    return out << state.bytes.size() << " bytes, mode " << std::oct
               << static_cast<unsigned>(state.permissions) << std::dec << ", starting \""
               << state.bytes.substr(0, 24) << '"';
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file there before the job, read-write for its owner and readable by the group only.
void writeEarlierFile(const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << "%PDF-1.4 earlier bytes";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
}

QProgressDialog* progressDialog() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("printProgress")) {
            return qobject_cast<QProgressDialog*>(widget);
        }
    }
    return nullptr;
}

// Lets the job print `count` pages; it then waits for the next page's image.
void deliverPages(qm::ManualExecutor& executor, int count) {
    for (int page = 0; page < count; ++page) {
        ASSERT_TRUE(executor.waitForPending(1));
        EXPECT_TRUE(executor.runOne());
    }
}

class PrintOperationTest : public ::testing::Test {
  protected:
    static std::optional<PrintOperation::Result> runToEnd(PrintOperation& operation) {
        std::optional<PrintOperation::Result> result;
        int calls = 0;
        operation.start(nullptr, [&](PrintOperation::Result r) {
            result = r;
            ++calls;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        EXPECT_EQ(calls, 1);
        return result;
    }

    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    qm::test::TempDirectory files_;
};

TEST_F(PrintOperationTest, PrintsEveryPageTurnedAsTheWindowShowsItAndFittedToThePaper) {
    struct Run {
        const char* what;
        bool autoRotate;
        double scale;
        std::vector<ExpectedSheet> sheets;
    };
    // A4 is 595.28 × 841.89 points.
    const double a4w = QPageSize(QPageSize::A4).size(QPageSize::Point).width();
    const double a4h = QPageSize(QPageSize::A4).size(QPageSize::Point).height();
    const double wide = a4w / 300;  // a page 300 points wide fills the paper's width
    const double tall = a4h / 300;  // a page 300 points tall fills its height
    const Run runs[] = {
        {"auto-rotation on, 100 %",
         true,
         1.0,
         {{200, 300, Corner::TopLeft},
          // Landscape on portrait paper: a quarter turn.
          {200, 300, Corner::TopRight},
          // /Rotate 90 shows landscape; auto-rotation adds a quarter: upside down.
          {200, 300, Corner::BottomRight},
          // The user's quarter turn, the same.
          {200, 300, Corner::BottomRight},
          // Only the trim box prints.
          {200, 300, Corner::TopLeft}}},
        {"auto-rotation off, 300 % capped to the paper",
         false,
         3.0,
         {{200 * tall, 300 * tall, Corner::TopLeft},
          {300 * wide, 200 * wide, Corner::TopLeft},
          {300 * wide, 200 * wide, Corner::TopRight},
          {300 * wide, 200 * wide, Corner::TopRight},
          {200 * tall, 300 * tall, Corner::TopLeft}}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const std::string output = (files_.path() / "printed.pdf").string();
        auto operation = makeOperation(markedDocument(), output, windowRotations());
        EXPECT_EQ(operation->view().knowsPageRange(), 5);
        operation->view().setIsAutoRotate(run.autoRotate);
        operation->view().setScalingFactor(run.scale);
        EXPECT_EQ(runToEnd(*operation), PrintOperation::Result::Printed);
        EXPECT_FALSE(operation->isPrinting());
        checkPrintedFile(output, run.sheets);
    }
}

TEST_F(PrintOperationTest, WithoutAWindowEveryPageKeepsItsOwnRotation) {
    const std::string output = (files_.path() / "own.pdf").string();
    auto operation = makeOperation(markedDocument(), output, std::nullopt);
    operation->view().setIsAutoRotate(false);
    EXPECT_EQ(runToEnd(*operation), PrintOperation::Result::Printed);
    checkPrintedFile(output, {{200, 300, Corner::TopLeft},
                              {300, 200, Corner::TopLeft},
                              {300, 200, Corner::TopRight},
                              // Not turned: the window's quarter turn is not known.
                              {200, 300, Corner::TopLeft},
                              {200, 300, Corner::TopLeft}});
}

TEST_F(PrintOperationTest, ChosenRangeInReverseOrder) {
    const std::string output = (files_.path() / "range.pdf").string();
    auto operation = makeOperation(markedDocument(), output, windowRotations());
    operation->view().setIsAutoRotate(false);
    operation->printer().setPrintRange(QPrinter::PageRange);
    operation->printer().setFromTo(2, 3);
    operation->printer().setPageOrder(QPrinter::LastPageFirst);
    EXPECT_EQ(runToEnd(*operation), PrintOperation::Result::Printed);
    checkPrintedFile(output, {{300, 200, Corner::TopRight}, {300, 200, Corner::TopLeft}});
}

TEST_F(PrintOperationTest, APrinterThatCannotStartFails) {
    auto operation = makeOperation(markedDocument(), (files_.path() / "missing" / "x.pdf").string(),
                                   std::nullopt);
    EXPECT_EQ(runToEnd(*operation), PrintOperation::Result::Failed);
    EXPECT_FALSE(operation->isPrinting());
}

TEST_F(PrintOperationTest, CancelStopsBetweenPagesAndLateImagesAreDropped) {
    auto executor = std::make_shared<qm::ManualExecutor>();
    const std::string output = (files_.path() / "cancelled.pdf").string();
    auto operation = makeOperation(markedDocument(), output, std::nullopt,
                                   {.executor = executor, .showsProgressPanel = false});
    std::vector<PrintOperation::Result> results;
    operation->start(nullptr, [&](PrintOperation::Result r) { results.push_back(r); });
    EXPECT_TRUE(operation->isPrinting());
    // Page 1 arrives and is printed; page 2 is asked for.
    // Only page 1's image runs: page 2's may arrive while it is being printed.
    ASSERT_TRUE(executor->waitForPending(1));
    EXPECT_TRUE(executor->runOne());
    ASSERT_TRUE(executor->waitForPending(1));
    operation->cancel();
    EXPECT_FALSE(operation->isPrinting());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], PrintOperation::Result::Cancelled);
    // Page 2's image, handed over before the cancel, changes nothing.
    executor->runPending();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(operation->isPrinting());
}

TEST_F(PrintOperationTest, AJobDestroyedWhilePrintingDropsWhatItWasHanded) {
    auto executor = std::make_shared<qm::ManualExecutor>();
    auto operation =
        makeOperation(markedDocument(), (files_.path() / "gone.pdf").string(), std::nullopt,
                      {.executor = executor, .showsProgressPanel = false});
    int calls = 0;
    operation->start(nullptr, [&](PrintOperation::Result) { ++calls; });
    ASSERT_TRUE(executor->waitForPending(1));
    operation.reset();
    // The page image reaches a job that is gone: nothing happens.
    EXPECT_EQ(executor->runPending(), 1);
    EXPECT_EQ(calls, 0);
}

// A job stopped part-way, by its progress dialog's Cancel or by being released (its window
// closed), leaves the chosen path as it was: absent, or with its earlier bytes and permissions;
// and nothing else in the folder.
TEST_F(PrintOperationTest, AJobStoppedPartWayLeavesTheChosenFileAsItWas) {
    for (const bool byCancel : {true, false}) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(testing::Message() << (byCancel ? "Cancel pressed" : "job released")
                                            << (earlier ? ", a file there before" : ""));
            const qm::test::TempDirectory folder;
            const std::filesystem::path target = folder.path() / "book.pdf";
            if (earlier) {
                writeEarlierFile(target);
            }
            const FileState before = stateOf(target);
            auto executor = std::make_shared<qm::ManualExecutor>();
            auto operation = makeOperation(manyPages(12), target.string(), std::nullopt,
                                           {.executor = executor, .showsProgressPanel = true});
            std::optional<PrintOperation::Result> result;
            operation->start(nullptr, [&](PrintOperation::Result r) { result = r; });
            deliverPages(*executor, 2);
            ASSERT_TRUE(operation->isPrinting());
            if (byCancel) {
                QProgressDialog* const progress = progressDialog();
                ASSERT_NE(progress, nullptr);
                // It comes up once the job has taken a while.
                ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 5000));
                auto* const cancel = progress->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                QTimer::singleShot(0, cancel, &QPushButton::click);
                ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
                EXPECT_EQ(*result, PrintOperation::Result::Cancelled);
                executor->runPending();
                EXPECT_FALSE(operation->isPrinting());
            } else {
                operation.reset();
                executor->runPending();
                EXPECT_FALSE(result.has_value());
            }
            EXPECT_EQ(stateOf(target), before);
            EXPECT_EQ(namesIn(folder.path()),
                      earlier ? std::vector<std::string>{"book.pdf"} : std::vector<std::string>{});
        }
    }
}

TEST_F(PrintOperationTest, TheDialogCarriesTheOptionsTabWithAutoRotationOnEachTime) {
    setPrintAutoRotateSetting(false);
    auto first = makeOperation(markedDocument(), (files_.path() / "a.pdf").string(), std::nullopt);
    EXPECT_FALSE(first->view().isAutoRotate());
    const qm::test::LeakCheckPause pause;  // the dialog loads fonts
    QPrintDialog& panel = first->printPanel();
    PrintAccessoryViewController* const tab = first->accessory();
    ASSERT_NE(tab, nullptr);
    // The tab sits in the dialog, under its title.
    EXPECT_TRUE(panel.isAncestorOf(tab));
    const QTabWidget* tabs = nullptr;
    for (const QTabWidget* candidate : panel.findChildren<QTabWidget*>()) {
        if (candidate->indexOf(tab) >= 0) {
            tabs = candidate;
        }
    }
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tab)), PrintAccessoryViewController::title());
    EXPECT_TRUE(printAutoRotateSetting());
    EXPECT_TRUE(tab->autoRotateBox().isChecked());
    EXPECT_TRUE(first->view().isAutoRotate());
    EXPECT_EQ(tab->scaleField().value(), 100);

    // Turned off in this dialog, the job follows.
    tab->autoRotateBox().setChecked(false);
    EXPECT_FALSE(printAutoRotateSetting());
    EXPECT_FALSE(first->view().isAutoRotate());
    tab->scaleField().setValue(250);
    EXPECT_EQ(first->view().scalingFactor(), std::optional<double>(2.5));

    // The next dialog opens with it on again.
    auto second = makeOperation(markedDocument(), (files_.path() / "b.pdf").string(), std::nullopt);
    second->printPanel();
    ASSERT_NE(second->accessory(), nullptr);
    EXPECT_TRUE(second->accessory()->autoRotateBox().isChecked());
    EXPECT_TRUE(second->view().isAutoRotate());
    EXPECT_FALSE(first->view().isAutoRotate());
}

// Under a limit on the size of the files it writes, as on a full disk. A failure may show while
// pages are still being added or only when the file is closed; either way the job fails and the
// chosen path keeps its earlier bytes, with nothing else left in the folder.
int printUnderAFileSizeLimit() {
    qm::test::ensureApplication();
    const qm::test::IsolatedSettings settings;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{.rlim_cur = 1024, .rlim_max = 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::fputs("no limit\n", stderr);
        return 2;
    }
    int failures = 0;
    for (const int pages : {3, 40}) {
        const qm::test::TempDirectory folder;
        const std::filesystem::path target = folder.path() / "book.pdf";
        writeEarlierFile(target);
        const FileState before = stateOf(target);
        auto operation = makeOperation(manyPages(pages), target.string(), std::nullopt);
        std::optional<PrintOperation::Result> result;
        operation->start(nullptr, [&](PrintOperation::Result r) { result = r; });
        // A job that never ends counts as not failed.
        static_cast<void>(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        operation.reset();
        const bool failed = result == PrintOperation::Result::Failed;
        const bool kept = stateOf(target) == before;
        const bool alone = namesIn(folder.path()) == std::vector<std::string>{"book.pdf"};
        std::fprintf(stderr, "%d pages: failed %d, earlier bytes kept %d, nothing left beside %d\n",
                     pages, failed, kept, alone);
        failures += failed && kept && alone ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

TEST(PrintOperationDeathTest, AJobWhoseWritesFailLeavesTheChosenFileAsItWas) {
    // In a process of its own: the limit holds for the whole process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(printUnderAFileSizeLimit()), ::testing::ExitedWithCode(0), "");
}

// Ctrl+Q pressed while the progress dialog is up: the dialog blocks its window, whose menu carries
// Quit. The job is cancelled, leaving the chosen file as it was, and the application quits as its
// menu's Quit makes it: the jobs go with their documents, then the event loop ends.
int quitWhilePrinting() {
    QApplication& app = qm::test::ensureApplication();
    const qm::test::IsolatedSettings settings;
    const qm::test::TempDirectory folder;
    const std::filesystem::path target = folder.path() / "book.pdf";
    writeEarlierFile(target);
    const FileState before = stateOf(target);

    qm::test::RecordingAlertPresenter alerts;
    QuillDocumentController documents(alerts);
    QMainWindow window;
    auto executor = std::make_shared<qm::ManualExecutor>();
    std::unique_ptr<PrintOperation> operation =
        makeOperation(manyPages(12), target.string(), std::nullopt,
                      {.executor = executor, .showsProgressPanel = true});
    bool quitRan = false;
    qm::installMainMenu(window,
                        {.documents = documents,
                         .quit =
                             [&] {
                                 quitRan = true;
                                 operation.reset();
                                 QCoreApplication::quit();
                             }},
                        true);
    // The offscreen platform binds no key to Quit; X11 binds Ctrl+Q.
    auto* const quit = window.findChild<QAction*>(QStringLiteral("terminate"));
    if (quit == nullptr) {
        return 2;
    }
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    window.show();

    std::optional<PrintOperation::Result> result;
    operation->start(&window, [&](PrintOperation::Result r) { result = r; });
    deliverPages(*executor, 1);
    QProgressDialog* const progress = progressDialog();
    if (progress == nullptr || !QTest::qWaitFor([&] { return progress->isVisible(); }, 5000)) {
        std::fputs("no progress dialog\n", stderr);
        return 2;
    }
    // In front, as the window manager puts it.
    QApplication::setActiveWindow(progress);
    if (QApplication::activeWindow() != progress) {
        std::fputs("no progress dialog in front\n", stderr);
        return 2;
    }
    QTimer::singleShot(0, progress,
                       [progress] { QTest::keyClick(progress, Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(10000, [] {
        std::fputs("still running\n", stderr);
        std::_Exit(3);
    });
    QApplication::exec();
    static_cast<void>(app);
    const bool cancelled = result == PrintOperation::Result::Cancelled;
    const bool kept = stateOf(target) == before;
    const bool alone = namesIn(folder.path()) == std::vector<std::string>{"book.pdf"};
    std::fprintf(stderr, "quit %d, cancelled %d, earlier bytes kept %d, nothing left beside %d\n",
                 quitRan, cancelled, kept, alone);
    return quitRan && cancelled && kept && alone ? 0 : 1;
}

TEST(PrintOperationDeathTest, QuitWhilePrintingCancelsTheJobAndEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(quitWhilePrinting()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
