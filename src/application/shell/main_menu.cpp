/*
 * Builds the application's commands as actions and hands them to windows in two forms: as menu
 * items, or as bare keys for windows without menus. Both forms use the same builders, so a command
 * has one name, shortcut set and enabling rule wherever it appears. Each window gets its own
 * actions, while a sheet borrows the actions of its parent window by object name. The document
 * controller gates Open and Open Recent, and a callback in the targets validates Preferences.
 */
#include "application/shell/main_menu.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <array>
#include <memory>

#include "application/document/quill_document_controller.h"
#include "application/parent_owned.h"
#include "application/shell/recent_documents.h"
#include "application/shell/strings_table.h"

namespace qm {

namespace {

// Object names of the application's commands, in the menus and among the keys of the windows
// without menus.
constexpr const char* kOpenCommand = "openDocument";
constexpr const char* kCloseCommand = "performClose";
constexpr const char* kQuitCommand = "terminate";
constexpr const char* kPreferencesCommand = "showPreferenceWindow";
constexpr const char* kAboutCommand = "showAboutWindow";
// shareApplicationKeys looks up exactly these names, so a new application command reaches the
// sheets only when it is listed here.
constexpr std::array kApplicationCommands{kOpenCommand, kCloseCommand, kQuitCommand,
                                          kPreferencesCommand, kAboutCommand};

void fillRecentMenu(QMenu& menu, QuillDocumentController& documents) {
    // Clearing deletes the actions the menu owns, and their connections with them, so refilling
    // leaves no stale entries.
    menu.clear();
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        QAction* const item = menu.addAction(QFileInfo(path).fileName());
        // Entries show the file name only; the full path tells /a/report.pdf from /b/report.pdf.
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

// The platform's keys for `key`, after `usual`, which a platform without keys of its own for
// it (or with others) still answers.
QList<QKeySequence> keysOf(QKeySequence::StandardKey key, const QKeySequence& usual) {
    // `usual` comes first because Qt shows the first shortcut in the menu. Where Qt binds Close to
    // Ctrl+F4 and Ctrl+W, the result is Ctrl+W, Ctrl+F4; where it has no binding for Quit, the
    // result is Ctrl+Q alone.
    QList<QKeySequence> keys{usual};
    for (const QKeySequence& platform : QKeySequence::keyBindings(key)) {
        if (!keys.contains(platform)) {
            keys.append(platform);
        }
    }
    return keys;
}

// An action of the application's own, owned by `owner`.
QAction* newAction(QObject& owner, const char* textKey, const char* name) {
    auto* const action =
        makeParentOwned<QAction>(localizedString(QString::fromLatin1(textKey)), &owner);
    // The object name is how shareApplicationKeys finds the action again; the visible text is
    // localised and could not serve.
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* openAction(QObject& owner, QuillDocumentController& documents) {
    QAction* const open = newAction(owner, "menu_open", kOpenCommand);
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, &owner, [&documents] { documents.openDocument(); });
    // From here the document controller decides when Open is enabled.
    documents.addGatedAction(open);
    return open;
}

// Closes `window`.
QAction* closeAction(QObject& owner, QWidget& window) {
    // `owner` holds the action and `window` is what it closes: the File menu and its window in one
    // case, the same widget twice in the other.
    QAction* const close = newAction(owner, "menu_close", kCloseCommand);
    close->setShortcuts(keysOf(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
    QObject::connect(close, &QAction::triggered, &owner, [&window] { window.close(); });
    return close;
}

QAction* quitAction(QObject& owner, const MainMenuTargets& targets) {
    QAction* const quit = newAction(owner, "menu_quit", kQuitCommand);
    quit->setShortcuts(keysOf(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // On macOS, Qt uses the role to move the item into the application menu; Preferences and About
    // have roles for the same reason.
    quit->setMenuRole(QAction::QuitRole);
    // The callback is copied into the connection, so the action does not depend on the targets
    // structure staying alive.
    QObject::connect(quit, &QAction::triggered, &owner, [quitApplication = targets.quit] {
        if (quitApplication) {
            quitApplication();
        }
    });
    return quit;
}

QAction* preferencesAction(QObject& owner, const MainMenuTargets& targets) {
    QAction* const preferences = newAction(owner, "menu_preferences", kPreferencesCommand);
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    // The item starts disabled and only the validator can enable it; with a show callback but no
    // validator it stays disabled.
    preferences->setEnabled(false);
    if (targets.showPreferenceWindow) {
        QObject::connect(preferences, &QAction::triggered, &owner,
                         [show = targets.showPreferenceWindow] { show(); });
        if (targets.validatePreferencesItem) {
            targets.validatePreferencesItem(preferences);
        }
    }
    return preferences;
}

QAction* aboutAction(QObject& owner, const MainMenuTargets& targets) {
    QAction* const about = newAction(owner, "menu_about", kAboutCommand);
    about->setMenuRole(QAction::AboutRole);
    // About is open from the start, whatever start-up found.
    about->setEnabled(static_cast<bool>(targets.showAboutWindow));
    if (targets.showAboutWindow) {
        QObject::connect(about, &QAction::triggered, &owner,
                         [show = targets.showAboutWindow] { show(); });
    }
    return about;
}

}  // namespace

MainMenus installMainMenu(QMainWindow& window, const MainMenuTargets& targets,
                          bool documentWindow) {
    // The lambdas below capture this reference by reference, which binds them to the controller
    // itself and not to the local name, so they remain valid after the function returns.
    QuillDocumentController& documents = targets.documents;
    MainMenus menus;
    QMenu* const file = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_file")));
    file->menuAction()->setObjectName(QStringLiteral("menuFile"));
    menus.file = file;

    file->addAction(openAction(*file, documents));

    QMenu* const recent = file->addMenu(localizedString(QStringLiteral("menu_open_recent")));
    recent->menuAction()->setObjectName(QStringLiteral("openRecent"));
    // The list is read each time the submenu opens, so every window shows the current recent files
    // without being told of changes.
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, &documents] { fillRecentMenu(*recent, documents); });
    // The gate acts on the submenu's own action, which disables the whole submenu and not its
    // entries one by one.
    documents.addGatedAction(recent->menuAction());

    file->addSeparator();
    QAction* const close = closeAction(*file, window);
    close->setEnabled(documentWindow);
    file->addAction(close);

    file->addSeparator();
    QAction* const print = file->addAction(localizedString(QStringLiteral("menu_print")));
    print->setObjectName(QStringLiteral("printDocument"));
    print->setShortcut(QKeySequence::Print);
    // A document validates every item: printing is always possible in a document window.
    print->setEnabled(documentWindow);
    // The window is passed along so that the controller can tell which document to print.
    QObject::connect(print, &QAction::triggered, &window,
                     [&documents, &window] { documents.printDocumentOfWindow(window); });

    file->addSeparator();
    file->addAction(quitAction(*file, targets));

    QMenu* const edit = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_edit")));
    edit->menuAction()->setObjectName(QStringLiteral("menuEdit"));
    menus.edit = edit;
    // This separator is the fixed point for addWindowEditAction. While nothing stands above it,
    // Qt's default collapsing of separators hides it.
    menus.editWindowSection = edit->addSeparator();
    edit->addAction(preferencesAction(*edit, targets));

    QMenu* const help = window.menuBar()->addMenu(localizedString(QStringLiteral("menu_help")));
    help->menuAction()->setObjectName(QStringLiteral("menuHelp"));
    menus.help = help;
    help->addAction(aboutAction(*help, targets));
    return menus;
}

void installApplicationKeys(QWidget& window, const MainMenuTargets& targets, EscapeKey escape) {
    QAction* const close = closeAction(window, window);
    if (escape == EscapeKey::closes) {
        // Esc is appended to the existing keys, because setShortcuts replaces the whole list:
        // Ctrl+W keeps working beside it.
        close->setShortcuts(close->shortcuts() << QKeySequence(Qt::Key_Escape));
    }
    // Adding the actions to the widget is what makes their shortcuts live in a window that has no
    // menu to hold them.
    window.addActions({openAction(window, targets.documents), close, quitAction(window, targets),
                       preferencesAction(window, targets), aboutAction(window, targets)});
}

void shareApplicationKeys(QWidget& sheet) {
    QWidget* const parent = sheet.parentWidget();
    if (parent == nullptr) {
        return;
    }
    const QList<QAction*> shared = sheet.actions();
    for (const char* const name : kApplicationCommands) {
        // The search is recursive, so it finds actions owned by the menus as well as those owned
        // directly by a window without menus.
        QAction* const command = parent->window()->findChild<QAction*>(QString::fromLatin1(name));
        if (command != nullptr && !shared.contains(command)) {
            // The sheet gets the very same action, not a copy: its enabled state stays in step
            // with the window, which keeps ownership.
            sheet.addAction(command);
        }
    }
}

QMenu* addWindowMenu(QMainWindow& window, const MainMenus& menus, const QString& title) {
    auto menu = std::make_unique<QMenu>(title, window.menuBar());
    QMenu* const added = menu.release();  // owned by the menu bar
    // Without a Help menu to stand before, the new menu goes last.
    if (menus.help != nullptr) {
        window.menuBar()->insertMenu(menus.help->menuAction(), added);
    } else {
        window.menuBar()->addMenu(added);
    }
    return added;
}

void addWindowEditAction(const MainMenus& menus, QAction* action) {
    if (menus.edit != nullptr && action != nullptr) {
        // Each action goes directly before the separator, so calls keep their order: Copy, then
        // Find, reads Copy, Find, separator, Preferences.
        menus.edit->insertAction(menus.editWindowSection, action);
    }
}

}  // namespace qm
