/*
 * Builds the File and Help menus of one window and connects their items to the document
 * controller, the window itself or the quit callback. Each call adds a fresh set of menus, so it
 * belongs once to each window. The recent-documents submenu stays empty until it is about to open
 * and is then refilled from the current list. The controller is captured by reference and must
 * outlive the menu items.
 */
#include "application/main_menu.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "application/quill_document_controller.h"
#include "application/recent_documents.h"
#include "application/strings_table.h"

namespace qm {

namespace {

void fillRecentMenu(QMenu& menu, QuillDocumentController& documents) {
    // Deletes the items of the previous opening along with their connections, so entries do not
    // pile up.
    menu.clear();
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        QAction* const item = menu.addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        item->setStatusTip(path);
        // The path is captured by value because the list is gone when the item is chosen.
        QObject::connect(item, &QAction::triggered, &menu, [&documents, path] {
            documents.openRecentDocument(QFile::encodeName(path).toStdString());
        });
    }
    menu.addSeparator();
    QAction* const clear = menu.addAction(localizedString(QStringLiteral("menu_clear_recent")));
    // With no paths the menu holds just the separator and this disabled item.
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, &menu, [] { RecentDocuments::clear(); });
}

}  // namespace

void installMainMenu(QMainWindow& window, const MainMenuTargets& targets, bool documentWindow) {
    QuillDocumentController& documents = targets.documents;
    QMenu* const file = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_file")));

    QAction* const open = file->addAction(localizedString(QStringLiteral("menu_open")));
    open->setObjectName(QStringLiteral("openDocument"));
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, &window,
                     [&documents] { documents.openDocument(); });
    documents.addGatedAction(open);

    QMenu* const recent = file->addMenu(localizedString(QStringLiteral("menu_open_recent")));
    recent->menuAction()->setObjectName(QStringLiteral("openRecent"));
    // Filling on each opening picks up changes made to the list through other windows.
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, &documents] { fillRecentMenu(*recent, documents); });
    documents.addGatedAction(recent->menuAction());

    file->addSeparator();
    QAction* const close = file->addAction(localizedString(QStringLiteral("menu_close")));
    close->setObjectName(QStringLiteral("performClose"));
    close->setShortcut(QKeySequence::Close);
    // A disabled action ignores its shortcut too, so the close key does nothing through this item
    // in other windows.
    close->setEnabled(documentWindow);
    QObject::connect(close, &QAction::triggered, &window, [&window] { window.close(); });

    QAction* const quit = file->addAction(localizedString(QStringLiteral("menu_quit")));
    quit->setObjectName(QStringLiteral("terminate"));
    quit->setShortcut(QKeySequence::Quit);
    // On macOS this role moves the item into the application menu.
    quit->setMenuRole(QAction::QuitRole);
    // The callback is copied, since targets may be gone when the item is chosen; an empty one
    // makes the item do nothing.
    QObject::connect(quit, &QAction::triggered, &window, [quitApplication = targets.quit] {
        if (quitApplication) {
            quitApplication();
        }
    });

    QMenu* const help = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_help")));
    QAction* const about = help->addAction(localizedString(QStringLiteral("menu_about")));
    about->setObjectName(QStringLiteral("showAboutWindow"));
    // The About window is not built yet.
    about->setEnabled(false);
}

}  // namespace qm
