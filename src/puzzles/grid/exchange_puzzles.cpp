// The fixed-table exchange puzzles: backup_Swap_Puzzle1, Swap_Puzzle_No_crop
// and Count_Equal_Swap share one press handler and one move.
#include <cstdio>

#include "puzzles/grid/grid_describe.h"
#include "puzzles/grid/grid_scripts.h"
#include "state/Global.h"
#include "state/Property.h"

// ---- the shared press handler ----------------------------------------------------------------

void Exchange_Puzzle::press(eng::Object*) { click_fun(); }

// The first press on a piece selects it and the second tries the exchange, both inside
// exchange_press. What comes before that sorts out the targets that are not pieces.
void Exchange_Puzzle::click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    // With no piece selected the player is told to pick one; with view_hint off the press does
    // nothing at all.
    if (target->name == "view") {
        if (mclip1 && traits().view_hint)
            hint_spin(grid::neighbours(rules, val(number_of(mclip1))), 0.2f, 0.5f);
        else if (!mclip1 && traits().view_hint)
            view_needs_selection();
        return;
    }
    const int pressed = number_of(target);
    if (pressed == 0) return;
    exchange_press(target, pressed);
}

// Carries out the exchange that exchange_press began, once the pieces have arrived. Without a full
// pair, or after a skip, it leaves the arrangement alone. Clearing both clips makes the next press
// a first pick again.
void Exchange_Puzzle::settle_pair() {
    if (skip_val || !mclip1 || !mclip2) return;
    settle_move();
    lower(mclip1);
    lower(mclip2);
    mclip1 = mclip2 = nullptr;
}

void Exchange_Puzzle::check_fun() {
    // Must come first: until the pair is settled, arrangement() still holds the cells from before
    // the exchange and the check would judge the old layout.
    settle_pair();
    const grid::Arrangement now = arrangement();
    log_counts("", grid::matching(rules, now));
    finish(grid::solved(rules, now));
}

// ---- backup_Swap_Puzzle1 -------------------------------------------------------------------------

void backup_Swap_Puzzle1::describe(eng::TypeBuilder<backup_Swap_Puzzle1>& t) {
    describe_frame(t);
    // exchange_press schedules the check as "check_fun", so each puzzle of this kind registers its
    // own under that text.
    t.method("check_fun", &backup_Swap_Puzzle1::check_fun);
}

const FrameTraits& backup_Swap_Puzzle1::traits() const {
    static const FrameTraits t{"backup_Swap_Puzzle1"};
    return t;
}

bool backup_Swap_Puzzle1::set_up() {
    rules = grid::backup_swap_puzzle1();
    if (!find_pieces(rules.pieces)) return false;
    for (int i = 1; i <= rules.pieces; ++i) {
        ensure_property(piece(i));
        piece(i)->add_collider();
    }
    // Follows the loop because val is written only into pieces that have a Property by now.
    set_arrangement(start_arrangement());
    return true;
}

// ---- Swap_Puzzle_No_crop ---------------------------------------------------------------------------

void Swap_Puzzle_No_crop::describe(eng::TypeBuilder<Swap_Puzzle_No_crop>& t) {
    describe_frame(t);
    t.field("swap_image", &Swap_Puzzle_No_crop::swap_image);
    t.method("check_fun", &Swap_Puzzle_No_crop::check_fun);
    t.method("pos_fun", &Swap_Puzzle_No_crop::pos_fun);
}

const FrameTraits& Swap_Puzzle_No_crop::traits() const {
    static const FrameTraits t{"Swap_Puzzle_No_crop", false, true, false};
    return t;
}

bool Swap_Puzzle_No_crop::set_up() {
    rules = grid::swap_puzzle_no_crop();
    // change_arr places the pieces in pos_fun while rules.start sets their values. Both must
    // describe one layout, or a piece would be drawn on a cell other than the one its val names.
    change_arr = grid::no_crop_start();
    if (!find_pieces(rules.pieces)) return false;
    for (int i = 1; i <= rules.pieces; ++i) {
        eng::Object* o = piece(i);
        Property& p = ensure_property(o);
        o->add_collider();
        if (eng::Object* bg = o->find("bg")) {
            if (!bg->sprite) bg->sprite = std::make_unique<eng::Sprite>();
            // With swap_image empty the sprite keeps the picture it has.
            if (!swap_image.empty()) {
                bg->sprite->image = swap_image;
                bg->sprite->image_id = -1;
            }
        } else {
            log().warning("Swap_Puzzle_No_crop " + where() + ": piece \"b" + std::to_string(i) +
                          "\" has no child \"bg\" to show the picture");
        }
        // Remembers the mask's own front order, the base from which raise and lower work.
        if (o->mask) p.pos = o->mask->front_order;
    }
    // Piece i starts on cell change_arr[i - 1].
    set_arrangement(start_arrangement());
    // Runs later because the homes are not recorded yet at this point.
    invoke("pos_fun", 0.01f);
    return true;
}

// By now every piece has recorded its home: put each on its start cell.
void Swap_Puzzle_No_crop::pos_fun() {
    for (int i = 1; i <= piece_count(); ++i) {
        const eng::Vec3 h = home(i);
        char at[96];
        std::snprintf(at, sizeof at, "(%.1f, %.1f, %.1f)", static_cast<double>(h.x), static_cast<double>(h.y),
                      static_cast<double>(h.z));
        log().info(std::to_string(i) + "..." + at);
        // home reads the recorded position, not the live one, so pieces already moved do not
        // disturb the later ones. If change_arr[0] is 4, piece 1 goes to the home of piece 4.
        piece(i)->local_position = home(change_arr[static_cast<size_t>(i - 1)]);
    }
}

// The mask and the picture under it change order together. For a recorded front order of 10, raise
// gives front 110, back 109 and bg 110, and lower returns them to 10, 9 and 10.
void Swap_Puzzle_No_crop::set_mask(eng::Object* o, int front) {
    if (!o) return;
    if (o->mask) {
        o->mask->front_order = front;
        o->mask->back_order = front - 1;
    }
    if (eng::Object* bg = o->find("bg"))
        if (bg->sprite) bg->sprite->sorting_order = front;
}

// The second piece is ignored: the order comes from this piece's own record, so raising it twice
// does not lift it further.
void Swap_Puzzle_No_crop::raise(eng::Object* o, eng::Object*) {
    if (Property* p = prop(o)) set_mask(o, p->pos + 100);
}

void Swap_Puzzle_No_crop::lower(eng::Object* o) {
    if (Property* p = prop(o)) set_mask(o, p->pos);
}

// The arrangement stays when the view closes; only the selection goes. An
// exchange cut short by the close is undone, so each piece stands on the
// cell its value names.
void Swap_Puzzle_No_crop::reset() {
    cancel_pending();
    stop_tweens();
    // cancel_pending leaves pos_fun scheduled. While it is still waiting, homes may not be
    // recorded, and it will place the pieces itself.
    if (is_invoking("pos_fun")) return;
    for (int i = 1; i <= piece_count(); ++i) {
        eng::Object* o = piece(i);
        // cancel_pending dropped the unfinished result, so val still names the cells from before
        // the exchange.
        o->local_position = home(val(i));
        o->local_scale = recorded_scale(o);
        if (Property* p = prop(o)) o->local_rotation = p->rotation;
    }
    lower(mclip1);
    lower(mclip2);
    mclip1 = mclip2 = nullptr;
    move = true;
}

// ---- Count_Equal_Swap ----------------------------------------------------------------------------

void Count_Equal_Swap::describe(eng::TypeBuilder<Count_Equal_Swap>& t) {
    describe_frame(t);
    t.method("check_fun", &Count_Equal_Swap::check_fun);
}

const FrameTraits& Count_Equal_Swap::traits() const {
    static const FrameTraits t{"Count_Equal_Swap"};
    return t;
}

bool Count_Equal_Swap::set_up() {
    rules = grid::count_equal_swap();
    if (!find_pieces(rules.pieces)) return false;
    for (int i = 1; i <= rules.pieces; ++i) {
        Property& p = ensure_property(piece(i));
        piece(i)->add_collider();
        p.pro = i;
        // Piece i gets the same number in the rules and in its Property, so grid::solved and the
        // log below speak of the same thing.
        rules.check.shows[static_cast<size_t>(i)] = p.pro;
    }
    set_arrangement(start_arrangement());
    return true;
}

void Count_Equal_Swap::check_fun() {
    settle_pair();
    // cnt_arr is indexed by cell and holds the pro of the piece standing there: piece 3 on cell 5
    // puts 3 into cnt_arr[5]. It has room for cells 0 to 9; other values are passed over, and the
    // log prints 0 for them. The array is only logged here, while grid::solved gives the verdict.
    cnt_arr.assign(10, 0);
    for (int i = 1; i <= piece_count(); ++i) {
        const int v = val(i);
        if (v >= 0 && v < 10) cnt_arr[static_cast<size_t>(v)] = prop(piece(i))->pro;
    }
    for (int q = 1; q <= piece_count(); ++q)
        log().info(std::to_string(q) + "......" + std::to_string(val(q)) + "....cnt..arr...." +
                   std::to_string(q < 10 ? cnt_arr[static_cast<size_t>(q)] : 0));
    finish(grid::solved(rules, arrangement()));
}

// ---- the puzzle kinds ------------------------------------------------------------------

const puzzles::Kind backup_Swap_Puzzle1::puzzle_kind{
    .name = "backup_Swap_Puzzle1",
    .grid = true,
    .puzzle = puzzles::own_object<backup_Swap_Puzzle1>,
    .read = grid::read_fixed<grid::backup_swap_puzzle1>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
// The table named for .read is the one set_up loads into rules, so a different table has to be
// named in both places.
const puzzles::Kind Swap_Puzzle_No_crop::puzzle_kind{
    .name = "Swap_Puzzle_No_crop",
    .grid = true,
    .puzzle = puzzles::own_object<Swap_Puzzle_No_crop>,
    .read = grid::read_fixed<grid::swap_puzzle_no_crop>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
const puzzles::Kind Count_Equal_Swap::puzzle_kind{
    .name = "Count_Equal_Swap",
    .grid = true,
    .puzzle = puzzles::own_object<Count_Equal_Swap>,
    .read = grid::read_fixed<grid::count_equal_swap>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
