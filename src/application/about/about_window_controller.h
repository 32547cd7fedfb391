// The About window: the program's version and the licences of the program and of what it links
// and ships (the resource page "licenses.html"). Links on the page open through the link policy.
#pragma once

#include <QLabel>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

class AboutWindowController {
  public:
    // `openUrl` hands an allowed address to the system; `resources` holds "version" and
    // "licenses.html".
    AboutWindowController(std::filesystem::path resources,
                          std::function<void(const QUrl&)> openUrl);
    ~AboutWindowController();
    AboutWindowController(const AboutWindowController&) = delete;
    AboutWindowController& operator=(const AboutWindowController&) = delete;

    QWidget& window();
    // Places the window on the primary screen, then shows it.
    void showWindow();

    QLabel& version();
    QTextBrowser& license();

    // A link clicked on the licence page: web and mail addresses go to `openUrl`, a jump within
    // the page scrolls to it, anything else does nothing.
    void linkActivated(const QUrl& url);

  private:
    void loadWindow();
    void windowDidLoad();

    std::filesystem::path resources_;
    std::function<void(const QUrl&)> openUrl_;
    std::unique_ptr<QWidget> window_;
    QLabel* _version = nullptr;        // owned by the window
    QTextBrowser* _license = nullptr;  // owned by the window
};

// The About window's top-left corner on a screen whose available area is `visibleFrame`: centred
// across, with twice as much free space below the window as above it, on that screen.
QPointF aboutWindowTopLeft(const QRectF& visibleFrame, const QSizeF& windowSize);
