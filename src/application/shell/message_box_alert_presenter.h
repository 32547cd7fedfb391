// Alerts shown as Qt message boxes.
#pragma once

#include "application/shell/alert.h"

namespace qm {

class MessageBoxAlertPresenter final : public AlertPresenter {
  public:
    int runModal(const Alert& alert) override;
};

}  // namespace qm
