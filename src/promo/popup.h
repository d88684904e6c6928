// The more-games popup: Android_Game_Popup fills its five pages from the
// popup feed, and swipe runs the carousel of pages.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "state/feeds.h"
#include "state/interfaces.h"

class Global;

// What the popup keeps for the run (static in the scripts' terms).
struct Popup_statics {
    feeds::Table popup_jdata_arr = feeds::Table(11);
    int sheet_num = -1;
    std::string sheet_name = "TVR";
    std::string text;  // the spreadsheet response, kept for the sheet routine
};

class Android_Game_Popup : public eng::Script {
public:
    eng::Object* Game_Container = nullptr;
    IconSprite Icon;
    std::vector<std::string> account_arr = feeds::kAccounts;
    ::Global* Global = nullptr;

    void on_start() override;
    // The more-games feed: 1 the spreadsheet, 2 the portal's list, 3 the
    // maker's list, 4 the maker's list again, 5 the sheet's custom address.
    eng::Routine GetGames(int val);
    eng::Routine GoogleSheetGamesIcones();
    eng::Routine GetGamesIcones();
    void popup_close_fun();
    void ItemClicked(eng::Object* click_mc);
    static void describe(eng::TypeBuilder<Android_Game_Popup>& t);

private:
    void show_page(int page, const IconSprite& sprite, int pro, bool store_game);
};

class swipe : public Popup_Carousel {
public:
    std::vector<eng::Color> colors = {{1, 1, 1, 0.5f}, {1, 1, 1, 1}};
    eng::Object* scrollbar = nullptr;
    eng::Object* imageContent = nullptr;
    eng::Object* starting_Button = nullptr;
    // Where the carousel can be dragged, and the distance between pages in
    // the content's units (the content moves with the scrollbar's value).
    eng::Object* viewport = nullptr;
    float page_spacing = 4;

    float scroll_pos = 0;
    std::vector<float> pos;
    bool runIt = false;
    float time = 0;
    eng::Object* takeTheBtn = nullptr;
    std::string prev_text, current_text;
    float init_pos = 0;
    bool clicked = false;
    int current_level = 2;
    int btnNumber = 2;
    ::Global* Global = nullptr;

    void on_start() override;
    void on_update() override;
    void pos_set() override;
    void WhichBtnClicked(eng::Object* btn);
    // How far the carousel moved under the pointer since it went down (0 when
    // it did not go down on the carousel): a press that dragged is no click.
    float drag_moved() const;
    static void describe(eng::TypeBuilder<swipe>& t);

private:
    float value() const;
    void set_value(float v);
    void select(int page);
    eng::Object* popup_ = nullptr;
    float base_x_ = 0;
    bool dragging_ = false;
    float press_x_ = 0, press_value_ = 0;
    float last_drag_ = 0;
    bool picked_ = false;  // a dot chose a page since the last frame
};
