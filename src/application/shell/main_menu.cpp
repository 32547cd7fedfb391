#include "application/shell/main_menu.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>

#include "application/document/quill_document_controller.h"
#include "application/shell/recent_documents.h"
#include "application/shell/strings_table.h"

namespace qm {

namespace {

void fillRecentMenu(QMenu& menu, QuillDocumentController& documents) {
    menu.clear();
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        QAction* const item = menu.addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        item->setStatusTip(path);
        QObject::connect(item, &QAction::triggered, &menu, [&documents, path] {
            documents.openRecentDocument(QFile::encodeName(path).toStdString());
        });
    }
    menu.addSeparator();
    QAction* const clear = menu.addAction(localizedString(QStringLiteral("menu_clear_recent")));
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, &menu, [] { RecentDocuments::clear(); });
}

}  // namespace

MainMenus installMainMenu(QMainWindow& window, const MainMenuTargets& targets,
                          bool documentWindow) {
    QuillDocumentController& documents = targets.documents;
    MainMenus menus;
    QMenu* const file = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_file")));
    file->menuAction()->setObjectName(QStringLiteral("menuFile"));
    menus.file = file;

    QAction* const open = file->addAction(localizedString(QStringLiteral("menu_open")));
    open->setObjectName(QStringLiteral("openDocument"));
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, &window,
                     [&documents] { documents.openDocument(); });
    documents.addGatedAction(open);

    QMenu* const recent = file->addMenu(localizedString(QStringLiteral("menu_open_recent")));
    recent->menuAction()->setObjectName(QStringLiteral("openRecent"));
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, &documents] { fillRecentMenu(*recent, documents); });
    documents.addGatedAction(recent->menuAction());

    file->addSeparator();
    QAction* const close = file->addAction(localizedString(QStringLiteral("menu_close")));
    close->setObjectName(QStringLiteral("performClose"));
    close->setShortcut(QKeySequence::Close);
    close->setEnabled(documentWindow);
    QObject::connect(close, &QAction::triggered, &window, [&window] { window.close(); });

    file->addSeparator();
    QAction* const print = file->addAction(localizedString(QStringLiteral("menu_print")));
    print->setObjectName(QStringLiteral("printDocument"));
    print->setShortcut(QKeySequence::Print);
    // A document validates every item: printing is always possible in a document window.
    print->setEnabled(documentWindow);
    QObject::connect(print, &QAction::triggered, &window,
                     [&documents, &window] { documents.printDocumentOfWindow(window); });

    file->addSeparator();
    QAction* const quit = file->addAction(localizedString(QStringLiteral("menu_quit")));
    quit->setObjectName(QStringLiteral("terminate"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, &window, [quitApplication = targets.quit] {
        if (quitApplication) {
            quitApplication();
        }
    });

    QMenu* const edit = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_edit")));
    edit->menuAction()->setObjectName(QStringLiteral("menuEdit"));
    menus.edit = edit;
    menus.editWindowSection = edit->addSeparator();
    QAction* const preferences =
        edit->addAction(localizedString(QStringLiteral("menu_preferences")));
    preferences->setObjectName(QStringLiteral("showPreferenceWindow"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    preferences->setEnabled(false);
    if (targets.showPreferenceWindow) {
        QObject::connect(preferences, &QAction::triggered, &window,
                         [show = targets.showPreferenceWindow] { show(); });
        if (targets.validatePreferencesItem) {
            targets.validatePreferencesItem(preferences);
        }
    }

    QMenu* const help = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_help")));
    help->menuAction()->setObjectName(QStringLiteral("menuHelp"));
    menus.help = help;
    QAction* const about = help->addAction(localizedString(QStringLiteral("menu_about")));
    about->setObjectName(QStringLiteral("showAboutWindow"));
    about->setMenuRole(QAction::AboutRole);
    // About is open from the start, whatever start-up found.
    about->setEnabled(static_cast<bool>(targets.showAboutWindow));
    if (targets.showAboutWindow) {
        QObject::connect(about, &QAction::triggered, &window,
                         [show = targets.showAboutWindow] { show(); });
    }
    return menus;
}

QMenu* addWindowMenu(QMainWindow& window, const MainMenus& menus, const QString& title) {
    auto menu = std::make_unique<QMenu>(title, window.menuBar());
    QMenu* const added = menu.release();  // owned by the menu bar
    if (menus.help != nullptr) {
        window.menuBar()->insertMenu(menus.help->menuAction(), added);
    } else {
        window.menuBar()->addMenu(added);
    }
    return added;
}

void addWindowEditAction(const MainMenus& menus, QAction* action) {
    if (menus.edit != nullptr && action != nullptr) {
        menus.edit->insertAction(menus.editWindowSection, action);
    }
}

}  // namespace qm
