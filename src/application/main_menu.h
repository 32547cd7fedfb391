// The menus every window of the viewer carries: File (Open…, Open Recent, Close, Quit) and Help
// (About).
#pragma once

#include <functional>

class QMainWindow;
class QuillDocumentController;

namespace qm {

struct MainMenuTargets {
    QuillDocumentController& documents;
    std::function<void()> quit;
};

// Fills `window`'s menu bar. Close closes `window` and is enabled for document windows only.
void installMainMenu(QMainWindow& window, const MainMenuTargets& targets, bool documentWindow);

}  // namespace qm
