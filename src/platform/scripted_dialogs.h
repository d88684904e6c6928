// Dialogs answered by the automation script (`answer LABEL`, `answer DATE`):
// the headless backend's, and every scripted window run's that has no
// dialogs of its own to drive.
#pragma once

#include <string>
#include <vector>

#include "services.h"

namespace eng {

// A dialog stays open until a scripted answer names one of its buttons; the
// button is pressed on the frame after the dialog opened (or after the
// answer arrived), as a player would.
class ScriptedDialogs : public Dialogs {
public:
    explicit ScriptedDialogs(Log& log) : log_(log) {}

    void show(DialogRequest request) override {
        if (find_answer(request) < 0) log_.warning("dialog: " + request.title + ": no scripted answer");
        open_.push_back(std::move(request));
    }

    void show_picker(PickerRequest request) override {
        if (find_value(request) < 0)
            log_.warning(std::string("dialog: ") + (request.date ? "date" : "time") +
                         " picker: no scripted answer");
        pickers_.push_back(std::move(request));
    }

    // Presses the answered buttons. A dialog opened by a button's action
    // waits for the next frame.
    void answer_open_dialogs() {
        answer_pickers();
        if (open_.empty()) return;
        std::vector<DialogRequest> waiting = std::move(open_);
        open_.clear();
        std::vector<DialogRequest> unanswered;
        for (auto& request : waiting) {
            int answer = find_answer(request);
            if (answer < 0) {
                unanswered.push_back(std::move(request));
                continue;
            }
            int button = button_index(request, scripted_answers[answer]);
            log_.info("dialog: " + request.title + ": pressed " + scripted_answers[answer]);
            scripted_answers.erase(scripted_answers.begin() + answer);
            if (request.on_button) request.on_button(button);
        }
        for (auto& request : open_) unanswered.push_back(std::move(request));
        open_ = std::move(unanswered);
    }

private:
    // A picker takes the first scripted answer that is a date (or a time):
    // the value changes to it, and the picker closes with it.
    void answer_pickers() {
        if (pickers_.empty()) return;
        std::vector<PickerRequest> waiting = std::move(pickers_);
        pickers_.clear();
        std::vector<PickerRequest> unanswered;
        for (auto& picker : waiting) {
            int answer = find_value(picker);
            if (answer < 0) {
                unanswered.push_back(std::move(picker));
                continue;
            }
            PickedValue v = picker.initial;
            if (picker.date)
                parse_date(scripted_answers[size_t(answer)], v);
            else
                parse_time(scripted_answers[size_t(answer)], v);
            scripted_answers.erase(scripted_answers.begin() + answer);
            if (picker.on_change) picker.on_change(v);
            if (picker.on_close) picker.on_close(v);
        }
        for (auto& picker : pickers_) unanswered.push_back(std::move(picker));
        pickers_ = std::move(unanswered);
    }
    int find_value(const PickerRequest& picker) const {
        PickedValue v;
        for (size_t i = 0; i < scripted_answers.size(); ++i)
            if (picker.date ? parse_date(scripted_answers[i], v) : parse_time(scripted_answers[i], v))
                return int(i);
        return -1;
    }
    static int button_index(const DialogRequest& request, const std::string& label) {
        for (size_t i = 0; i < request.buttons.size(); ++i)
            if (request.buttons[i] == label) return int(i);
        return -1;
    }
    // Index into scripted_answers of the first answer that is one of the buttons, or -1.
    int find_answer(const DialogRequest& request) const {
        for (size_t i = 0; i < scripted_answers.size(); ++i)
            if (button_index(request, scripted_answers[i]) >= 0) return int(i);
        return -1;
    }

    Log& log_;
    std::vector<DialogRequest> open_;
    std::vector<PickerRequest> pickers_;
};

}  // namespace eng
