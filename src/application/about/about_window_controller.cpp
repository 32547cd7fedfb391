/*
 * Builds the about window on first use and keeps it for later calls. Creation sets up the widgets,
 * then fills in the version and the license page from the resources directory. Clicked links come
 * back to the controller, which scrolls within the page or hands the address to the callback. Each
 * showing places the window anew on the primary screen.
 */
#include "application/about/about_window_controller.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

#include "application/parent_owned.h"
#include "application/shell/strings_table.h"
#include "application/shell/version_stamp.h"
#include "display/link_policy.h"

AboutWindowController::AboutWindowController(std::filesystem::path resources,
                                             std::function<void(const QUrl&)> openUrl)
    : resources_(std::move(resources)), openUrl_(std::move(openUrl)) {}

AboutWindowController::~AboutWindowController() = default;

QWidget& AboutWindowController::window() {
    // `window_` is set inside `loadWindow`, so both steps run once. The accessors below call this
    // first because their label and browser pointers are set only by loading.
    if (!window_) {
        loadWindow();
        windowDidLoad();
    }
    return *window_;
}

QLabel& AboutWindowController::version() {
    window();
    return *_version;
}

QTextBrowser& AboutWindowController::license() {
    window();
    return *_license;
}

void AboutWindowController::loadWindow() {
    window_ = std::make_unique<QWidget>(nullptr, Qt::Window);
    window_->setObjectName(QStringLiteral("AboutWindow"));
    window_->setWindowTitle(qm::localizedString(QStringLiteral("about_title")));
    window_->resize(560, 480);

    // The layout and widgets get `window_` as parent; the members hold plain pointers to them and
    // must not be used beyond its life.
    auto* const layout = qm::makeParentOwned<QVBoxLayout>(window_.get());
    auto* const name = qm::makeParentOwned<QLabel>(QStringLiteral("Quillmark PDF"), window_.get());
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignHCenter);
    _version = qm::makeParentOwned<QLabel>(window_.get());
    _version->setObjectName(QStringLiteral("version"));
    _version->setTextFormat(Qt::PlainText);
    _version->setAlignment(Qt::AlignHCenter);
    _license = qm::makeParentOwned<QTextBrowser>(window_.get());
    _license->setObjectName(QStringLiteral("license"));
    // Every link goes through linkActivated; the browser itself follows none.
    _license->setOpenLinks(false);
    _license->setOpenExternalLinks(false);
    // With the window as context object, the connection ends when the window is destroyed.
    QObject::connect(_license, &QTextBrowser::anchorClicked, window_.get(),
                     [this](const QUrl& url) { linkActivated(url); });
    layout->addWidget(name);
    layout->addWidget(_version);
    // The stretch of 1 gives the license text the spare height when the window grows.
    layout->addWidget(_license, 1);
}

void AboutWindowController::windowDidLoad() {
    const std::optional<std::string> stamp = qm::readVersionStamp(resources_);
    // Without a readable stamp the built-in short version is shown instead.
    const QString shown =
        stamp ? QString::fromStdString(*stamp) : QString::fromLatin1(qm::kExpectedShortVersion);
    _version->setText(qm::localizedString(QStringLiteral("about_version")).arg(shown));

    QFile page(QString::fromStdString((resources_ / "licenses.html").string()));
    // If the page can't be opened, the browser stays empty and the window still works.
    if (page.open(QIODevice::ReadOnly)) {
        _license->setHtml(QString::fromUtf8(page.readAll()));
        _license->moveCursor(QTextCursor::Start);
    }
}

void AboutWindowController::linkActivated(const QUrl& url) {
    // A bare "#mit" scrolls in place. "licenses.html#mit" has a path, so it goes through the
    // policy check below.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        _license->scrollToAnchor(url.fragment());
        return;
    }
    const QByteArray address = url.toEncoded();
    // The policy sees the encoded address. The callback is tested too, since calling an empty
    // `std::function` throws.
    if (qm::isOpenableLinkAddress(
            std::string_view(address.constData(), static_cast<std::size_t>(address.size()))) &&
        openUrl_) {
        openUrl_(url);
    }
}

void AboutWindowController::showWindow() {
    QWidget& shown = window();
    const QScreen* const screen = QGuiApplication::primaryScreen();
    const QRectF visible = screen != nullptr ? QRectF(screen->availableGeometry()) : QRectF();
    shown.move(aboutWindowTopLeft(visible, shown.frameGeometry().size()).toPoint());
    shown.show();
    // `show` alone need not bring a window that is already open to the front, hence the raise and
    // activation.
    shown.raise();
    shown.activateWindow();
}

QPointF aboutWindowTopLeft(const QRectF& visibleFrame, const QSizeF& windowSize) {
    const double x = (visibleFrame.width() - windowSize.width()) * 0.5;
    // Two thirds of the spare height go below the window and one third above. With a 1440 by 900
    // area at the origin and a 600 by 480 window, `spaceBelow` is 280 and the top left is (420,
    // 140).
    const double spaceBelow = (visibleFrame.height() - windowSize.height()) / 3.0 * 2;
    const double y = visibleFrame.height() - spaceBelow - windowSize.height();
    // The area's own origin is added last, as it need not be (0, 0), for instance beside a panel.
    return {visibleFrame.x() + x, visibleFrame.y() + y};
}
