// The menus every window of the viewer carries: File (Open…, Open Recent, Close, Print…, Quit),
// Edit (Preferences…) and Help (About). A document window adds its own menus between Edit and
// Help with addWindowMenu, and its own Edit commands above Preferences with addWindowEditAction.
// A window without menus (Preferences, About, the inspector) takes the same commands by their
// keys with installApplicationKeys, and a sheet those of the window it blocks with
// shareApplicationKeys.
#pragma once

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QString;
class QWidget;
class QuillDocumentController;

namespace qm {

struct MainMenuTargets {
    QuillDocumentController& documents;
    std::function<void()> quit;
    // About and Preferences; an item without a target stays disabled.
    std::function<void()> showAboutWindow;
    std::function<void()> showPreferenceWindow;
    // Keeps an item of the application's own commands enabled as the application validates it
    // (Preferences waits for start-up to pass; About never does).
    std::function<void(QAction* preferences)> validatePreferencesItem;
};

struct MainMenus {
    QMenu* file = nullptr;
    QMenu* edit = nullptr;
    QMenu* help = nullptr;
    // The separator above Preferences: a window's Edit commands go before it.
    QAction* editWindowSection = nullptr;
};

// Fills `window`'s menu bar. Close closes `window`; Close and Print are enabled for document
// windows only, and Print goes to the document controller, which prints the window's document.
MainMenus installMainMenu(QMainWindow& window, const MainMenuTargets& targets, bool documentWindow);

// Whether Esc closes a window as Close does.
enum class EscapeKey { ignored, closes };

// Gives `window`, which has no menus, the application's commands by their keys, enabled as the
// menus' items are: Open, Quit, Preferences and About as in the menus, and Close (with Esc when
// asked) for `window` itself.
void installApplicationKeys(QWidget& window, const MainMenuTargets& targets, EscapeKey escape);

// Gives `sheet`, a dialog that blocks its parent window, that window's application commands by
// their keys (Open, Close, Quit, Preferences and About, from its menus or its installed keys):
// pressed in the sheet they do what they do in the window, and Close closes the window, the
// sheet going with it. Commands the sheet has already are not added again.
void shareApplicationKeys(QWidget& sheet);

// A menu of the window's own, placed before Help.
QMenu* addWindowMenu(QMainWindow& window, const MainMenus& menus, const QString& title);

// An Edit command of the window's own, placed above Preferences.
void addWindowEditAction(const MainMenus& menus, QAction* action);

}  // namespace qm
