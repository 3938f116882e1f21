#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "ui-kit/AlertPresenter.h"

// Answers alerts from a script instead of showing them: each alert takes the
// next answer (a button code and, when given, the check box's state), on
// the spot. Installed as the shared presenter for the life of the object.
class ScriptedAlertPresenter final : public AlertPresenter {
public:
    struct Answer {
        int64_t response = kAlertDefaultReturn;
        std::optional<bool> checkBox;
    };
    struct Shown {
        std::shared_ptr<ColoredAlert> alert;
        const QWidget* window = nullptr;  // null: application-modal
    };

    static std::shared_ptr<ScriptedAlertPresenter> install() {
        auto presenter = std::make_shared<ScriptedAlertPresenter>();
        AlertPresenter::setSharedForTesting(presenter);
        return presenter;
    }
    ~ScriptedAlertPresenter() override = default;

    void beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* window,
                                  Completion completion) override {
        answer(alert, window, std::move(completion));
    }
    void runModal(const std::shared_ptr<ColoredAlert>& alert, Completion completion) override {
        answer(alert, nullptr, std::move(completion));
    }
    bool windowShowsSheet(const QWidget*) const override { return sheetShown; }

    // What windowShowsSheet answers for every window.
    bool sheetShown = false;
    std::deque<Answer> answers;
    std::vector<Shown> shown;

private:
    void answer(const std::shared_ptr<ColoredAlert>& alert, const QWidget* window, Completion completion) {
        shown.push_back({alert, window});
        Answer next = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty()) answers.pop_front();
        if (next.checkBox) alert->suppressionButtonState = *next.checkBox;
        if (completion) completion(next.response);
    }
};

// Restores the Qt presenter when the test ends.
struct ScriptedAlertPresenterScope {
    std::shared_ptr<ScriptedAlertPresenter> presenter = ScriptedAlertPresenter::install();
    ~ScriptedAlertPresenterScope() { AlertPresenter::setSharedForTesting(nullptr); }
};
