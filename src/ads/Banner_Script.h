// Switches the banner placeholder of the inventory bar between the builds:
// the Android build shows the SDK's banner instead, and hides this object.
#pragma once

#include "platform/script.h"

class Global;

class Banner_Script : public eng::Script {
public:
    ::Global* Global = nullptr;
    void on_start() override;
    // Bound to the object's close button.
    void close_title_banner();
    static void describe(eng::TypeBuilder<Banner_Script>& t);
};
