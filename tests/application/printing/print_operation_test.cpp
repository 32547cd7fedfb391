#include "application/printing/print_operation.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/printing/print_accessory_view_controller.h"
#include "application/printing/print_settings.h"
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

class PrintOperationTest : public ::testing::Test {
  protected:
    std::unique_ptr<PrintOperation> makeOperation(const std::string& bytes,
                                                  const std::string& output,
                                                  std::optional<std::map<long long, int>> rotations,
                                                  PrintOperation::Environment environment = {
                                                      .executor = nullptr,
                                                      .showsProgressPanel = false}) {
        PrintSettings settings;
        settings.outputFileName = QString::fromStdString(output);
        settings.pageSize = QPageSize(QPageSize::A4);
        settings.orientation = QPageLayout::Portrait;
        settings.resolution = 72;
        auto view = std::make_unique<PDFPrintableView>(qm::test::memoryProvider(bytes),
                                                       std::move(rotations));
        return std::make_unique<PrintOperation>(std::move(view), makePrinter(settings),
                                                std::move(environment));
    }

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

}  // namespace
