#include "application/shell/start_window.h"

#include <QCloseEvent>
#include <QStyle>
#include <QTimer>

#include <utility>

#include "application/images/image_loader.h"
#include "application/shell/strings_table.h"

namespace qm {

StartWindow::StartWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("StartWindow"));
    setWindowTitle(QStringLiteral("Quillmark PDF"));
    hint_.setTextFormat(Qt::PlainText);
    hint_.setText(localizedString(QStringLiteral("start_window_hint")));
    hint_.setAlignment(Qt::AlignCenter);
    hint_.setMargin(24);
    setCentralWidget(&hint_);
    resize(480, 240);
}

void StartWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!imagesDrawn_) {
        imagesDrawn_ = true;
        // While nothing is open: a document window then finds its images drawn, and the image
        // readers that its toolbar's own icons are read through loaded.
        QTimer::singleShot(0, this, [this] {
            ImageLoader::shared().drawAhead();
            for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                    QStyle::SP_ToolBarVerticalExtensionButton}) {
                style()->standardIcon(icon);
            }
        });
    }
}

void StartWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && onClose_) {
        onClose_();
    }
}

}  // namespace qm
