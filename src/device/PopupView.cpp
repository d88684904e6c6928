// The native-dialog test panel.
#include <utility>

#include "device/device_scripts.h"

// The helpers DebugLog, ask and neutral_dialog are not registered, so they are called from C++
// only and can be renamed without touching a string.
void PopupView::describe(eng::TypeBuilder<PopupView>& t) {
    t.field("txtLog", &PopupView::txtLog);
    t.method("OnDialogInfo", &PopupView::OnDialogInfo);
    t.method("OnDialogConfirm", &PopupView::OnDialogConfirm);
    t.method("OnDialogConfirm1", &PopupView::OnDialogConfirm1);
    t.method("OnDialogNeutral", &PopupView::OnDialogNeutral);
    t.method("OnDialogNeutral1", &PopupView::OnDialogNeutral1);
    t.method("OnDatePicker", &PopupView::OnDatePicker);
    t.method("OnTimePicker", &PopupView::OnTimePicker);
    t.method("open_panel", &PopupView::open_panel);
    t.method("close_panel", &PopupView::close_panel);
}

void PopupView::DebugLog(const std::string& log) {
    // Each message replaces the one before it on the panel. Without a text element the message
    // still reaches the log.
    if (txtLog && txtLog->text) txtLog->text->text = log;
    world().log().info(log);
}

// Takes the request by value because it is moved on to the dialog service. The title is read for
// the warning before any move.
void PopupView::ask(eng::DialogRequest request) {
    eng::Dialogs* dialogs = world().services().dialogs;
    // Without a dialog service the request is dropped here, so none of its button callbacks runs.
    if (!dialogs) {
        world().log().warning("PopupView: this platform has no dialogs to open \"" + request.title + "\"");
        return;
    }
    dialogs->show(std::move(request));
}

void PopupView::OnDialogInfo() {
    // The callback captures this and runs when the button is pressed, so the script must still
    // exist by then.
    ask(eng::one_button_dialog("Info popup", "Welcome To Native Popup", "Ok",
                               [this] { DebugLog("OK Button pressed"); }));
}

void PopupView::OnDialogConfirm() {
    ask(eng::two_button_dialog(
        "Confirm popup", "Do you wants about app?", "Yes", "No", [this] { DebugLog("Yes Button pressed"); },
        [this] { DebugLog("No Button pressed"); }));
}

// Differs from OnDialogConfirm only in the label "No1"; the log line for that button still says
// "No".
void PopupView::OnDialogConfirm1() {
    ask(eng::two_button_dialog(
        "Confirm popup", "Do you wants about app?", "Yes", "No1", [this] { DebugLog("Yes Button pressed"); },
        [this] { DebugLog("No Button pressed"); }));
}

// The middle button is logged as "Later" whatever neutral_label is, so both callers leave the same
// line in the log.
void PopupView::neutral_dialog(const std::string& neutral_label) {
    ask(eng::three_button_dialog(
        "Like this game?", "Please rate to support future updates!", "Rate app", neutral_label, "No, thanks",
        [this] { DebugLog("Rate Button pressed"); }, [this] { DebugLog("Later Button pressed"); },
        [this] { DebugLog("No Button pressed"); }));
}

void PopupView::OnDialogNeutral() { neutral_dialog("later"); }
void PopupView::OnDialogNeutral1() { neutral_dialog(""); }

void PopupView::OnDatePicker() {
    // Pickers go through show_picker with their own request type, so they cannot use ask and
    // repeat its null check.
    eng::Dialogs* dialogs = world().services().dialogs;
    if (!dialogs) {
        world().log().warning("PopupView: this platform has no date picker");
        return;
    }
    eng::PickerRequest r;
    // The date flag here and the argument of text() must agree: true for a date, false for a time,
    // as in OnTimePicker.
    r.date = true;
    r.initial.year = 1992;
    r.initial.month = 5;
    r.initial.day = 10;
    r.on_change = [this](const eng::PickedValue& v) { DebugLog(v.text(true)); };
    // Changing and closing log in the same way, so the final value can appear twice.
    r.on_close = [this](const eng::PickedValue& v) { DebugLog(v.text(true)); };
    dialogs->show_picker(std::move(r));
}

void PopupView::OnTimePicker() {
    eng::Dialogs* dialogs = world().services().dialogs;
    if (!dialogs) {
        world().log().warning("PopupView: this platform has no time picker");
        return;
    }
    // No initial value is set, so the picker starts from the defaults of PickerRequest.
    eng::PickerRequest r;
    r.date = false;
    r.on_change = [this](const eng::PickedValue& v) { DebugLog(v.text(false)); };
    r.on_close = [this](const eng::PickedValue& v) { DebugLog(v.text(false)); };
    dialogs->show_picker(std::move(r));
}

// Both methods switch the script's own object, not a child, so the panel and its script go on and
// off together.
void PopupView::open_panel() { object()->set_active(true); }
void PopupView::close_panel() { object()->set_active(false); }
