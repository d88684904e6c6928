// The placeholder advertisements a person sees in a window of the Android
// build: a 320 × 50 banner at the top of the screen and a full-screen
// advertisement with a close button, each plainly marked as a placeholder.
// Drawn by the desktop backend over the game, in the virtual screen's pixels.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

#include "platform/ads.h"

namespace eng::desktop {

class AdOverlay {
public:
    AdOverlay() = default;
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // `font_path` may be empty: the placeholders are then drawn without text.
    void set_font(const std::string& font_path) { font_path_ = font_path; }
    // Draws what the SDK has on screen into `viewport` (the letter-boxed
    // virtual screen of `virtual_size` pixels). `reward_in` is the seconds
    // left before a rewarded placeholder grants its reward (0: when a script
    // grants it; < 0: granted).
    void draw(SDL_Renderer* renderer, const SDL_Rect& viewport, SDL_FPoint virtual_size,
              const ads::SimulatedAds& ads, double reward_in);
    // Whether draw() would draw anything: a banner or a full-screen placeholder is up.
    static bool shows_anything(const ads::SimulatedAds& ads);
    // Whether a point of the virtual screen is on the full-screen placeholder's close button.
    static bool on_close_button(SDL_FPoint virtual_point, SDL_FPoint virtual_size);
    // Frees the fonts and textures; before the renderer and SDL_ttf go.
    void release();

private:
    void text(SDL_Renderer* renderer, const std::string& s, int size, SDL_Color color, SDL_FPoint centre);
    TTF_Font* font(int size);

    std::string font_path_;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::string, SDL_Texture*> texts_;  // by size and text
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace eng::desktop
