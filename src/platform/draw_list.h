// The plain list of things to draw in one frame, in drawing order, built by
// the World and rendered by a backend (SDL2 on desktop, canvas 2D on the web,
// nothing headless).
#pragma once

#include <string>
#include <vector>

#include "math.h"

namespace eng {

class Object;

struct DrawItem {
    enum Kind { Sprite, Image, RawImage, Text, Particle } kind = Sprite;
    int image = -1;  // resource image id (Sprite, Image, Particle) or texture (RawImage)
    // Maps the unit square centred on the origin (-0.5..0.5) to world units.
    Affine transform{};
    Color color{};  // alpha already multiplied by material alpha
    int sorting_order = 0;
    int clip = -1;                      // index into DrawList::clips, -1 for none
    bool clip_outside = false;          // draw only outside the clip rectangle
    const std::string* text = nullptr;  // Text: points into the scene, valid for the frame
    float font_size = 0;                // Text: world units
    int align = 1;                      // Text: 0 left, 1 centre, 2 right
    bool unwrapped = false;             // Text: fitted to its rect, so never wrapped (the font's
                                        // hinting may widen a small text by a few pixels)
    // The object the item draws (valid for the frame), nullptr for the
    // world's own overlays (the hotspot outlines), which are marked overlay.
    const Object* object = nullptr;
    bool overlay = false;
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<Rect> clips;  // world rectangles of sprite masks
    // The canvas's letter-box in world units, when a canvas scaler has a
    // canvas: nothing is drawn outside it, and the screen there stays black
    // (the bars of a screen of another shape than the canvas).
    bool has_view = false;
    Rect view{};
    Color clear{0, 0, 0, 1};
    void clear_all() {
        items.clear();
        clips.clear();
        has_view = false;
    }
};

}  // namespace eng
