// The readable check of one frame: whether everything a player needs is
// drawn where it can be seen and pressed. It reads the draw list the
// backends draw, and what the game says its objects are (ReadableRoles):
//   (a) a text's box is drawn under a later picture that covers part of it;
//   (b) a part below a frame (a view's panel, a page's card, a carousel's
//       viewport) is drawn past that frame, or one of a strip's cells (a bar
//       window) is drawn cut by its edge;
//   (c) a fixed button or banner overlaps a collider that can be pressed in
//       the open room or view, or a guarded picture (a room's sign, a view's
//       panel);
//   (d) something pressable lies outside the letter-box.
// Overlays (the world's hotspot outlines, and the subtrees the game names)
// are exempt from every rule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "draw_list.h"

namespace eng {

class Object;
class World;

struct ReadableRoles {
    struct Frame {
        const Object* frame = nullptr;    // its sprite, image, mask or rect bounds the frame
        const Object* content = nullptr;  // every part drawn below it lies inside the frame
        std::string what;                 // "panel", "card", "viewport", "bar window"
        // A strip of cells scrolled through a window: each part below lies
        // wholly inside or wholly outside, never cut by the edge.
        bool whole_cells = false;
        // The frame's border, in its own units: what lies on the border
        // stands past the frame (a panel's picture with a rim around it).
        float inset = 0;
    };
    std::vector<Frame> frames;  // (b): every part below content, its own drawing too, but not the frame
    std::vector<const Object*> fixed;      // (c) fixed buttons and banners, with what lies below them
    std::vector<const Object*> pressable;  // (c) the open room or view: its colliders stay clear
    std::vector<const Object*> guarded;    // (c) pictures the fixed ones leave clear
    std::vector<const Object*> layers;     // (a) subtrees that hide what lies behind them on purpose
    std::vector<const Object*> overlays;   // every rule: subtrees meant to sit above everything
};

using ReadableRolesFn = std::function<ReadableRoles(const World&)>;

// How far apart two boxes must reach into each other, in world units, before
// the check counts it (a hair's overlap of two edges is not a fault).
inline constexpr float kReadableSlack = 0.02f;

// The faults of the frame `list` was built from, one line each, naming the
// objects: "(a) text Canvas/.../label \"5\" is under Canvas/.../piece".
std::vector<std::string> readable_faults(const World& world, const DrawList& list,
                                         const ReadableRoles& roles);

// The driver's `expect readable`: builds the current frame's draw list and
// checks it; false with the faults in `error`.
bool expect_readable(World& world, const ReadableRolesFn& roles, std::string& error);

// The box the words of a text take in its rect, as the backends lay them out
// (centred vertically, wrapped at the rect's width), estimated from the
// characters: what rule (a) looks at.
Rect text_ink_box(const DrawItem& item);

// How far `inner` stands out of `outer` at its worst side (0 when inside), and
// which side ("left", "right", "bottom", "top"; "" when inside).
float stands_out(const Rect& inner, const Rect& outer, const char*& side);

}  // namespace eng
