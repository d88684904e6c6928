/*
 * On start, hides this object and the inventory placeholder on an Android build, or shows the
 * placeholder on another; without a Global nothing changes.
 */
#include "ads/Banner_Script.h"

#include "platform/world.h"
#include "state/Global.h"

void Banner_Script::describe(eng::TypeBuilder<Banner_Script>& t) {
    t.method("close_title_banner", &Banner_Script::close_title_banner);
}

void Banner_Script::on_start() {
    // The member has its class's name, so the class needs the leading "::".
    Global = ::Global::of(object());
    eng::Object* canvas = Global ? Global->object() : nullptr;
    eng::Object* placeholder = canvas ? canvas->find("inventory/Android_banner") : nullptr;
    if (Global && Global->android_build()) {
        if (placeholder) placeholder->set_active(false);
        object()->set_active(false);
    } else if (placeholder) {
        placeholder->set_active(true);
    }
}

void Banner_Script::close_title_banner() { object()->set_active(false); }
