// The solved looks that follow the flags and the answers to presses that
// change nothing (scene_scripts.h).
#include <string>

#include "platform/text.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::show;

namespace {

// Every token of `list` holds: the kinds of a condition list, and "hit" + n
// for a use made (hit_arr). An empty list never holds: the look waits for
// something to be done.
bool all_hold(const Global& g, const std::string& list) {
    std::vector<std::string> parts = eng::split(list, ',');
    if (parts.empty()) return false;
    for (const std::string& tok : parts) {
        size_t digits = tok.find_first_of("0123456789");
        if (digits == std::string::npos) return false;
        int n = 0;
        for (size_t i = digits; i < tok.size() && tok[i] >= '0' && tok[i] <= '9' && n < 100000; ++i)
            n = n * 10 + (tok[i] - '0');
        const std::string kind = tok.substr(0, digits);
        const bool ok = kind.find("hit") != std::string::npos    ? flag(g.hit_arr, n)
                        : kind.find("obj") != std::string::npos  ? flag(g.obj_arr, n)
                        : kind.find("seen") != std::string::npos ? flag(g.seen_arr, n)
                        : kind.find("code") != std::string::npos ? flag(g.code_arr, n)
                        : kind.find("door") != std::string::npos ? flag(g.door_arr, n)
                                                                 : false;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void Flag_Look::describe(eng::TypeBuilder<Flag_Look>& t) {
    t.field("conditions", &Flag_Look::conditions);
    t.field("show_arr", &Flag_Look::show_arr);
    t.field("hide_arr", &Flag_Look::hide_arr);
}

void Flag_Look::on_enable() {
    Global = ::Global::of(object());
    apply();
}

void Flag_Look::on_update() { apply(); }

void Flag_Look::apply() {
    if (!Global) return;
    const bool done = all_hold(*Global, conditions);
    for (eng::Object* o : show_arr)
        if (o && o->active_self() != done) show(o, done);
    if (done)
        for (eng::Object* o : hide_arr)
            if (o && o->active_self()) show(o, false);
}

void Press_Line::describe(eng::TypeBuilder<Press_Line>& t) {
    t.field("line", &Press_Line::line);
    t.field("sound", &Press_Line::sound);
    t.field("shake", &Press_Line::shake);
}

void Press_Line::on_release() {
    if (!Global) Global = ::Global::of(object());
    if (!Global || Global->menu_open) return;
    // A button something has been given to do (by the scene or by a script
    // since, such as an icon whose game arrived) answers for itself.
    if (const eng::Button* b = object()->button.get(); b && (!b->on_click.empty() || !b->callbacks.empty()))
        return;
    if (!line.empty()) Global->say(line);
    if (!sound.empty()) Global->Play_Sound(sound);
    if (shake) Global->shake_effect();
}
