/*
 * Shows the settings form and keeps three things in step: the controls, the cached _gap and
 * _zoomRatio, and the stored Preferences. window() builds the form on first use and fills it from
 * Preferences. Typed text goes through integerFromField and then a validator that clamps it, and
 * text that is no number brings the last good value back. Each finished edit is stored at once,
 * and closing the window stores all three settings again, so that text still being typed is kept.
 */
#include "application/preferences/preference_window_controller.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

#include "application/parent_owned.h"
#include "application/preferences/preferences.h"
#include "application/shell/strings_table.h"

namespace {

// Clamping happens in 64 bits before the cast, so a huge value cannot wrap around: with limits 0
// and 100, 5000000000 gives 100 and -5 gives 0. `low` must not be above `high`.
std::optional<int> clampedOrNothing(std::optional<long long> value, int low, int high) {
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(std::clamp<long long>(*value, low, high));
}

// A number field with a unit after it.
QWidget* fieldWithUnit(QWidget* parent, QLineEdit* field, const QString& unit) {
    auto* const row = qm::makeParentOwned<QWidget>(parent);
    auto* const layout = qm::makeParentOwned<QHBoxLayout>(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The field was made as a child of the window and moves into the row here. Qt still destroys
    // it with the window, so the controller's plain pointer holds as long as the window does.
    field->setParent(row);
    field->setMaximumWidth(80);
    field->setAlignment(Qt::AlignRight);
    layout->addWidget(field);
    layout->addWidget(qm::makeParentOwned<QLabel>(unit, row));
    layout->addStretch(1);
    return row;
}

}  // namespace

PreferenceWindowController::PreferenceWindowController(
    std::function<void()> reflectPrefsToAllWindows)
    : reflectPrefsToAllWindows_(std::move(reflectPrefsToAllWindows)) {}

PreferenceWindowController::~PreferenceWindowController() {
    if (window_) {
        // window_ is destroyed with the members, after this body. With the filter gone, its last
        // events do not reach a controller that is already partly destroyed.
        window_->removeEventFilter(this);
    }
}

std::optional<int> PreferenceWindowController::validateZoomRatio(std::optional<long long> value) {
    return clampedOrNothing(value, Preferences::kMinInitialZoomRatio,
                            Preferences::kMaxInitialZoomRatio);
}

std::optional<int> PreferenceWindowController::validateGap(std::optional<long long> value) {
    return clampedOrNothing(value, Preferences::kMinGapBetweenPage,
                            Preferences::kMaxGapBetweenPage);
}

std::optional<long long> PreferenceWindowController::integerFromField(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    // Locale-free decimal digits only.
    const long long value = trimmed.toLongLong(&ok, 10);
    if (ok) {
        return value;
    }
    // Too many digits for 64 bits: still clearly a number beyond any limit.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    // toLongLong fails alike for overflow and for other text, and the pattern tells them apart.
    // Twenty nines become the largest long long, which the validators clamp to their upper limit,
    // while "12a" gives nothing and the old value stays.
    if (digits.match(trimmed).hasMatch()) {
        return trimmed.startsWith(QLatin1Char('-')) ? std::numeric_limits<long long>::min()
                                                    : std::numeric_limits<long long>::max();
    }
    return std::nullopt;
}

QWidget& PreferenceWindowController::window() {
    if (!window_) {
        // windowDidLoad fills the controls that loadWindow makes, so the order is fixed.
        loadWindow();
        windowDidLoad();
    }
    return *window_;
}

void PreferenceWindowController::showWindow() {
    QWidget& shown = window();
    shown.show();
    shown.raise();
    shown.activateWindow();
}

void PreferenceWindowController::loadWindow() {
    window_ = std::make_unique<QWidget>(nullptr, Qt::Window);
    window_->setObjectName(QStringLiteral("PreferenceWindow"));
    window_->setWindowTitle(qm::localizedString(QStringLiteral("preferences_title")));
    window_->installEventFilter(this);

    auto* const ratio = qm::makeParentOwned<QRadioButton>(
        qm::localizedString(QStringLiteral("preferences_zoom_ratio")), window_.get());
    auto* const fit = qm::makeParentOwned<QRadioButton>(
        qm::localizedString(QStringLiteral("preferences_zoom_fit")), window_.get());
    ratio->setObjectName(QStringLiteral("initialZoomKindRatio"));
    fit->setObjectName(QStringLiteral("initialZoomKindFit"));
    // The group, not a common parent, makes the two buttons exclude each other, since they end up
    // under different parents below.
    _initialZoomKindMatrix = qm::makeParentOwned<QButtonGroup>(window_.get());
    // The ids are the values stored as the initial zoom kind, 0 for the ratio and 1 for fit, so
    // changing them would change what saved settings mean.
    _initialZoomKindMatrix->addButton(ratio, 0);
    _initialZoomKindMatrix->addButton(fit, 1);
    _initialZoomRatioText = qm::makeParentOwned<QLineEdit>(window_.get());
    _initialZoomRatioText->setObjectName(QStringLiteral("initialZoomRatioText"));
    gapText_ = qm::makeParentOwned<QLineEdit>(window_.get());
    gapText_->setObjectName(QStringLiteral("gapText"));

    auto* const zoom = qm::makeParentOwned<QWidget>(window_.get());
    auto* const zoomLayout = qm::makeParentOwned<QVBoxLayout>(zoom);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    auto* const ratioRow = qm::makeParentOwned<QWidget>(zoom);
    auto* const ratioLayout = qm::makeParentOwned<QHBoxLayout>(ratioRow);
    ratioLayout->setContentsMargins(0, 0, 0, 0);
    ratio->setParent(ratioRow);
    ratioLayout->addWidget(ratio);
    ratioLayout->addWidget(
        fieldWithUnit(ratioRow, _initialZoomRatioText,
                      qm::localizedString(QStringLiteral("preferences_percent"))));
    zoomLayout->addWidget(ratioRow);
    fit->setParent(zoom);
    zoomLayout->addWidget(fit);

    auto* const form = qm::makeParentOwned<QFormLayout>(window_.get());
    form->addRow(qm::localizedString(QStringLiteral("preferences_initial_zoom")), zoom);
    form->addRow(qm::localizedString(QStringLiteral("preferences_gap")),
                 fieldWithUnit(window_.get(), gapText_,
                               qm::localizedString(QStringLiteral("preferences_points"))));

    // idClicked and editingFinished come from the user's actions, not from setChecked or setText,
    // so filling the form from code writes nothing to Preferences.
    connect(_initialZoomKindMatrix, &QButtonGroup::idClicked, this,
            [this](int row) { didInitialZoomKindSwitch(row); });
    connect(_initialZoomRatioText, &QLineEdit::editingFinished, this,
            [this] { didInitialZoomRatioChange(); });
    connect(gapText_, &QLineEdit::editingFinished, this, [this] { didGapChange(); });
}

void PreferenceWindowController::windowDidLoad() {
    // Any stored kind but 0 means fit.
    const int row = Preferences::initialZoomKind() == 0 ? 0 : 1;
    _initialZoomKindMatrix->button(row)->setChecked(true);
    setGap(Preferences::gapBetweenPage());
    setZoomRatio(Preferences::initialZoomRatio());
    // Reads the button checked above: the ratio can be edited only while the ratio button is on.
    _initialZoomRatioText->setEnabled(_initialZoomKindMatrix->checkedId() == 0);
}

void PreferenceWindowController::setGap(int gap) {
    _gap = gap;
    // Before the form exists only the cached value changes, and windowDidLoad later replaces it
    // with the stored one.
    if (gapText_ != nullptr) {
        gapText_->setText(QString::number(_gap));
    }
}

void PreferenceWindowController::setZoomRatio(int ratio) {
    _zoomRatio = ratio;
    if (_initialZoomRatioText != nullptr) {
        _initialZoomRatioText->setText(QString::number(_zoomRatio));
    }
}

void PreferenceWindowController::didInitialZoomKindSwitch(int row) {
    // Stored without running reflectPrefsToAllWindows_: PDFWindowController reads the initial zoom
    // when it is given a document, not for one already open.
    Preferences::setInitialZoomKind(row);
    _initialZoomRatioText->setEnabled(row == 0);
}

void PreferenceWindowController::didInitialZoomRatioChange() {
    const std::optional<int> ratio =
        validateZoomRatio(integerFromField(_initialZoomRatioText->text()));
    // The field is rewritten in both cases: a number shows its clamped value, and an unusable
    // entry turns back into the last good ratio.
    setZoomRatio(ratio.value_or(_zoomRatio));
    Preferences::setInitialZoomRatio(_zoomRatio);
}

void PreferenceWindowController::didGapChange() {
    const std::optional<int> gap = validateGap(integerFromField(gapText_->text()));
    setGap(gap.value_or(_gap));
    // Stored before the callback runs, so that a window refreshed by it reads the new gap from
    // Preferences.
    Preferences::setGapBetweenPage(_gap);
    if (reflectPrefsToAllWindows_) {
        reflectPrefsToAllWindows_();
    }
}

void PreferenceWindowController::commitFields() {
    // What is typed but not yet entered counts as entered.
    setZoomRatio(
        validateZoomRatio(integerFromField(_initialZoomRatioText->text())).value_or(_zoomRatio));
    setGap(validateGap(integerFromField(gapText_->text())).value_or(_gap));
}

void PreferenceWindowController::windowWillClose() {
    // Has to come before the stores below, which write the cached values and not the text of the
    // fields. The controls are used without a check, so the form must have been built.
    commitFields();
    Preferences::setGapBetweenPage(_gap);
    Preferences::setInitialZoomRatio(_zoomRatio);
    // checkedId() is -1 when no button is checked, and that is stored as fit too.
    Preferences::setInitialZoomKind(_initialZoomKindMatrix->checkedId() == 0 ? 0 : 1);
    if (reflectPrefsToAllWindows_) {
        reflectPrefsToAllWindows_();
    }
}

QButtonGroup& PreferenceWindowController::initialZoomKindMatrix() {
    // Builds the form if needed, because the control does not exist before that; the two accessors
    // below do the same.
    window();
    return *_initialZoomKindMatrix;
}

QLineEdit& PreferenceWindowController::initialZoomRatioText() {
    window();
    return *_initialZoomRatioText;
}

QLineEdit& PreferenceWindowController::gapText() {
    window();
    return *gapText_;
}

bool PreferenceWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the close before the window handles it, while the controls can still be
    // read. The base call returns false, so the event goes on and the window closes as usual.
    if (watched == window_.get() && event->type() == QEvent::Close) {
        windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}
