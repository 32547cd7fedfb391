// Alerts: what one shows and who shows it. The answer of a modal alert is 1000 for its first
// button, 1001 for the second, and so on.
#pragma once

#include <QString>
#include <QStringList>

namespace qm {

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

inline constexpr int kAlertFirstButtonReturn = 1000;

struct Alert {
    QString messageText;
    QString informativeText;
    QStringList buttons;  // in order; the first is the default
    AlertStyle style = AlertStyle::Warning;
};

class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    // Shows `alert` modally and answers the chosen button.
    virtual int runModal(const Alert& alert) = 0;
};

}  // namespace qm
