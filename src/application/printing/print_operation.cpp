/*
 * Runs a print job as a chain of steps on the main thread. start fixes the page list, paper and
 * output, printNextPage prepares a page and requests its image, and pageImageArrived paints it and
 * moves on to the next, until finish closes everything and reports the result. A non-null painter_
 * marks a running job, and the steps test it to turn away late images and repeated cancels. The
 * layout prepared in view_ must last until that page is painted. The receiver of the result may
 * release the job, so a method returns straight after calling finish.
 */
#include "application/printing/print_operation.h"

#include <QAction>
#include <QMetaObject>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <limits>
#include <utility>

#include "application/parent_owned.h"
#include "application/printing/print_accessory_view_controller.h"
#include "application/shell/strings_table.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/operation.h"

namespace {

// Destroys a widget that may or may not have been destroyed by its parent already.
template <typename Widget>
void destroyIfAlive(QPointer<Widget>& widget) {
    // The QPointer is null once a parent has deleted the widget, and it becomes null here too, so
    // a second call does nothing.
    if (widget) {
        const std::unique_ptr<Widget> owned(widget.data());
    }
}

}  // namespace

PrintOperation::PrintOperation(std::unique_ptr<PDFPrintableView> view,
                               std::unique_ptr<QPrinter> printer)
    : PrintOperation(std::move(view), std::move(printer), Environment{}) {}

// context_ has to be declared before executor_, since members are initialised in that order and
// the default executor is built on the context.
PrintOperation::PrintOperation(std::unique_ptr<PDFPrintableView> view,
                               std::unique_ptr<QPrinter> printer, Environment environment)
    : environment_(std::move(environment)),
      view_(std::move(view)),
      printer_(std::move(printer)),
      context_(std::make_unique<QObject>()),
      executor_(environment_.executor ? environment_.executor
                                      : std::make_shared<qm::QtMainThreadExecutor>(context_.get())),
      alive_(std::make_shared<char>(0)) {}

PrintOperation::~PrintOperation() {
    // Goes first: images already posted to the main thread check this token and are dropped when
    // it has expired.
    alive_.reset();
    // Nothing may hand an image back once the job is going.
    view_->documentWrapper()->stopAllOperations();
    // A job destroyed while printing is aborted without calling its Completion.
    if (painter_) {
        printer_->abort();
        painter_->end();
        painter_.reset();
    }
    // What an unfinished job wrote goes.
    output_.reset();
    destroyIfAlive(progress_);
    // The options tab in this dialog points at view_, so the dialog goes while the view still
    // exists.
    destroyIfAlive(printPanel_);
}

QPrintDialog& PrintOperation::printPanel(QWidget* parent) {
    if (!printPanel_) {
        auto panel = std::make_unique<QPrintDialog>(printer_.get(), parent);
        panel->setObjectName(QStringLiteral("printPanel"));
        panel->setOption(QAbstractPrintDialog::PrintToFile, true);
        panel->setOption(QAbstractPrintDialog::PrintPageRange, true);
        panel->setOption(QAbstractPrintDialog::PrintShowPageSize, true);
        panel->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        panel->setOption(QAbstractPrintDialog::PrintSelection, false);
        panel->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        // The lower limit of 1 keeps the dialog's range valid for a document that does not open: 0
        // pages give 1 to 1.
        const int last = static_cast<int>(
            std::clamp<long long>(view_->knowsPageRange(), 1, std::numeric_limits<int>::max()));
        panel->setMinMax(1, last);
        // A range, once chosen, starts as the whole document.
        if (printer_->fromPage() == 0 && printer_->toPage() == 0) {
            printer_->setFromTo(1, last);
        }
        auto accessory = std::make_unique<PrintAccessoryViewController>();
        accessory->setPrintableView(view_.get());
        accessory_ = accessory.get();
        // The dialog takes the tab into its own tab widget.
        panel->setOptionTabs({accessory.release()});
        // Owned by `parent` when there is one, else destroyed with the job.
        printPanel_ = panel.release();
    }
    return *printPanel_;
}

void PrintOperation::runOperationModalForWindow(QWidget* parent, Completion done) {
    QWidget* const window = parent != nullptr ? parent->window() : nullptr;
    QPrintDialog& panel = printPanel(window);
    if (window != nullptr) {
        panel.setWindowModality(Qt::WindowModal);
    }
    // The answer is acted on once the dialog's own call has returned: a job that fails at once
    // may be released by its receiver, and the dialog with it.
    QObject::connect(&panel, &QDialog::finished, context_.get(),
                     [this, window, done = std::move(done)](int answer) mutable {
                         QMetaObject::invokeMethod(
                             context_.get(),
                             [this, window, answer, done = std::move(done)]() mutable {
                                 if (answer == QDialog::Accepted) {
                                     start(window, std::move(done));
                                 } else if (done) {
                                     done(Result::Cancelled);
                                 }
                             },
                             Qt::QueuedConnection);
                     });
    panel.open();
}

void PrintOperation::start(QWidget* progressParent, Completion done) {
    // A start during a running job is ignored, together with its callback.
    if (painter_) {
        return;
    }
    done_ = std::move(done);
    const long long count = view_->knowsPageRange();
    const bool range = printer_->printRange() == QPrinter::PageRange;
    pages_ =
        qm::pagesToPrint(count, range ? printer_->fromPage() : 0, range ? printer_->toPage() : 0,
                         printer_->pageOrder() == QPrinter::LastPageFirst);
    nextPage_ = 0;
    firstSheet_ = true;
    // Nothing to print counts as a failure, reported before the output file is made or the printer
    // started.
    if (pages_.empty()) {
        finish(Result::Failed);
        return;
    }
    // Pages are placed on the whole sheet, centred.
    printer_->setFullPage(true);
    // Measured in points, the unit in which the view lays out and draws, and already turned to the
    // chosen orientation: A4 is about 595 by 842 upright and 842 by 595 in landscape.
    const QPageLayout layout = printer_->pageLayout();
    const QRectF sheet = layout.fullRect(QPageLayout::Point);
    paper_.size = {sheet.width(), sheet.height()};
    paper_.orientation = layout.orientation() == QPageLayout::Landscape
                             ? qm::PaperOrientation::Landscape
                             : qm::PaperOrientation::Portrait;

    const QString chosenFile = printer_->outputFileName();
    if (!chosenFile.isEmpty()) {
        output_.emplace(chosenFile);
        if (!output_->made()) {
            finish(Result::Failed);
            return;
        }
        // Must come before the painter begins, because that is when the printer opens its output.
        // finish puts the chosen name back.
        printer_->setOutputFileName(output_->writingPath());
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        // Cleared before finish, which would otherwise call end on a painter that never became
        // active.
        painter_.reset();
        finish(Result::Failed);
        return;
    }
    if (environment_.showsProgressPanel) {
        auto progress = std::make_unique<QProgressDialog>(
            qm::localizedString(QStringLiteral("print_progress_message")),
            qm::localizedString(QStringLiteral("print_progress_cancel")), 0,
            static_cast<int>(pages_.size()), progressParent);
        progress->setObjectName(QStringLiteral("printProgress"));
        progress->setWindowTitle(qm::localizedString(QStringLiteral("print_progress_title")));
        progress->setWindowModality(progressParent != nullptr ? Qt::WindowModal
                                                              : Qt::ApplicationModal);
        // In milliseconds: a job expected to take less than half a second shows no dialog.
        progress->setMinimumDuration(500);
        // With both switched off the dialog does not reset or hide itself at its maximum; finish
        // closes it.
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        QObject::connect(progress.get(), &QProgressDialog::canceled, context_.get(),
                         [this] { cancel(); });
        if (progressParent != nullptr) {
            passQuitThrough(*progress, *progressParent->window());
        }
        progress_ = progress.release();  // owned by the parent, else destroyed with the job
    }
    printNextPage();
}

void PrintOperation::passQuitThrough(QProgressDialog& progress, QWidget& window) {
    QAction* quit = nullptr;
    for (QAction* const action : window.findChildren<QAction*>()) {
        // An action without a shortcut is passed over, as it has no key to copy onto the dialog.
        if (action->menuRole() == QAction::QuitRole && !action->shortcuts().isEmpty()) {
            quit = action;
            break;
        }
    }
    if (quit == nullptr) {
        return;
    }
    auto* const key = qm::makeParentOwned<QAction>(&progress);
    key->setShortcuts(quit->shortcuts());
    progress.addAction(key);
    QObject::connect(key, &QAction::triggered, context_.get(), [this, quit = QPointer(quit)] {
        // Quits once the cancel, which may release the job, has returned.
        if (quit) {
            QMetaObject::invokeMethod(quit, &QAction::trigger, Qt::QueuedConnection);
        }
        // Stays last, since the job may be gone when it returns.
        cancel();
    });
}

void PrintOperation::printNextPage() {
    if (!painter_) {
        return;
    }
    if (nextPage_ >= pages_.size()) {
        finish(Result::Printed);
        return;
    }
    if (progress_) {
        // The label gets the page under way and the bar the pages done: for the third of ten, the
        // label gets 3 and 10 and the bar 2.
        progress_->setLabelText(qm::localizedString(QStringLiteral("print_progress_message"))
                                    .arg(nextPage_ + 1)
                                    .arg(pages_.size()));
        progress_->setValue(static_cast<int>(nextPage_));
    }
    const long long number = pages_[nextPage_];
    // Called for the state it leaves in the view: the trim box is read below, and the layout again
    // when the image arrives.
    view_->rectForPage(number, paper_);
    const std::weak_ptr<char> alive = alive_;
    const std::shared_ptr<qm::MainThreadExecutor> executor = executor_;
    // The image is handed over through the executor, and the job is touched only after the token
    // proves it still exists. The executor is captured by itself so that posting does not read it
    // from a job that may have gone.
    auto deliver = [this, alive, executor, number](const QImage& image) {
        executor->post([this, alive, number, image] {
            if (alive.lock()) {
                pageImageArrived(number, image);
            }
        });
    };
    const std::optional<qm::RectD>& trim = view_->preparedTrimBox();
    // A blank page sends a null image along the usual path, so it still takes up a white sheet in
    // its place.
    if (!trim) {
        deliver(QImage());
        return;
    }
    // A 1200 dpi printer gets an image made for 300 dpi, which the painter enlarges, so memory for
    // a page stays bounded by its printed size.
    const double dotsPerInch =
        std::min(static_cast<double>(printer_->resolution()), kMaxDotsPerInch);
    const qm::SizeD pixels =
        qm::printImagePixelSize(trim->size, view_->preparedLayout().scale, dotsPerInch);
    const std::shared_ptr<ActivePageHandler> request = view_->documentWrapper()->requestImageAtPage(
        number - 1, *trim, pixels, {}, nullptr, qm::kPriorityVeryHigh, deliver);
    // Without a rendering operation no image would come and the job would wait for ever, so a null
    // image moves it on and the page stays white.
    if (!request || request->renderingOperations.empty()) {
        deliver(QImage());
    }
}

void PrintOperation::pageImageArrived(long long number, const QImage& image) {
    // Accepts just the page now awaited. With pages 3 and 4 and nextPage_ at 1, another image for
    // page 3 is dropped, as is one arriving after the job has ended.
    if (!painter_ || nextPage_ >= pages_.size() || pages_[nextPage_] != number) {
        return;
    }
    // Beginning the painter has already opened the first sheet, so three pages need two calls; one
    // more would put an empty sheet in front.
    if (!firstSheet_ && !printer_->newPage()) {
        finish(Result::Failed);
        return;
    }
    firstSheet_ = false;
    painter_->save();
    // There are 72 points to an inch, so at 600 dpi one point is about 8.33 dots. This uses the
    // printer's full resolution, as the 300 dpi cap concerns the image alone.
    const double toDevice = printer_->resolution() / 72.0;
    painter_->scale(toDevice, toDevice);
    const qm::PrintPageLayout& layout = view_->preparedLayout();
    view_->drawRect(*painter_, qm::placeOnPaper(paper_.size, layout.rect.size), image);
    painter_->restore();
    ++nextPage_;
    printNextPage();
}

void PrintOperation::cancel() {
    if (!painter_) {
        return;
    }
    // An image posted before the rendering stopped may still arrive; pageImageArrived drops it
    // because finish clears painter_.
    view_->documentWrapper()->stopAllOperations();
    printer_->abort();
    finish(Result::Cancelled);
}

void PrintOperation::finish(Result result) {
    // The painter ends first, because that completes the printer's output, and the file must be
    // complete before it is committed below.
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    if (output_) {
        printer_->setOutputFileName(output_->chosenPath());
        // commit is tried for a fully printed job alone, and its failure turns the result into
        // Failed. After a cancel or an error, reset discards what was written.
        if (result == Result::Printed && !output_->commit()) {
            result = Result::Failed;
        }
        output_.reset();
    }
    if (progress_) {
        // Closing a QProgressDialog emits canceled, which leads back to cancel. With painter_
        // already cleared, that call returns at once and does not finish the job twice.
        progress_->close();
    }
    // Last: the receiver may release the job.
    if (Completion done = std::exchange(done_, {})) {
        done(result);
    }
}
