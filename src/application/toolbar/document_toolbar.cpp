/*
 * Builds the whole toolbar in one constructor, so the order of the statements is the order of the
 * widgets on screen. Parents own the widgets, and the class keeps guarded pointers that turn null
 * when a widget is destroyed. The place of an entry in each list becomes its segment index, which
 * click handlers and toolbar items rely on: in the zoom list, zoom out is 0, actual size 1 and
 * zoom in 2. No click handler is set here.
 */
#include "application/toolbar/document_toolbar.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QSizePolicy>
#include <QToolBar>

#include <initializer_list>
#include <utility>

#include "application/parent_owned.h"
#include "application/shell/strings_table.h"

namespace qm {

namespace {

// How one segment looks: the image name, the text used when that image is not found, and the key
// of the localized tooltip. The pointers are not owned; here they point at string literals.
struct SegmentLook {
    const char* image;
    const char* label;
    const char* toolTipKey;
};

// Makes one segment per entry, in list order. The returned control belongs to the toolbar.
SegmentedControl* addControl(QToolBar& toolbar, const char* objectName,
                             std::initializer_list<SegmentLook> segments) {
    auto* const control =
        qm::makeParentOwned<SegmentedControl>(static_cast<int>(segments.size()), &toolbar);
    control->setObjectName(QString::fromLatin1(objectName));
    int index = 0;
    for (const SegmentLook& look : segments) {
        // Labels hold symbols outside Latin-1, hence UTF-8 here, while image names and keys are
        // plain ASCII.
        control->setLabel(QString::fromUtf8(look.label), index);
        control->setImage(QString::fromLatin1(look.image), index);
        control->setToolTip(localizedString(QString::fromLatin1(look.toolTipKey)), index);
        ++index;
    }
    toolbar.addWidget(control);
    return control;
}

}  // namespace

DocumentToolbar::DocumentToolbar(QMainWindow& window) {
    auto* const toolbar = qm::makeParentOwned<QToolBar>(&window);
    // QMainWindow::saveState() and restoreState() recognise a toolbar by its object name.
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    // This action would let the user hide the toolbar.
    toolbar->toggleViewAction()->setEnabled(false);
    // Unlike NoContextMenu, this does not pass the request on to the main window, whose own menu
    // lists the toolbars.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    window.addToolBar(Qt::TopToolBarArea, toolbar);
    toolbar_ = toolbar;

    backAndForward_ =
        addControl(*toolbar, "backAndForward",
                   {{"TB_back", "◀", "menu_back"}, {"TB_forward", "▶", "menu_forward"}});
    previousAndNext_ = addControl(
        *toolbar, "previousAndNext",
        {{"TB_previous", "▲", "menu_previous_page"}, {"TB_next", "▼", "menu_next_page"}});

    auto* const pageField = qm::makeParentOwned<QLineEdit>(toolbar);
    pageField->setObjectName(QStringLiteral("pageNumberField"));
    pageField->setAlignment(Qt::AlignRight);
    // The whole field, frame included, is as wide as seven zeros in its own font, so slightly
    // fewer digits are visible at once.
    pageField->setFixedWidth(pageField->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    pageField->setToolTip(localizedString(QStringLiteral("menu_go_to_page")));
    toolbar->addWidget(pageField);
    pageNumberField_ = pageField;
    toolbar->addSeparator();

    zoom_ = addControl(*toolbar, "zoom",
                       {{"TB_zoom_out", "−", "menu_zoom_out"},
                        {"TB_actual_size", "1:1", "menu_actual_size"},
                        {"TB_zoom_in", "+", "menu_zoom_in"}});
    rotateLeft_ = addControl(*toolbar, "rotateLeft", {{"TB_rotate_left", "⟲", "menu_rotate_left"}});
    rotateRight_ =
        addControl(*toolbar, "rotateRight", {{"TB_rotate_right", "⟳", "menu_rotate_right"}});
    dragModeButton_ = addControl(*toolbar, "dragModeButton", {{"TB_move", "✋", "menu_drag_mode"}});

    auto* const spacer = qm::makeParentOwned<QWidget>(toolbar);
    // Takes up the spare width and so pushes the widgets added after it to the right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    auto* const search = qm::makeParentOwned<QLineEdit>(toolbar);
    search->setObjectName(QStringLiteral("searchField"));
    search->setPlaceholderText(localizedString(QStringLiteral("search_placeholder")));
    search->setClearButtonEnabled(true);
    // Scales with the font: if an M is 12 pixels wide, the field is 168.
    search->setFixedWidth(search->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    toolbar->addWidget(search);
    searchField_ = search;
    searchBackNext_ = addControl(
        *toolbar, "searchBackNext",
        {{"TB_search_back", "‹", "search_back"}, {"TB_search_next", "›", "search_next"}});

    inspectorButton_ =
        addControl(*toolbar, "inspectorButton", {{"TB_inspector", "ⓘ", "menu_inspector"}});
    sidebarButton_ =
        addControl(*toolbar, "sidebarButton", {{"TB_sidebar_On", "▥", "menu_side_bar"}});
}

}  // namespace qm
