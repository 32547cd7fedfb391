// One print job: the printer, the printable view, the print dialog with its options tab, and the
// printing itself, page after page. Each page is rasterised through the view's own rendering
// queue at the printer's resolution (capped) and painted before the next one is asked for, so
// at most one page image exists at a time. Runs on the main thread; the rendering runs on the
// queue's thread and hands its image back. A job printing to a file writes a new file beside the
// chosen one, which takes its place only when the job completes. Quit, pressed while the job's
// progress dialog is in front, cancels the job and then quits.
#pragma once

#include <QImage>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/printing/pdf_printable_view.h"
#include "application/printing/print_accessory_view_controller.h"
#include "application/printing/print_output_file.h"
#include "platform/main_thread.h"

class QPainter;
class QPrinter;
class QWidget;

class PrintOperation {
  public:
    // Pages are never rasterised finer than this, whatever the printer's resolution.
    static constexpr double kMaxDotsPerInch = 300;

    enum class Result { Printed, Cancelled, Failed };
    using Completion = std::function<void(Result)>;

    struct Environment {
        // Null: page images reach the main thread through the Qt event loop.
        std::shared_ptr<qm::MainThreadExecutor> executor;
        // A progress dialog with Cancel for jobs that take a while.
        bool showsProgressPanel = true;
    };

    PrintOperation(std::unique_ptr<PDFPrintableView> view, std::unique_ptr<QPrinter> printer);
    PrintOperation(std::unique_ptr<PDFPrintableView> view, std::unique_ptr<QPrinter> printer,
                   Environment environment);
    // Stops the rendering and waits for it; an unfinished job is aborted.
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

    PDFPrintableView& view() { return *view_; }
    QPrinter& printer() { return *printer_; }

    // The print dialog, made on first use: paper size and orientation in the printer's
    // properties, the page range, and the options tab.
    QPrintDialog& printPanel(QWidget* parent = nullptr);
    PrintAccessoryViewController* accessory() const { return accessory_; }

    // Opens the print dialog modal to `parent`'s window without blocking; printing starts when
    // the dialog is accepted. `done` runs once, when printing ends or the dialog is cancelled.
    void runOperationModalForWindow(QWidget* parent, Completion done);

    // Prints at once without a dialog. `done` runs once, on the main thread, when all pages
    // are out, the job was cancelled or it failed (the printer could not be started, the file
    // could not be written).
    void start(QWidget* progressParent, Completion done);
    void cancel();
    bool isPrinting() const { return painter_ != nullptr; }

  private:
    // The window's Quit key, pressed while the progress dialog blocks the window: the job is
    // cancelled, then the window's Quit runs.
    void passQuitThrough(QProgressDialog& progress, QWidget& window);
    void printNextPage();
    void pageImageArrived(long long number, const QImage& image);
    void finish(Result result);

    const Environment environment_;
    std::unique_ptr<PDFPrintableView> view_;
    std::unique_ptr<QPrinter> printer_;
    // Context of main-thread hops; work posted to a job that has gone is dropped.
    std::unique_ptr<QObject> context_;
    std::shared_ptr<qm::MainThreadExecutor> executor_;
    std::shared_ptr<char> alive_;
    QPointer<QPrintDialog> printPanel_;
    QPointer<PrintAccessoryViewController> accessory_;
    QPointer<QProgressDialog> progress_;
    std::unique_ptr<QPainter> painter_;
    // While printing to a file.
    std::optional<PrintOutputFile> output_;
    Completion done_;
    PrintPaper paper_;
    std::vector<long long> pages_;
    std::size_t nextPage_ = 0;
    bool firstSheet_ = true;
};
