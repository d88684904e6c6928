// Device services: the push start-up (VoDod) and the native-dialog test
// panel (PopupView).
#pragma once

#include <string>

#include "platform/script.h"
#include "platform/world.h"

// Starts the push-notification SDK on its first frame.
class VoDod : public eng::Script {
public:
    // The push service's application id (36 characters, 8-4-4-4-12 hexadecimal).
    std::string appId = "3f6b2c1e-8d4a-4b7e-9a52-c0e1d7f4a968";
    void on_start() override;
    static void describe(eng::TypeBuilder<VoDod>& t);
};

// A test panel with one button per kind of native dialog; each answer is
// written to the panel's text and to the log.
class PopupView : public eng::Script {
public:
    eng::Object* txtLog = nullptr;  // text element showing the last message

    void DebugLog(const std::string& log);
    void OnDialogInfo();
    void OnDialogConfirm();
    void OnDialogConfirm1();
    void OnDialogNeutral();
    void OnDialogNeutral1();
    void OnDatePicker();
    void OnTimePicker();
    // The panel's own open and close buttons.
    void open_panel();
    void close_panel();
    static void describe(eng::TypeBuilder<PopupView>& t);

private:
    void ask(eng::DialogRequest request);
    void neutral_dialog(const std::string& neutral_label);
};
