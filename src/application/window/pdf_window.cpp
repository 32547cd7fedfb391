#include "application/window/pdf_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QPalette>
#include <QResizeEvent>
#include <QSplitter>

#include <utility>

namespace qm {

namespace {

// What showing a widget does first: delivers the resize events that a hidden widget holds back,
// parents before children, so that every layout places its children at their real sizes.
void sendPendingResizeEvents(QWidget& widget) {
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &event);
    }
    for (QObject* child : widget.children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child);
            childWidget && !childWidget->isWindow()) {
            sendPendingResizeEvents(*childWidget);
        }
    }
}

}  // namespace

PdfWindow::PdfWindow(std::function<void()> onClose, std::shared_ptr<MainThreadExecutor> executor,
                     NotificationCenter* center)
    : onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("PDFWindow"));
    resize(900, 700);
    toolbar_ = std::make_unique<DocumentToolbar>(*this);

    auto splitView = std::make_unique<RootSplitView>();
    rootSplitView_ = splitView.get();

    auto scrollView = std::make_unique<MagnifyingScrollView>();
    // Pages stand out against a grey field.
    QPalette palette = scrollView->viewport()->palette();
    palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    scrollView->viewport()->setPalette(palette);
    scrollView->viewport()->setAutoFillBackground(true);
    scrollView_ = scrollView.get();
    host_ = std::make_unique<ImageFieldScrollHost>(scrollView_);
    imageFieldView_ = installImageFieldView(
        *scrollView_, std::make_unique<ImageFieldView>(nullptr, std::move(executor), center),
        *host_);
    interaction_ = std::make_unique<ImageFieldInteraction>(*imageFieldView_, *scrollView_);

    splitView->setPagePane(scrollView.release());  // owned by the split view
    auto sideContainer = std::make_unique<SideContainerView>(nullptr, center);
    sideContainer->setObjectName(QStringLiteral("sideContainerView"));
    sideContainerView_ = sideContainer.get();
    splitView->setSideBar(sideContainer.release());  // owned by the split view
    setCentralWidget(splitView.release());           // owned by the window
}

void PdfWindow::layOutContent() {
    layout()->activate();
    sendPendingResizeEvents(*this);
}

PdfWindow::~PdfWindow() {
    releaseContent();
}

void PdfWindow::releaseContent() {
    interaction_.reset();
    // Taken from the window, the content is ours to destroy.
    const std::unique_ptr<QWidget> content(takeCentralWidget());
}

void PdfWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated_) {
        onActivated_();
    }
}

void PdfWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && onClose_) {
        onClose_();
    }
}

}  // namespace qm
