// The title screen: new game, resume, and the instruction page with a
// one-time warning when a saved game would be lost.
#pragma once

#include "platform/script.h"

class Global;

struct Title_statics {
    // True once the warning was shown or is not needed (no game in progress).
    bool alert_display = false;
};

class Title : public eng::Script {
public:
    ::Global* Global = nullptr;

    void on_start() override;
    void play_fun();
    void resume_fun();
    void inst_fun();
    void alert_cancel_fun();
    void MouseDown();

    Title_statics& statics() const;
    static void describe(eng::TypeBuilder<Title>& t);

private:
    void start_play(bool new_game);
};
