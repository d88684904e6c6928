// Keeps a live picture of the screen: rooms ask for a capture every frame;
// the screenshot package captures it and, when the capture has ended, the
// picture is shown in a raw-image element scaled to the height of its
// container, and that scale is published in Global.ss_scale, which sizes the
// zoom backdrop.
#pragma once

#include "platform/screenshot.h"
#include "platform/script.h"
#include "platform/world.h"
#include "state/interfaces.h"

class Global;

class MyScreenShot : public Screen_Capture {
public:
    ~MyScreenShot() override;

    eng::shots::ScreenshotManager* m_ScreenshotManager = nullptr;  // found on the first frame
    eng::Object* m_Texture = nullptr;                              // raw-image element showing the picture
    eng::Object* m_ImageContainer = nullptr;                       // the area whose height the picture fills
    ::Global* Global = nullptr;

    // Captures still running: each Capture adds one subscription, each end removes one.
    int subscriptions = 0;
    int captures_ended = 0;

    void on_start() override;
    void Capture() override;
    void OnCaptureEndDelegate();
    void OnSaveCallback();
    void OnDiscardCallback() {}

    static void describe(eng::TypeBuilder<MyScreenShot>& t);

private:
    eng::shots::ScreenshotManager* manager();
};
