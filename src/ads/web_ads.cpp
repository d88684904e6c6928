// The web build's portal advertisements and the skip alert: methods of
// Global that choose which function of the hosting page shows an
// advertisement, by the domain of the hosting site and the ad-network list.
#include <algorithm>

#include "platform/world.h"
#include "state/Global.h"

void Global::call_page_function(const std::string& name) {
    auto& call = world().services().call_page_function;
    if (call && call(name)) return;
    // No page, or a page without the function: say so once per function
    // rather than pretend the call was made.
    if (std::find(page_functions_warned_.begin(), page_functions_warned_.end(), name) !=
        page_functions_warned_.end())
        return;
    page_functions_warned_.push_back(name);
    world().log().warning(
        "page function " + name +
        (call ? ": the hosting page has no such function" : ": this build has no hosting page to call"));
}

void Global::zelmo_call(const std::string& domain) {
    world().log().info("domain_name" + domain);
    website_name = domain;
}

void Global::check_website(int val) { start_routine(check_website_routine(val)); }

eng::Routine Global::check_website_routine(int val) {
    // The ad-network list: the portal's copy (val 0), else the maker's (val 1).
    eng::World& w = world();
    std::string url = feeds::address(w, val == 0 ? feeds::Feed::AdPortal : feeds::Feed::AdMaker);
    auto req = feeds::fetch(w, url);
    co_await feeds::until_done(req);
    if (!req->ok) {
        w.log().info("not_load_json");
        if (val == 0) check_website(1);
        ad_json = false;
        co_return;
    }
    std::string problem;
    std::vector<WebNames> names = JsonHelper::GetArray<WebNames>(req->body, &problem);
    if (!problem.empty() || names.empty()) {
        // Not a list: as good as no list; every advertisement takes the portal's own.
        w.log().warning("ad-network list: " + req->hidden_url + ": " +
                        (problem.empty() ? std::string("the list is empty") : problem));
        ad_json = false;
        co_return;
    }
    ad_json = true;
    web_names = std::move(names);
    w.log().info("json_loaded");
    const WebNames& n = web_names[0];
    auto has = [&](const std::string& list) { return list.find(website_name) != std::string::npos; };
    if (has(n.gd_websites))
        w.log().info("apply_run_gd_ad");
    else if (has(n.cpm_websites))
        w.log().info("apply_run_cpm");
    else if (has(n.a4g_websites))
        w.log().info("apply_run_a4g_ad");
    else if (has(n.adinplay_websites))
        w.log().info("apply_run_adinplay_ad");
}

namespace {

bool lists(const std::string& list, const std::string& site) { return list.find(site) != std::string::npos; }

}  // namespace

void Global::play_web_ad() {
    if (!web_build()) return;
    eng::Log& log = world().log();
    log.info("web_name..." + website_name);
    if (!ad_json || web_names.empty()) {
        log.info("json_fail_run_gd_ad");
        invoke("gd_ads_calling", 10);
        return;
    }
    const WebNames& w = web_names[0];
    if (lists(w.gd_websites, website_name)) {
        log.info("run_gd_ad");
        invoke("gd_ads_calling", 10);
    } else if (lists(w.cpm_websites, website_name)) {
        log.info("run_cpm");
        call_page_function("cpm_ad_fun");
    } else if (lists(w.a4g_websites, website_name)) {
        log.info("run_a4g_ad");
        call_page_function("a4g_ad_fun");
    } else if (lists(w.adinplay_websites, website_name)) {
        log.info("run_adinplay_ad");
        call_page_function("adinplay_ad_fun");
    } else if (lists(w.others_ad, "gd_websites")) {
        log.info("other_gd_ad");
        // One repeating schedule a run: each Play, Resume or Walkthrough
        // would otherwise add another, and the portal's advertisement would
        // come that many times every 300 s.
        if (!gd_schedule_running_) invoke_repeating("gd_ads_calling", 20, 300);
        gd_schedule_running_ = true;
    } else if (lists(w.others_ad, "cpm_websites")) {
        log.info("other_run_cpm");
        call_page_function("cpm_ad_fun");
    } else if (lists(w.others_ad, "a4g_websites")) {
        log.info("other_run_a4g_ad");
        call_page_function("a4g_ad_fun");
    } else if (lists(w.others_ad, "adinplay_websites")) {
        log.info("other_run_adinplay_ad");
        call_page_function("adinplay_ad_fun");
    } else {
        log.info("other_run_error_a4g_ad");
        call_page_function("a4g_ad_fun");
    }
}

void Global::gd_ads_calling() {
    world().log().info("gd...playing");
    call_page_function("gd_ad_fun");
}

void Global::skip_adfun() {
    if (web_build()) gd_ads_calling();
}

void Global::skip_ad_alert_show() {
    if (android_build() || ad_alert_val) return;
    eng::Object* alert = (Canvas ? Canvas : object())->find("inventory/ad_alert");
    if (!alert || !alert->active_in_hierarchy()) return;
    ad_alert_val = true;
    alert->local_position = {0, 4.1f, 0};
    world().log().info("ad_alert......................");
    auto& tw = world().tweens();
    tw.kill_target(alert);
    tw.move(alert, {0, 3.13f, 0}, 1);
    tw.move(alert, {0, 5, 0}, 1).delay(5);
    invoke("ad_alert_hide", 10);
}

void Global::ad_alert_hide() {
    if (eng::Object* alert = (Canvas ? Canvas : object())->find("inventory/ad_alert"))
        alert->set_active(false);
}
