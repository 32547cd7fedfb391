// An alert presenter for tests: records every alert and answers from a list (then the first
// button).
#pragma once

#include <deque>
#include <vector>

#include "application/shell/alert.h"

namespace qm::test {

class RecordingAlertPresenter final : public AlertPresenter {
  public:
    int runModal(const Alert& alert) override {
        shown.push_back(alert);
        if (answers.empty()) {
            return kAlertFirstButtonReturn;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Alert> shown;
    std::deque<int> answers;
};

}  // namespace qm::test
