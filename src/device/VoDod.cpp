// The push-notification start-up.
#include "device/device_scripts.h"
#include "platform/push.h"

void VoDod::describe(eng::TypeBuilder<VoDod>& t) { t.field("appId", &VoDod::appId); }

void VoDod::on_start() {
    eng::push::PushSdk* push = world().services().push;
    if (!push) {
        world().log().warning("VoDod: this platform has no push SDK; push notifications stay off");
        return;
    }
    // Both levels are set before initialize so that they already apply while it runs. Log lines
    // and alerts have separate thresholds, Info and Fatal.
    push->set_log_level(eng::push::LogLevel::Info);
    push->set_alert_level(eng::push::LogLevel::Fatal);
    world().log().info("Initializing with appId <b>" + appId + "</b>");
    push->initialize(appId);
}
