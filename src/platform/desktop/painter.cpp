// Renders the World's draw list with an SDL renderer.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop.h"

#include "platform/memory.h"

namespace eng::desktop {

namespace {

// SVG rasters come in size steps of 2^(1/4) (19 %): a raster is at most that
// much larger than where it is drawn, so it stays sharp, and a sprite that
// grows or shrinks a little keeps its raster.
constexpr int kStepsPerDoubling = 4;
// Re-rasterising for a new size may take this long per frame; beyond it the
// nearest raster is drawn scaled until a later frame has time.
constexpr double kRasterBudgetMs = 4.0;
// Rasters of another size and text textures that were not drawn for this many frames are freed.
constexpr uint64_t kUnusedFrames = 120;
// Making textures of the worker's rasters may take this long per frame (at
// least one is made each frame).
constexpr double kUploadBudgetMs = 2.0;
// What a rasterisation is expected to cost before an image has shown its own
// speed: about what the bundled art takes.
constexpr double kGuessMsPerMpixel = 25.0;

// Rasters of up to this many pixels are made in the frame that needs them
// while its raster budget lasts, whatever their estimate says.
constexpr double kSmallRasterPixels = 256.0 * 256.0;
// Freed pixels are handed back to the system once this many bytes were freed.
constexpr size_t kGiveBackBytes = size_t(16) << 20;

size_t bytes_of(int w, int h) { return size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4; }

// An SVG file's bytes drawn at w x h pixels; nullptr when they cannot be.
SDL_Surface* svg_surface(const std::vector<unsigned char>& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surface;
}
// Text larger than this is drawn scaled from this size.
constexpr int kMaxFontPixels = 400;

const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

Uint8 channel(float v) { return Uint8(!(v > 0) ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); }

// Whatever a scene or a tween computes, SDL is only handed finite
// rectangles of a size a screen can show: beyond kMaxDrawPixels across (a
// thousand screens) or off by more than that, an item is not drawn, and a
// text size that is not finite is not drawn either. SDL's own arithmetic
// overflows or divides by zero on the rest.
constexpr float kMaxDrawPixels = float(1 << 22);

bool drawable(SDL_FPoint center, float width, float height, double angle) {
    const auto within = [](float v) { return std::fabs(v) <= kMaxDrawPixels; };  // false for NaN
    return within(center.x) && within(center.y) && within(width) && within(height) && std::isfinite(angle);
}

// A screen coordinate as a whole pixel, held inside the drawable range.
int pixel(float v) {
    return int(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, -kMaxDrawPixels, kMaxDrawPixels)));
}

bool ends_with_svg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".svg";
}

double now_ms() {
    return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

float step_scale(int step) { return std::exp2(float(step) / kStepsPerDoubling); }

int step_for(float scale) { return int(std::ceil(std::log2(scale) * kStepsPerDoubling - 1e-3f)); }

}  // namespace

Painter::Painter(SDL_Renderer* renderer, Log& log) : renderer_(renderer), log_(log) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        max_texture_size_ = std::min(info.max_texture_width, info.max_texture_height);
    if (max_texture_size_ <= 0 || max_texture_size_ > 8192) max_texture_size_ = 8192;
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        Uint32 pixel = 0xffffffffu;
        SDL_UpdateTexture(white_, nullptr, &pixel, 4);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

// --- the worker --------------------------------------------------------------------------

RasterWorker::RasterWorker() : thread_([this] { loop(); }) {}

RasterWorker::~RasterWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (Job& j : done_)
        if (j.surface) SDL_FreeSurface(j.surface);
}

void RasterWorker::run(Job& job) {
    const double start = now_ms();
    job.surface = svg_surface(*job.svg, job.width, job.height);
    job.opaque = job.surface && Painter::is_opaque(job.surface);
    job.uniform = job.surface && Painter::is_uniform(job.surface, job.colour);
    job.ms = now_ms() - start;
}

void RasterWorker::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_ = job.ticket;
        lock.unlock();
        run(job);
        lock.lock();
        running_ = 0;
        done_.push_back(std::move(job));
        done_cv_.notify_all();
    }
}

void RasterWorker::push(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void RasterWorker::take(std::vector<Job>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : done_) out.push_back(std::move(j));
    done_.clear();
}

bool RasterWorker::finish(uint64_t ticket, Job& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->ticket == ticket) {
            // Not started: made here rather than waiting for the jobs before it.
            out = std::move(*it);
            queue_.erase(it);
            lock.unlock();
            run(out);
            return true;
        }
    done_cv_.wait(lock, [&] { return running_ != ticket; });
    for (auto it = done_.begin(); it != done_.end(); ++it)
        if (it->ticket == ticket) {
            out = std::move(*it);
            done_.erase(it);
            return true;
        }
    return false;
}

// --- the painter --------------------------------------------------------------------------

Painter::~Painter() {
    worker_.reset();
    for (auto& j : finished_)
        if (j.surface) SDL_FreeSurface(j.surface);
    for (auto& img : images_)
        for (auto& r : img.rasters) SDL_DestroyTexture(r.texture);
    for (auto& t : texts_) SDL_DestroyTexture(t.second.texture);
    for (auto& f : fonts_) TTF_CloseFont(f.second);
    if (white_) SDL_DestroyTexture(white_);
}

size_t Painter::texture_count() const {
    size_t n = texts_.size();
    for (auto& img : images_) n += img.rasters.size();
    return n;
}

void Painter::find_font(const std::string& asset_root) {
    std::error_code ec;
    std::vector<std::string> candidates;
    if (!asset_root.empty()) candidates.push_back(asset_root + "/fonts/DejaVuSans.ttf");
    for (const char* f : kSystemFonts) candidates.push_back(f);
    for (auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) {
            font_path_ = c;
            log_.info("desktop: text font " + c);
            return;
        }
    font_path_.clear();
}

TTF_Font* Painter::font(int pixel_size) {
    auto it = fonts_.find(pixel_size);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (!font_path_.empty()) f = TTF_OpenFont(font_path_.c_str(), pixel_size);
    if (!f && !font_missing_logged_) {
        font_missing_logged_ = true;
        log_.error(font_path_.empty()
                       ? std::string("desktop: no font found (DejaVuSans.ttf): text is not drawn")
                       : "desktop: cannot open font " + font_path_ + ": " + TTF_GetError());
    }
    fonts_[pixel_size] = f;  // a failure is remembered too, and not retried
    return f;
}

SDL_Texture* Painter::make_texture(SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

bool Painter::is_opaque(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (!f || f->Amask == 0) return f != nullptr && f->BytesPerPixel >= 3;
    if (f->BytesPerPixel != 4) return false;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          size_t(y) * size_t(surface->pitch));
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) return false;
    }
    return true;
}

bool Painter::is_uniform(const SDL_Surface* surface, SDL_Color& colour) {
    const SDL_PixelFormat* f = surface->format;
    if (!f || f->BytesPerPixel != 4 || surface->w <= 0 || surface->h <= 0) return false;
    const Uint32 first = *static_cast<const Uint32*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          size_t(y) * size_t(surface->pitch));
        for (int x = 0; x < surface->w; ++x)
            if (row[x] != first) return false;
    }
    SDL_GetRGBA(first, f, &colour.r, &colour.g, &colour.b, &colour.a);
    return true;
}

size_t Painter::held(const Raster& r) { return r.uniform ? 4 : bytes_of(r.width, r.height); }

SDL_Texture* Painter::raster_texture(SDL_Surface* surface, bool uniform, SDL_Color colour) {
    if (!uniform) return make_texture(surface);
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!one) return nullptr;
    *static_cast<Uint32*>(one->pixels) = SDL_MapRGBA(one->format, colour.r, colour.g, colour.b, colour.a);
    SDL_Texture* t = make_texture(one);
    SDL_FreeSurface(one);
    return t;
}

SDL_Surface* Painter::load_surface(const World::ImageResource& image) {
    SDL_Surface* s = IMG_Load(image.path.c_str());
    if (!s)
        log_.error("desktop: cannot load image \"" + image.name + "\" (" + image.path +
                   "): " + IMG_GetError());
    return s;
}

bool Painter::prepare_image(const World::ImageResource& res, ImageTextures& entry) {
    entry.prepared = true;
    entry.natural_width = res.width;
    entry.natural_height = res.height;
    entry.svg = ends_with_svg(res.path);
    if (entry.svg) {
        std::ifstream in(res.path, std::ios::binary);
        if (!in) {
            log_.error("desktop: cannot read image \"" + res.name + "\": " + res.path);
            entry.failed = true;
            return false;
        }
        auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>());
        entry.svg_bytes = bytes;
        if (entry.natural_width <= 0 || entry.natural_height <= 0) {
            // The World could not tell its size: rasterise once to find it out.
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
            SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
            if (rw) SDL_RWclose(rw);
            if (!s) {
                log_.error("desktop: cannot read SVG image \"" + res.name + "\" (" + res.path +
                           "): " + IMG_GetError());
                entry.failed = true;
                return false;
            }
            entry.natural_width = s->w;
            entry.natural_height = s->h;
            SDL_FreeSurface(s);
        }
        return true;
    }
    SDL_Surface* s = load_surface(res);
    if (!s) {
        entry.failed = true;
        return false;
    }
    SDL_Texture* t = make_texture(s);
    if (!t) {
        log_.error("desktop: cannot make a texture of image \"" + res.name + "\": " + SDL_GetError());
        SDL_FreeSurface(s);
        entry.failed = true;
        return false;
    }
    entry.natural_width = s->w;
    entry.natural_height = s->h;
    entry.rasters.push_back({t, s->w, s->h, 0, true, is_opaque(s), s->w, s->h, frame_});
    bytes_ += bytes_of(s->w, s->h);
    SDL_FreeSurface(s);
    return true;
}

Painter::ImageTextures& Painter::image_entry(World& world, int id) {
    if (id >= int(images_.size())) images_.resize(size_t(id) + 1);
    ImageTextures& entry = images_[size_t(id)];
    if (!entry.prepared) {
        if (const World::ImageResource* res = world.image(id)) {
            prepare_image(*res, entry);
        } else {
            entry.prepared = true;
            entry.failed = true;
        }
    }
    return entry;
}

void Painter::prepare(World& world) {
    for (int id = 0; id < int(world.images().size()); ++id) image_entry(world, id);
}

const Painter::Raster* Painter::raster_for(int id, ImageTextures& entry, const std::string& name, float width,
                                           float height) {
    if (!entry.svg) {
        if (entry.rasters.empty()) return nullptr;
        entry.rasters[0].last_used = frame_;
        return &entry.rasters[0];
    }
    // A raster of the very size drawn is copied, not scaled, which is much
    // cheaper for the software renderer and sharpest everywhere.
    int want_w = std::max(1, int(std::lround(width))), want_h = std::max(1, int(std::lround(height)));
    bool small_enough = want_w <= max_texture_size_ && want_h <= max_texture_size_;
    // Nothing to show yet, but the worker is making it: the frame waits for that.
    if (entry.rasters.empty() && !entry.pending.empty()) finish_pending(id, entry);
    for (auto& r : entry.rasters)
        if (r.exact && std::abs(r.asked_w - want_w) <= 1 && std::abs(r.asked_h - want_h) <= 1) {
            r.last_used = frame_;
            return &r;
        }
    std::pair<int, int> asked{want_w, want_h};
    // The first raster of an image is made exact too: most art is drawn at one size.
    bool steady = small_enough &&
                  (entry.rasters.empty() || std::find(entry.asked_before.begin(), entry.asked_before.end(),
                                                      asked) != entry.asked_before.end());
    if (std::find(entry.asked_now.begin(), entry.asked_now.end(), asked) == entry.asked_now.end())
        entry.asked_now.push_back(asked);
    if (steady && (entry.rasters.empty() || fits_this_frame(entry, want_w, want_h))) {
        if (const Raster* r = rasterise(entry, name, want_w, want_h, 0, true)) return r;
    } else if (steady) {
        request(id, entry, want_w, want_h);  // more than this frame has time for
    }

    // A size that keeps changing (a sprite being scaled) uses rasters in
    // size steps over the natural size, so it is not rasterised every frame.
    float scale = std::max(width / float(entry.natural_width), height / float(entry.natural_height));
    float largest = float(max_texture_size_) / float(std::max(entry.natural_width, entry.natural_height));
    scale = std::clamp(scale, 1.0f / 64, largest);
    int wanted = std::min(step_for(scale), int(std::floor(std::log2(largest) * kStepsPerDoubling)));

    // A raster already made is good from one step below (a 19 % stretch is
    // not visible) up to twice the size needed; an exact one of about the
    // same size is as good.
    Raster* best = nullptr;
    Raster* nearest = nullptr;
    auto step_of = [&](const Raster& r) {
        return r.exact ? step_for(float(std::max(r.width, r.height)) /
                                  float(std::max(entry.natural_width, entry.natural_height)))
                       : r.step;
    };
    for (auto& r : entry.rasters) {
        int st = step_of(r);
        if (st >= wanted - 1 && st <= wanted + kStepsPerDoubling && (!best || st < step_of(*best))) best = &r;
        if (!nearest || std::abs(st - wanted) < std::abs(step_of(*nearest) - wanted)) nearest = &r;
    }
    float s = step_scale(wanted);
    int w = std::max(1, int(std::ceil(float(entry.natural_width) * s)));
    int h = std::max(1, int(std::ceil(float(entry.natural_height) * s)));
    // Past the frame's raster budget the nearest is drawn scaled; the step's
    // raster is made in a later frame, if the size still calls for it.
    if (!best && nearest && !fits_this_frame(entry, w, h)) best = nearest;
    if (best) {
        best->last_used = frame_;
        return best;
    }
    const Raster* made = rasterise(entry, name, w, h, wanted, false);
    return made ? made : nearest;
}

const Painter::Raster* Painter::rasterise(ImageTextures& entry, const std::string& name, int w, int h,
                                          int step, bool exact) {
    double start = now_ms();
    // A picture of one colour at its own size (a veil, a plain backdrop) is
    // of that colour at any size: found so at that size, it is never made
    // large, which for a full-window one took a whole frame's time.
    const int nw = std::max(1, entry.natural_width), nh = std::max(1, entry.natural_height);
    SDL_Surface* surface = nullptr;
    if (!entry.several_colours && int64_t(w) * h >= 16 * int64_t(nw) * nh) {
        surface = svg_surface(*entry.svg_bytes, nw, nh);
        SDL_Color small_colour{};
        if (surface && !is_uniform(surface, small_colour)) {
            entry.several_colours = true;
            SDL_FreeSurface(surface);
            surface = nullptr;
        }
    }
    if (!surface) surface = svg_surface(*entry.svg_bytes, w, h);
    SDL_Color colour{};
    const bool uniform = surface && is_uniform(surface, colour);
    SDL_Texture* t = surface ? raster_texture(surface, uniform, colour) : nullptr;
    const double took = now_ms() - start;
    raster_ms_this_frame_ += took;
    ++frame_rasters_;
    // A picture made in the frame that draws it is what a stall on entering
    // a room or view comes from: the log names the long ones.
    if (took > 8)
        log_.info("desktop: rasterised \"" + name + "\" at " + std::to_string(w) + "x" + std::to_string(h) +
                  " in the frame (" + std::to_string(int(took)) + " ms)");
    // (Timed at its own size, a small picture's speed overstates what a
    // large one costs: a guess on the safe side.)
    if (surface) entry.ms_per_mpixel = took * 1e6 / double(std::max(1, surface->w * surface->h));
    if (!t) {
        log_.error("desktop: cannot rasterise SVG image \"" + name + "\" at " + std::to_string(w) + "x" +
                   std::to_string(h) + ": " + (surface ? SDL_GetError() : IMG_GetError()));
        if (surface) SDL_FreeSurface(surface);
        if (entry.rasters.empty()) entry.failed = true;
        return nullptr;
    }
    // A picture of one colour made at its own size stands for the size asked
    // (the picture keeps its aspect inside it).
    int made_w = surface->w, made_h = surface->h;
    if (uniform && surface->w < w) {
        const float fit = std::min(float(w) / float(nw), float(h) / float(nh));
        made_w = std::max(1, int(std::lround(float(nw) * fit)));
        made_h = std::max(1, int(std::lround(float(nh) * fit)));
    }
    entry.rasters.push_back({t, made_w, made_h, step, exact, is_opaque(surface), w, h, frame_});
    entry.rasters.back().uniform = uniform;
    entry.rasters.back().colour = colour;
    bytes_ += held(entry.rasters.back());
    SDL_FreeSurface(surface);
    return &entry.rasters.back();
}

bool Painter::fits_this_frame(const ImageTextures& entry, int w, int h) const {
    if (raster_ms_this_frame_ >= kRasterBudgetMs) return false;
    // A small raster is made at once while the frame has time left: its
    // speed, measured on a few pixels, says little (the fixed cost of a
    // rasterisation dominates it).
    const double pixels = double(w) * double(h);
    if (pixels <= kSmallRasterPixels) return true;
    const double per_mpixel = entry.ms_per_mpixel > 0 ? entry.ms_per_mpixel : kGuessMsPerMpixel;
    return raster_ms_this_frame_ + per_mpixel * pixels / 1e6 <= kRasterBudgetMs;
}

void Painter::request(int id, ImageTextures& entry, int w, int h) {
    if (!entry.svg || entry.failed || !entry.svg_bytes) return;
    for (const auto& r : entry.rasters)
        if (r.exact && std::abs(r.asked_w - w) <= 1 && std::abs(r.asked_h - h) <= 1) return;
    for (const auto& p : entry.pending)
        if (std::abs(p.w - w) <= 1 && std::abs(p.h - h) <= 1) return;
    if (!worker_) worker_ = std::make_unique<RasterWorker>();
    RasterWorker::Job job;
    job.ticket = next_ticket_++;
    job.image = id;
    job.width = w;
    job.height = h;
    job.svg = entry.svg_bytes;
    entry.pending.push_back({job.ticket, w, h});
    pending_bytes_ += bytes_of(w, h);
    worker_->push(std::move(job));
}

void Painter::forget_pending(ImageTextures& entry) {
    for (const auto& p : entry.pending) pending_bytes_ -= std::min(pending_bytes_, bytes_of(p.w, p.h));
    entry.pending.clear();
}

const Painter::Raster* Painter::keep(int id, RasterWorker::Job& job) {
    SDL_Surface* surface = job.surface;
    job.surface = nullptr;
    ImageTextures* entry = id >= 0 && size_t(id) < images_.size() ? &images_[size_t(id)] : nullptr;
    auto it = entry ? std::find_if(entry->pending.begin(), entry->pending.end(),
                                   [&](const ImageTextures::Pending& p) { return p.ticket == job.ticket; })
                    : std::vector<ImageTextures::Pending>::iterator{};
    if (!entry || it == entry->pending.end()) {  // the image was let go meanwhile
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    pending_bytes_ -= std::min(pending_bytes_, bytes_of(it->w, it->h));
    entry->pending.erase(it);
    SDL_Texture* t = surface ? raster_texture(surface, job.uniform, job.colour) : nullptr;
    if (!t) {
        log_.error("desktop: cannot rasterise SVG image number " + std::to_string(id) + " at " +
                   std::to_string(job.width) + "x" + std::to_string(job.height) + ": " +
                   (surface ? SDL_GetError() : IMG_GetError()));
        if (surface) SDL_FreeSurface(surface);
        if (entry->rasters.empty() && entry->pending.empty()) entry->failed = true;
        return nullptr;
    }
    entry->ms_per_mpixel = job.ms * 1e6 / double(std::max(1, surface->w * surface->h));
    entry->rasters.push_back({t, surface->w, surface->h, 0, true, job.opaque, job.width, job.height, frame_});
    entry->rasters.back().uniform = job.uniform;
    entry->rasters.back().colour = job.colour;
    bytes_ += held(entry->rasters.back());
    freed_since_give_back_ += bytes_of(surface->w, surface->h);
    SDL_FreeSurface(surface);
    return &entry->rasters.back();
}

const Painter::Raster* Painter::finish_pending(int id, ImageTextures& entry) {
    const uint64_t ticket = entry.pending.front().ticket;
    ++frame_rasters_;
    const double start = now_ms();
    RasterWorker::Job job;
    bool found = false;
    for (auto it = finished_.begin(); it != finished_.end(); ++it)
        if (it->ticket == ticket) {
            job = std::move(*it);
            finished_.erase(it);
            found = true;
            break;
        }
    if (!found) found = worker_ && worker_->finish(ticket, job);
    raster_ms_this_frame_ += now_ms() - start;
    if (!found) {
        forget_pending(entry);
        return nullptr;
    }
    return keep(id, job);
}

void Painter::wait_for_worker() {
    if (!worker_) return;
    collect(true);
    for (size_t id = 0; id < images_.size(); ++id)
        while (!images_[id].pending.empty()) finish_pending(int(id), images_[id]);
}

void Painter::collect(bool all) {
    if (!worker_) return;
    worker_->take(finished_);
    const double start = now_ms();
    size_t used = 0;
    for (; used < finished_.size(); ++used) {
        if (!all && used > 0 && now_ms() - start >= kUploadBudgetMs) break;
        keep(finished_[used].image, finished_[used]);
    }
    finished_.erase(finished_.begin(), finished_.begin() + std::ptrdiff_t(used));
}

void Painter::destroy(Raster& r) {
    if (!r.texture) return;
    SDL_DestroyTexture(r.texture);
    r.texture = nullptr;
    bytes_ -= std::min(bytes_, held(r));
    freed_since_give_back_ += held(r);
}

void Painter::prefetch(World& world, const DrawList& upcoming) {
    if (target_size_.x <= 0 || target_size_.y <= 0) return;  // nothing drawn yet
    // What this frame drew stays; what the worker makes is counted already.
    size_t kept = pending_bytes_;
    for (const auto& img : images_)
        for (const auto& r : img.rasters)
            if (r.last_used == frame_) kept += held(r);
    for (const auto& t : texts_)
        if (t.second.last_used == frame_) kept += bytes_of(t.second.width, t.second.height);
    // Then, most wanted first while the budget has room: what is made
    // already is kept for the player's next step, the rest is asked for.
    for (const DrawItem& item : upcoming.items) {
        if (item.image < 0 || !world.image(item.image)) continue;
        ImageTextures& entry = image_entry(world, item.image);
        if (entry.failed || !entry.svg) continue;
        Placement p = place(view_, item.transform);
        if (!drawable(p.center, p.width, p.height, p.angle) || p.width < 1 || p.height < 1 || !on_view(p))
            continue;
        int w = int(std::lround(p.width)), h = int(std::lround(p.height));
        if (w > max_texture_size_ || h > max_texture_size_) continue;
        Raster* made = nullptr;
        for (auto& r : entry.rasters)
            if (r.exact && std::abs(r.asked_w - w) <= 1 && std::abs(r.asked_h - h) <= 1) made = &r;
        if (made && made->last_used == frame_) continue;  // drawn, or listed twice
        bool asked = false;
        for (const auto& q : entry.pending)
            asked = asked || (std::abs(q.w - w) <= 1 && std::abs(q.h - h) <= 1);
        if (asked) continue;
        const size_t size = made ? held(*made) : bytes_of(w, h);
        if (budget_ > 0 && kept + size > budget_) break;
        kept += size;
        if (made)
            made->last_used = frame_;
        else
            request(item.image, entry, w, h);
    }
}

void Painter::hold_budget() {
    if (budget_ == 0 || bytes_ <= budget_) return;
    struct Candidate {
        uint64_t last_used;
        Raster* raster;
        std::map<TextKey, TextTexture, TextKeyLess>::iterator text;
    };
    std::vector<Candidate> candidates;
    for (auto& img : images_)
        if (img.svg)
            for (auto& r : img.rasters)
                // One pixel freed would cost a rasterisation to make again.
                if (r.last_used < frame_ && !r.uniform) candidates.push_back({r.last_used, &r, texts_.end()});
    for (auto it = texts_.begin(); it != texts_.end(); ++it)
        if (it->second.last_used < frame_) candidates.push_back({it->second.last_used, nullptr, it});
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.last_used < b.last_used; });
    for (Candidate& c : candidates) {
        if (bytes_ <= budget_) break;
        ++evicted_;
        if (c.raster) {
            destroy(*c.raster);
        } else {
            if (c.text->second.texture) SDL_DestroyTexture(c.text->second.texture);
            bytes_ -= std::min(bytes_, bytes_of(c.text->second.width, c.text->second.height));
            texts_.erase(c.text);
        }
    }
    for (auto& img : images_)
        img.rasters.erase(std::remove_if(img.rasters.begin(), img.rasters.end(),
                                         [](const Raster& r) { return r.texture == nullptr; }),
                          img.rasters.end());
    if (bytes_ > budget_ && !over_budget_logged_) {
        over_budget_logged_ = true;
        log_.warning("desktop: the images of one frame take " + std::to_string(bytes_ >> 20) +
                     " MiB, more than the texture budget of " + std::to_string(budget_ >> 20) + " MiB");
    }
}

const Painter::TextTexture* Painter::text_texture(const std::string& text, int pixel_size, Color color,
                                                  int align, int wrap) {
    uint32_t rgb = uint32_t(channel(color.r)) << 16 | uint32_t(channel(color.g)) << 8 | channel(color.b);
    auto it = texts_.find(TextKeyView{text, pixel_size, rgb, align, wrap});
    if (it != texts_.end()) {
        it->second.last_used = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    TextTexture entry;
    entry.last_used = frame_;
    if (TTF_Font* f = font(pixel_size)) {
        TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Color c{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
        // Wrapping at 0 breaks lines only at the text's own line breaks.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), c, Uint32(std::max(wrap, 0)));
        if (s) {
            entry.texture = make_texture(s);
            entry.width = s->w;
            entry.height = s->h;
            if (entry.texture) bytes_ += bytes_of(s->w, s->h);
            SDL_FreeSurface(s);
        }
        if (!entry.texture) log_.warning("desktop: cannot draw text \"" + text + "\": " + SDL_GetError());
    }
    auto& stored = texts_[TextKey{text, pixel_size, rgb, align, wrap}] = entry;
    return stored.texture ? &stored : nullptr;
}

Painter::Placement Painter::place(const Camera& camera, const Affine& t) const {
    Vec2 x_axis = t.apply_vector({1, 0});
    Vec2 y_axis = t.apply_vector({0, 1});
    float ppu = camera.pixels_per_unit();
    Vec2 c = camera.world_to_screen({t.tx, t.ty});
    Placement p;
    p.center = {c.x, c.y};
    p.width = std::hypot(x_axis.x, x_axis.y) * ppu;
    p.height = std::hypot(y_axis.x, y_axis.y) * ppu;
    // A negative determinant is a mirror image: a horizontal flip, with the
    // turn read from the flipped x axis. Skew is not drawn.
    p.mirrored = t.a * t.d - t.b * t.c < 0;
    float turn = p.mirrored ? std::atan2(-x_axis.y, -x_axis.x) : std::atan2(x_axis.y, x_axis.x);
    // World angles turn anticlockwise with y up; SDL turns clockwise with y down.
    p.angle = -double(turn) * 180.0 / double(kPi);
    return p;
}

void Painter::snap(Placement& p, int width, int height) {
    if (std::fabs(p.width - float(width)) > 1 || std::fabs(p.height - float(height)) > 1) return;
    p.width = float(width);
    p.height = float(height);
    p.center.x = std::round(p.center.x - p.width * 0.5f) + p.width * 0.5f;
    p.center.y = std::round(p.center.y - p.height * 0.5f) + p.height * 0.5f;
}

void Painter::blit(SDL_Texture* texture, const Placement& p, Color color, bool opaque) {
    SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
    SDL_SetTextureAlphaMod(texture, channel(color.a));
    SDL_FRect dst{p.center.x - p.width * 0.5f, p.center.y - p.height * 0.5f, p.width, p.height};
    const bool upright = std::fabs(p.angle) < 0.01 && !p.mirrored;
    if (texture == white_ && std::fabs(p.angle) < 0.01) {
        // A plain quad is a filled rectangle: the software renderer fills it
        // in a fraction of the time it takes to stretch a pixel over it.
        SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b),
                               channel(color.a));
        SDL_SetRenderDrawBlendMode(renderer_,
                                   channel(color.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    // A turned copy has see-through corners, so it is always blended.
    if (opaque)
        SDL_SetTextureBlendMode(
            texture, upright && channel(color.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (upright) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    } else {
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, p.angle, nullptr,
                          p.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

SDL_Rect Painter::screen_rect(const Rect& r) const {
    Vec2 top_left = view_.world_to_screen({r.min_x, r.max_y});
    Vec2 bottom_right = view_.world_to_screen({r.max_x, r.min_y});
    int x0 = pixel(std::min(top_left.x, bottom_right.x));
    int y0 = pixel(std::min(top_left.y, bottom_right.y));
    int x1 = pixel(std::max(top_left.x, bottom_right.x));
    int y1 = pixel(std::max(top_left.y, bottom_right.y));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void Painter::blit_clipped(const DrawList& list, const DrawItem& item, SDL_Texture* texture,
                           const Placement& p, Color color, bool opaque) {
    // SDL takes an empty clip rectangle for "no clipping": an empty one is
    // never set, its item is simply not drawn.
    if (item.clip < 0 || item.clip >= int(list.clips.size())) {
        blit(texture, p, color, opaque);  // under the letter-box clip, which is always set
        return;
    }
    SDL_Rect mask = screen_rect(list.clips[size_t(item.clip)]);
    if (!item.clip_outside) {
        SDL_Rect clip;
        if (!SDL_IntersectRect(&mask, &view_clip_, &clip)) return;
        SDL_RenderSetClipRect(renderer_, &clip);
        blit(texture, p, color, opaque);
    } else {
        // Outside the mask: the four bands of the letter-box around it, each drawn once.
        const SDL_Rect& v = view_clip_;
        int x0 = std::clamp(mask.x, v.x, v.x + v.w), x1 = std::clamp(mask.x + mask.w, x0, v.x + v.w);
        int y0 = std::clamp(mask.y, v.y, v.y + v.h), y1 = std::clamp(mask.y + mask.h, y0, v.y + v.h);
        const SDL_Rect bands[4] = {{v.x, v.y, v.w, y0 - v.y},
                                   {v.x, y1, v.w, v.y + v.h - y1},
                                   {v.x, y0, x0 - v.x, y1 - y0},
                                   {x1, y0, v.x + v.w - x1, y1 - y0}};
        for (const SDL_Rect& band : bands) {
            if (band.w <= 0 || band.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &band);
            blit(texture, p, color, opaque);
        }
    }
    SDL_RenderSetClipRect(renderer_, &view_clip_);
}

void Painter::draw_item(World& world, const DrawList& list, const DrawItem& item, SDL_Texture* capture) {
    if (item.color.a <= 0.5f / 255) return;
    const Camera& camera = view_;
    Placement p = place(camera, item.transform);
    if (!drawable(p.center, p.width, p.height, p.angle)) return;
    if (item.kind == DrawItem::Text) {
        if (!item.text || item.text->empty()) return;
        float pixels = item.font_size * camera.pixels_per_unit();
        if (!(pixels >= 1) || pixels > kMaxDrawPixels) return;
        int size = std::min(int(std::lround(pixels)), kMaxFontPixels);
        int wrap =
            !item.unwrapped && p.width >= float(size) ? int(std::lround(p.width * float(size) / pixels)) : 0;
        const TextTexture* t = text_texture(*item.text, size, item.color, item.align, wrap);
        if (!t) return;
        float scale = pixels / float(size);
        float tw = float(t->width) * scale, th = float(t->height) * scale;
        // Left and right alignment move the text along its box's own x axis.
        float shift = item.align == 0 ? (tw - p.width) * 0.5f : item.align == 2 ? (p.width - tw) * 0.5f : 0;
        double a = p.angle * double(kPi) / 180.0;
        Placement tp = p;
        tp.center.x += float(std::cos(a)) * shift * (p.mirrored ? -1.0f : 1.0f);
        tp.center.y += float(std::sin(a)) * shift * (p.mirrored ? -1.0f : 1.0f);
        tp.width = tw;
        tp.height = th;
        snap(tp, t->width, t->height);
        blit_clipped(list, item, t->texture, tp, item.color);
        return;
    }
    if (p.width < 0.01f || p.height < 0.01f) return;
    // Nothing of it reaches the letter-box: no texture is made or drawn (a
    // popup waiting off the screen holds no screen of pixels).
    if (!on_view(p)) return;

    SDL_Texture* texture = nullptr;
    bool opaque = false;
    if (item.kind == DrawItem::RawImage) {
        texture = item.image == kCaptureTexture ? capture : nullptr;
        if (item.image >= 0 && !texture) return;  // a capture not made yet shows nothing
        if (!texture) texture = white_;
    } else if (item.image >= 0) {
        const World::ImageResource* res = world.image(item.image);
        if (!res) return;
        ImageTextures& entry = image_entry(world, item.image);
        if (entry.failed) return;
        const Raster* r = raster_for(item.image, entry, res->name, p.width, p.height);
        if (!r) return;
        texture = r->texture;
        opaque = r->opaque;
        snap(p, r->width, r->height);
        if (r->uniform) {
            // One colour: a plain quad of it, as the picture tints it.
            const SDL_Color& k = r->colour;
            const Color c{item.color.r * float(k.r) / 255, item.color.g * float(k.g) / 255,
                          item.color.b * float(k.b) / 255, item.color.a * float(k.a) / 255};
            blit_clipped(list, item, white_, p, c);
            return;
        }
    } else if (item.kind == DrawItem::Sprite) {
        return;
    } else {
        texture = white_;  // an image or particle without a picture is a plain quad
    }
    if (!texture) return;
    blit_clipped(list, item, texture, p, item.color, opaque);
}

bool Painter::on_view(const Placement& p) const {
    // Upright: its own rectangle; turned: the circle around it.
    const bool upright = std::fabs(p.angle) < 0.01;
    const float hx = upright ? p.width * 0.5f : std::hypot(p.width, p.height) * 0.5f;
    const float hy = upright ? p.height * 0.5f : hx;
    const SDL_Rect& v = view_clip_;
    return p.center.x + hx > float(v.x) && p.center.y + hy > float(v.y) &&
           p.center.x - hx < float(v.x + v.w) && p.center.y - hy < float(v.y + v.h);
}

bool Painter::covers_view(const DrawItem& item) const {
    if ((item.kind != DrawItem::Sprite && item.kind != DrawItem::Image) || item.image < 0 || item.clip >= 0 ||
        channel(item.color.a) != 255 || size_t(item.image) >= images_.size())
        return false;
    const ImageTextures& entry = images_[size_t(item.image)];
    if (!entry.prepared || entry.failed) return false;
    Placement p = place(view_, item.transform);
    if (!drawable(p.center, p.width, p.height, p.angle) || std::fabs(p.angle) >= 0.01) return false;
    // The raster it will be drawn with, as raster_for picks it: a PNG's
    // own, an SVG's exact raster of that size; only one made already counts.
    const Raster* r = nullptr;
    if (!entry.svg) {
        if (!entry.rasters.empty()) r = &entry.rasters[0];
    } else {
        const int w = std::max(1, int(std::lround(p.width))), h = std::max(1, int(std::lround(p.height)));
        for (const auto& c : entry.rasters)
            if (c.exact && std::abs(c.asked_w - w) <= 1 && std::abs(c.asked_h - h) <= 1) r = &c;
    }
    if (!r || !r->opaque || !r->texture) return false;
    snap(p, r->width, r->height);
    const SDL_Rect& v = view_clip_;
    return p.center.x - p.width * 0.5f <= float(v.x) && p.center.y - p.height * 0.5f <= float(v.y) &&
           p.center.x + p.width * 0.5f >= float(v.x + v.w) &&
           p.center.y + p.height * 0.5f >= float(v.y + v.h);
}

void Painter::draw(World& world, const DrawList& list, SDL_Texture* capture, Vec2 target_size) {
    target_size_ = target_size;
    raster_ms_this_frame_ = 0;
    collect();
    // The World's camera looks at a virtual screen of the canvas's aspect;
    // the target has the same aspect in real pixels, so the same camera with
    // the target's size places everything at the target's resolution.
    view_ = world.camera();
    view_.screen = target_size;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Filled rather than cleared: a clear would also paint the window's
    // letter-box bars outside the viewport.
    SDL_Rect all{0, 0, int(target_size.x), int(target_size.y)};
    view_clip_ = all;
    if (list.has_view) {
        // The canvas's own letter-box bars are black, like the window's.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, &all);
        SDL_Rect canvas = screen_rect(list.view);
        if (!SDL_IntersectRect(&canvas, &all, &view_clip_)) return;  // no canvas on the screen
    }
    SDL_SetRenderDrawColor(renderer_, channel(list.clear.r), channel(list.clear.g), channel(list.clear.b),
                           channel(list.clear.a));
    SDL_RenderFillRect(renderer_, &view_clip_);
    SDL_RenderSetClipRect(renderer_, &view_clip_);
    // What lies under the last opaque picture that fills the whole view (a
    // room's background, a view's backdrop) cannot show: it is not drawn,
    // which also spares its rasters. Their pixels would be overwritten.
    size_t first = 0;
    for (size_t i = list.items.size(); i-- > 0;)
        if (covers_view(list.items[i])) {
            first = i;
            break;
        }
    hidden_items_ += first;
    for (size_t i = first; i < list.items.size(); ++i) draw_item(world, list, list.items[i], capture);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::draw_cursor(World& world, int id, Vec2 at, Vec2 hot_spot) {
    const World::ImageResource* res = world.image(id);
    if (!res) return;
    ImageTextures& entry = image_entry(world, id);
    if (entry.failed) return;
    const Raster* r =
        raster_for(id, entry, res->name, float(entry.natural_width), float(entry.natural_height));
    if (!r) return;
    float w = float(entry.natural_width), h = float(entry.natural_height);
    SDL_FRect dst{at.x - hot_spot.x, at.y - hot_spot.y, w, h};
    SDL_SetTextureColorMod(r->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(r->texture, 255);
    SDL_RenderCopyF(renderer_, r->texture, nullptr, &dst);
}

void Painter::end_frame(World& world) {
    hold_budget();
    // The C library keeps freed pixels in its heap unless told (the worker's
    // surfaces, the rasters let go): once a few screens' worth were freed,
    // they go back to the system, so the resident size follows the budget.
    if (freed_since_give_back_ >= kGiveBackBytes) {
        give_back_free_memory();
        freed_since_give_back_ = 0;
    }
    ++frame_;
    const auto& resources = world.images();
    for (size_t id = 0; id < images_.size(); ++id) {
        ImageTextures& entry = images_[id];
        if (!entry.prepared) continue;
        entry.asked_before.swap(entry.asked_now);
        entry.asked_now.clear();
        if (id < resources.size() && !resources[id].loaded) {
            // The World let the image go: free it all; it is prepared again when drawn.
            for (auto& r : entry.rasters) destroy(r);
            forget_pending(entry);
            entry = ImageTextures{};
            continue;
        }
        if (entry.rasters.size() < 2) continue;
        // Keep the raster drawn last; drop other sizes nobody drew for a while.
        auto newest =
            std::max_element(entry.rasters.begin(), entry.rasters.end(),
                             [](const Raster& a, const Raster& b) { return a.last_used < b.last_used; });
        uint64_t keep_from = newest->last_used;
        auto stale = [&](const Raster& r) {
            return &r != &*newest && r.last_used + kUnusedFrames < frame_ && r.last_used < keep_from;
        };
        for (auto& r : entry.rasters)
            if (stale(r)) destroy(r);
        entry.rasters.erase(std::remove_if(entry.rasters.begin(), entry.rasters.end(),
                                           [](const Raster& r) { return r.texture == nullptr; }),
                            entry.rasters.end());
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.last_used + kUnusedFrames < frame_) {
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
                bytes_ -= std::min(bytes_, bytes_of(it->second.width, it->second.height));
            }
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng::desktop
