// The preferences window: how new documents are first zoomed (a ratio or fit to the window),
// the ratio, and the gap between pages. A changed gap reaches every open document window at
// once; the zoom applies to documents opened later.
#pragma once

#include <QButtonGroup>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PreferenceWindowController final : public QObject {
  public:
    // `reflectPrefsToAllWindows` makes every open document window apply the stored preferences.
    explicit PreferenceWindowController(std::function<void()> reflectPrefsToAllWindows);
    ~PreferenceWindowController() override;
    PreferenceWindowController(const PreferenceWindowController&) = delete;
    PreferenceWindowController& operator=(const PreferenceWindowController&) = delete;

    // Loads the window on the first request.
    QWidget& window();
    void showWindow();

    // Row 0: the ratio; row 1: fit to the window.
    void didInitialZoomKindSwitch(int row);
    // Field actions: the typed value, validated, becomes the property and is stored. An emptied
    // or unreadable field shows the last valid value again.
    void didInitialZoomRatioChange();
    void didGapChange();
    // Stores all three preferences and reflects them; runs when the window closes.
    void windowWillClose();

    // 5 … 600; a value outside is replaced by the nearer limit; nothing stays nothing.
    static std::optional<int> validateZoomRatio(std::optional<long long> value);
    // 0 … 100 in the same way.
    static std::optional<int> validateGap(std::optional<long long> value);
    // A field's text as an integer: optional blanks and sign, decimal digits; nothing otherwise.
    static std::optional<long long> integerFromField(const QString& text);

    int gap() const { return _gap; }
    void setGap(int gap);
    int zoomRatio() const { return _zoomRatio; }
    void setZoomRatio(int ratio);

    // The window's controls; the window is loaded on first use.
    QButtonGroup& initialZoomKindMatrix();
    QLineEdit& initialZoomRatioText();
    QLineEdit& gapText();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void loadWindow();
    void windowDidLoad();
    void commitFields();

    std::function<void()> reflectPrefsToAllWindows_;
    std::unique_ptr<QWidget> window_;
    QButtonGroup* _initialZoomKindMatrix = nullptr;  // owned by the window
    QLineEdit* _initialZoomRatioText = nullptr;      // owned by the window
    QLineEdit* gapText_ = nullptr;                   // owned by the window
    int _gap = 0;
    int _zoomRatio = 0;
};
