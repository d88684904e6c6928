/*
 * Draws placeholder advertisements with SDL from the state of the simulated ads, and tells whether
 * a point hits the close button. draw() shows either a banner or a full-screen placeholder and
 * sends its wording through text(), which takes its font from font(); both keep what they make for
 * later frames. These caches serve one renderer at a time, and drawing with a different one
 * empties them. Layout is in virtual pixels and scaled to the viewport while drawing.
 */
#include "ads_overlay.h"

#include <cmath>

namespace eng::desktop {

namespace {

constexpr float kCloseSize = 64;    // the close button's side, virtual pixels
constexpr float kCloseMargin = 24;  // from the top-right corner

// Shared by draw() and on_close_button(), so the button reacts where it is painted. On a 1280 ×
// 720 screen it spans x 1192 to 1256 and y 24 to 88.
SDL_FRect close_rect(SDL_FPoint v) {
    return {v.x - kCloseMargin - kCloseSize, kCloseMargin, kCloseSize, kCloseSize};
}

}  // namespace

AdOverlay::~AdOverlay() { release(); }

void AdOverlay::release() {
    for (auto& t : texts_)
        if (t.second) SDL_DestroyTexture(t.second);
    // Emptying the maps lets release() run again, as it does from the destructor, without freeing
    // anything twice.
    texts_.clear();
    for (auto& f : fonts_)
        if (f.second) TTF_CloseFont(f.second);
    fonts_.clear();
}

bool AdOverlay::on_close_button(SDL_FPoint p, SDL_FPoint v) {
    // Tests geometry only, edges included; whether a full-screen placeholder is up is for the
    // caller to check.
    SDL_FRect r = close_rect(v);
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

TTF_Font* AdOverlay::font(int size) {
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = font_path_.empty() || !TTF_WasInit() ? nullptr : TTF_OpenFont(font_path_.c_str(), size);
    // A null is stored too, so a font that cannot be opened is tried once per size, not every
    // frame, until release().
    fonts_[size] = f;
    return f;
}

void AdOverlay::text(SDL_Renderer* renderer, const std::string& s, int size, SDL_Color color,
                     SDL_FPoint centre) {
    if (size <= 0) return;
    std::string key = std::to_string(size) + "/" + std::to_string(color.r) + "/" + s;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        SDL_Texture* t = nullptr;
        if (TTF_Font* f = font(size))
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, s.c_str(), color)) {
                t = SDL_CreateTextureFromSurface(renderer, surface);
                SDL_FreeSurface(surface);
            }
        it = texts_.emplace(key, t).first;
    }
    if (!it->second) return;
    int w = 0, h = 0;
    SDL_QueryTexture(it->second, nullptr, nullptr, &w, &h);
    SDL_FRect r{centre.x - float(w) / 2, centre.y - float(h) / 2, float(w), float(h)};
    SDL_RenderCopyF(renderer, it->second, nullptr, &r);
}

namespace {
// Takes the first kind that is showing, in the order listed; the handle stays empty when none is.
ads::AdHandle full_screen(const ads::SimulatedAds& ads) {
    ads::AdHandle full;
    for (ads::Kind k :
         {ads::Kind::AppOpen, ads::Kind::Interstitial, ads::Kind::Rewarded, ads::Kind::RewardedInterstitial})
        if (!full) full = ads.showing(k);
    return full;
}
}  // namespace

bool AdOverlay::shows_anything(const ads::SimulatedAds& ads) {
    return ads.showing(ads::Kind::Banner) || full_screen(ads);
}

void AdOverlay::draw(SDL_Renderer* renderer, const SDL_Rect& viewport, SDL_FPoint v,
                     const ads::SimulatedAds& ads, double reward_in) {
    if (renderer != renderer_) {
        release();  // textures belong to one renderer
        renderer_ = renderer;
    }
    ads::AdHandle banner = ads.showing(ads::Kind::Banner);
    ads::AdHandle full = full_screen(ads);
    if (!banner && !full) return;

    // Pixels per virtual pixel: a viewport 1920 wide for a 1280 screen gives 1.5. A zero width
    // falls back to 1 rather than dividing by it.
    float scale = v.x > 0 ? float(viewport.w) / v.x : 1;
    // Drawn in the viewport at its pixel scale; text sizes follow it.
    SDL_RenderSetViewport(renderer, &viewport);
    // Set after the viewport, because SDL reads a viewport rectangle in the scale in force at that
    // moment.
    SDL_RenderSetScale(renderer, scale, scale);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    auto fill = [&](SDL_FRect r, Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha) {
        SDL_SetRenderDrawColor(renderer, red, green, blue, alpha);
        SDL_RenderFillRectF(renderer, &r);
    };
    auto outline = [&](SDL_FRect r) {
        SDL_SetRenderDrawColor(renderer, 255, 214, 64, 255);
        SDL_RenderDrawRectF(renderer, &r);
    };
    // Text is rasterised at the pixel size it is shown with, then drawn unscaled.
    auto label = [&](const std::string& s, float size, SDL_Color c, SDL_FPoint at) {
        // At scale 1 the position has to be multiplied by hand. With a scale of 1.5, size 16
        // becomes a 24-pixel font, so the glyphs are not stretched.
        SDL_RenderSetScale(renderer, 1, 1);
        text(renderer, s, int(std::lround(size * scale)), c, {at.x * scale, at.y * scale});
        SDL_RenderSetScale(renderer, scale, scale);
    };
    const SDL_Color white{255, 255, 255, 255}, yellow{255, 214, 64, 255};

    if (banner && !full) {
        float w = float(banner->size.width), h = float(banner->size.height);
        // Centred across; any position other than Top means the bottom edge. A 320 × 50 banner on
        // 1280 × 720 starts at x 480 and y 0 or 670.
        SDL_FRect r{(v.x - w) / 2, banner->position == ads::AdPosition::Top ? 0 : v.y - h, w, h};
        fill(r, 40, 40, 48, 235);
        outline(r);
        label("PLACEHOLDER BANNER AD", 16, yellow, {r.x + w / 2, r.y + h / 2 - 9});
        label("no real advertisement", 12, white, {r.x + w / 2, r.y + h / 2 + 11});
    }
    if (full) {
        // Opaque, as a full-screen advertisement covers the game (and an
        // opaque fill is a plain copy for the software renderer).
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        fill({0, 0, v.x, v.y}, 24, 24, 30, 255);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_FRect frame{v.x * 0.1f, v.y * 0.15f, v.x * 0.8f, v.y * 0.7f};
        outline(frame);
        label("PLACEHOLDER ADVERTISEMENT", 56, yellow, {v.x / 2, v.y * 0.35f});
        label(std::string(ads::kind_name(full->kind)) + " - " + full->unit_id, 24, white,
              {v.x / 2, v.y * 0.47f});
        label("This build has no ads SDK: nothing real is shown here.", 24, white, {v.x / 2, v.y * 0.55f});
        if (full->kind == ads::Kind::Rewarded || full->kind == ads::Kind::RewardedInterstitial)
            label(reward_in > 0    ? "Reward in " + std::to_string(int(std::ceil(reward_in))) + " s"
                  : reward_in == 0 ? std::string("Reward when the script grants it")
                                   : std::string("Reward earned"),
                  28, yellow, {v.x / 2, v.y * 0.66f});
        label("Close with the X or the escape key", 20, white, {v.x / 2, v.y * 0.76f});
        SDL_FRect c = close_rect(v);
        fill(c, 200, 60, 60, 255);
        outline(c);
        label("X", 40, white, {c.x + c.w / 2, c.y + c.h / 2});
    }
    // Puts back scale 1 and the whole target for whoever draws next; the draw colour and blend
    // mode stay as last set here.
    SDL_RenderSetScale(renderer, 1, 1);
    SDL_RenderSetViewport(renderer, nullptr);
}

}  // namespace eng::desktop
