// Decoding pictures, rasterising SVG at sizes, building shape masks.
#include "platform/sdl/Textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Bitmap.h"
#include "platform/Log.h"

namespace platform::sdl {

namespace {

// SVG rasterisation sizes: drawing scales a step down by at most ~1.4x, which linear filtering
// handles well, and a size animation re-rasterises only when it crosses a step.
int StepFor(int pixelSize) {
    static constexpr int kSteps[] = {32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};
    for (int s : kSteps)
        if (pixelSize <= s) return s;
    // Anything larger shares the biggest step and is scaled up from it: 1500 gives 1024.
    return 1024;
}

bool IsSvg(const std::filesystem::path& f) {
    auto ext = f.extension().string();
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative numbers, which
    // is undefined.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

// Works in place and walks the pixels as 32-bit values, so it needs a surface in the format Decode
// returns.
void MakeGrey(SDL_Surface* s) {
    if (SDL_LockSurface(s) != 0) return;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            // Green weighs most and blue least: pure red 255 becomes 76. Alpha is carried over, so
            // the outline stays the same.
            const auto l = static_cast<uint8_t>(std::min(255.0f, 0.30f * r + 0.59f * g + 0.11f * b));
            row[x] = SDL_MapRGBA(s->format, l, l, l, a);
        }
    }
    SDL_UnlockSurface(s);
}

// Copies the surface into a texture set up for smooth, blended scaling. The surface remains the
// caller's to free, on failure too.
TextureRef ToTexture(SDL_Renderer* r, SDL_Surface* s) {
    TextureRef ref;
    ref.texture = SDL_CreateTextureFromSurface(r, s);
    if (!ref.texture) {
        Log::Error(std::string("SpriteCache::ToTexture()[ ") + SDL_GetError() + " ]");
        return {};
    }
    ref.width = s->w;
    ref.height = s->h;
    SDL_SetTextureBlendMode(ref.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(ref.texture, SDL_ScaleModeLinear);
    return ref;
}

}  // namespace

SpriteCache::~SpriteCache() {
    for (auto& [key, variants] : m_entries)
        for (auto& v : variants) {
            if (v.ref.texture) SDL_DestroyTexture(v.ref.texture);
            // Kept pixels are separate surfaces that do not go with their texture.
            if (v.pixels) SDL_FreeSurface(v.pixels);
        }
    for (auto& [key, e] : m_exact)
        if (e.ref.texture) SDL_DestroyTexture(e.ref.texture);
}

// A step above 0 rasterises an SVG at that size; 0 loads the picture at its own size. The caller
// owns the result, which is null on failure.
SDL_Surface* SpriteCache::Decode(const std::filesystem::path& file, int step) {
    SDL_Surface* raw = nullptr;
    if (step > 0) {
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        if (rw) raw = IMG_LoadSizedSVG_RW(rw, step, step);
        // The SVG loader leaves the stream open, so it is closed here whether or not decoding
        // worked.
        if (rw) SDL_RWclose(rw);
    } else {
        raw = IMG_Load(file.c_str());
    }
    if (!raw) return nullptr;
    // One fixed format lets the pixel loops read each pixel as a 32-bit ARGB value, whatever the
    // file held.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return conv;
}

// Looks for a usable variant and decodes one only if there is none. The result points into the
// cache, so the callers take what they need from it at once.
const SpriteCache::Variant* SpriteCache::Find(const std::filesystem::path& file, int pixelSize, bool grey) {
    const std::string name = file.string();
    // One failed decode rules the file out for every size and for both the grey and the coloured
    // form.
    if (m_failed.count(name)) return nullptr;
    const bool svg = IsSvg(file);
    // Other pictures use step 0, so their single variant satisfies every request.
    const int step = svg ? StepFor(std::max(pixelSize, 1)) : 0;
    // Grey is baked into the pixels, so grey and coloured variants are held apart.
    auto& variants = m_entries[{name, grey}];
    // The smallest rasterisation at least as large as needed (any, for a PNG).
    const Variant* best = nullptr;
    // With 64 and 256 held, a request for 100 needs step 128 and reuses the 256 instead of
    // decoding again.
    for (auto& v : variants)
        if (v.step >= step && (!best || v.step < best->step)) best = &v;
    if (best) return best;

    SDL_Surface* s = Decode(file, step);
    if (!s) {
        Log::Error("SpriteCache::Get()[ cannot decode: " + std::string(IMG_GetError()) + " ] : " + name);
        m_failed[name] = true;
        return nullptr;
    }
    if (grey) MakeGrey(s);
    TextureRef ref = ToTexture(m_renderer, s);
    ++m_loads;
    // Unlike a failed decode this is not remembered, so the next request tries again.
    if (!ref.texture) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // Only GetExact needs the pixels in memory; without them it returns an empty reference.
    if (!m_keepPixels) {
        SDL_FreeSurface(s);
        s = nullptr;
    }
    variants.push_back({step, ref, s});
    return &variants.back();
}

TextureRef SpriteCache::Get(const std::filesystem::path& file, int pixelSize, bool grey) {
    const Variant* v = Find(file, pixelSize, grey);
    return v ? v->ref : TextureRef{};
}

namespace {

// Exact copies unused for this many frames are let go; beyond the budget the oldest go first.
constexpr uint64_t kExactKeepFrames = 600;
// This is 48 MiB at 4 bytes a pixel, so twelve copies of 1024 x 1024 fill it.
constexpr size_t kExactBudgetBytes = size_t{48} << 20;

// Tints in place, with red in bits 16 to 23 of `tint`. The division truncates: a channel of 200
// with tint 128 gives 25600 / 255 = 100. Alpha is left alone.
void MultiplyColour(SDL_Surface* s, uint32_t tint) {
    const uint32_t tr = tint >> 16 & 0xFF, tg = tint >> 8 & 0xFF, tb = tint & 0xFF;
    if (SDL_LockSurface(s) != 0) return;
    // The same product as the renderer's colour modulation: c * t / 255.
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = row[x];
            const uint32_t r = (p >> 16 & 0xFF) * tr / 255, g = (p >> 8 & 0xFF) * tg / 255,
                           b = (p & 0xFF) * tb / 255;
            row[x] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
    SDL_UnlockSurface(s);
}

}  // namespace

// Makes a copy of the picture at precisely the asked size with grey and tint already applied, and
// keeps it under all of those values. An empty reference means that no such copy could be made.
TextureRef SpriteCache::GetExact(const std::filesystem::path& file, int width, int height, bool grey,
                                 uint32_t tint, uint64_t frame) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return {};
    // The top byte of the tint is masked off, so requests that differ only there share one copy.
    ExactKey key{file.string(), grey, width, height, tint & 0xFFFFFFu};
    if (auto it = m_exact.find(key); it != m_exact.end()) {
        it->second.used = frame;
        return it->second.ref;
    }
    // From the rasterisation the scaled drawing would use, stretched once as the renderer would
    // stretch it each frame: the same look.
    const Variant* v = Find(file, std::max(width, height), grey);
    if (!v || !v->pixels) return {};
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return {};
    // The pixels must be copied with their alpha; blending them onto the empty surface would
    // darken the translucent ones.
    SDL_SetSurfaceBlendMode(v->pixels, SDL_BLENDMODE_NONE);
    // At equal size a plain copy is enough and no filtering is needed.
    const bool stretched = v->pixels->w == width && v->pixels->h == height
                               ? SDL_BlitSurface(v->pixels, nullptr, s, nullptr) == 0
                               : SDL_SoftStretchLinear(v->pixels, nullptr, s, nullptr) == 0;
    if (!stretched) {
        SDL_FreeSurface(s);
        return {};
    }
    if (key.tint != 0xFFFFFFu) MultiplyColour(s, key.tint);
    TextureRef ref = ToTexture(m_renderer, s);
    SDL_FreeSurface(s);
    if (!ref.texture) return {};
    m_exact[key] = {ref, frame};
    // Reached only when the key was absent, so each copy is counted once. Sweep subtracts the same
    // product, and the two must stay alike.
    m_exactBytes += static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    return ref;
}

void SpriteCache::Sweep(uint64_t frame) {
    // Reads the size from the key before erasing, and returns the next iterator so that the loop
    // below can go on.
    auto drop = [&](auto it) {
        m_exactBytes -= static_cast<size_t>(it->first.width) * static_cast<size_t>(it->first.height) * 4;
        SDL_DestroyTexture(it->second.ref.texture);
        return m_exact.erase(it);
    };
    // A copy last used at frame 100 survives frame 700 and goes at 701.
    for (auto it = m_exact.begin(); it != m_exact.end();)
        it = it->second.used + kExactKeepFrames < frame ? drop(it) : std::next(it);
    // Age alone may leave too much, so the least recently used copies go one by one until the
    // total is within the budget.
    while (m_exactBytes > kExactBudgetBytes && !m_exact.empty()) {
        auto oldest = m_exact.begin();
        for (auto it = m_exact.begin(); it != m_exact.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        drop(oldest);
    }
}

// Gives how much of pixel (x, y) the shape covers, from 0 to 1: a filled rounded square, or just
// its rim when `border` is above 0.
float MaskCoverage(int size, int radius, int border, int x, int y) {
    const float h = static_cast<float>(size) / 2;
    // Measured from the centre of the pixel to the centre of the square; the absolute value folds
    // the four corners into one.
    const float px = std::abs(static_cast<float>(x) + 0.5f - h);
    const float py = std::abs(static_cast<float>(y) + 0.5f - h);
    // Signed distance to a rounded square of half-size `half` and corner radius `r`.
    auto dist = [&](float half, float r) {
        const float qx = px - (half - r), qy = py - (half - r);
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The first term measures outside the straight edges, the second inside them, and
        // subtracting r rounds the corner. The result is negative inside the shape.
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
    // Coverage falls from 1 to 0 over one pixel around the edge, which smooths it. For size 10 and
    // radius 4, pixel (0, 5) has distance -0.5 and is full, while corner pixel (0, 0) has about
    // 0.95 and is empty.
    const float outer = std::clamp(0.5f - dist(h, static_cast<float>(radius)), 0.0f, 1.0f);
    if (border <= 0) return outer;
    // The inner radius shrinks with the border so the rim keeps its thickness round the corner: 8
    // with border 3 gives 5, and 2 with border 3 gives a square hole.
    const float innerR = static_cast<float>(std::max(radius - border, 0));
    const float inner = std::clamp(0.5f - dist(h - static_cast<float>(border), innerR), 0.0f, 1.0f);
    return outer * (1 - inner);
}

Mask MaskCache::Get(int radius, int border) {
    // The limits keep the surface below at 2050 pixels a side or less.
    radius = std::clamp(radius, 0, 1024);
    border = std::clamp(border, 0, 1024);
    if (auto it = m_masks.find({radius, border}); it != m_masks.end()) return it->second;
    Mask m;
    // The corner must hold both the arc and the border. Radius 8 with border 3 gives corner 8 and
    // size 18, leaving a middle strip of 2 pixels to stretch.
    m.corner = std::max({radius, border, 1});
    const int size = 2 * m.corner + 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    // Nothing is stored in this case, so the next call tries again.
    if (!s) return m;
    SDL_LockSurface(s);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < size; ++x) {
            const auto a = static_cast<uint32_t>(std::lround(MaskCoverage(size, radius, border, x, y) * 255));
            // The colour is plain white and the coverage goes into alpha, so one mask can be
            // tinted to any colour.
            row[x] = a << 24 | 0x00FFFFFFu;
        }
    }
    SDL_UnlockSurface(s);
    m.ref = ToTexture(m_renderer, s);
    SDL_FreeSurface(s);
    // Corners are drawn pixel for pixel; only the uniform middle stretches.
    if (m.ref.texture) SDL_SetTextureScaleMode(m.ref.texture, SDL_ScaleModeNearest);
    m_masks[{radius, border}] = m;
    return m;
}

// Creates a small opaque white texture on first use and hands out the same one afterwards. The
// cache keeps ownership; null means that creation failed, and the next call tries again.
SDL_Texture* MaskCache::White() {
    if (m_white) return m_white;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    m_white = SDL_CreateTextureFromSurface(m_renderer, s);
    SDL_FreeSurface(s);
    if (m_white) {
        SDL_SetTextureBlendMode(m_white, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(m_white, SDL_ScaleModeNearest);
    }
    return m_white;
}

MaskCache::~MaskCache() {
    for (auto& [k, m] : m_masks)
        if (m.ref.texture) SDL_DestroyTexture(m.ref.texture);
    if (m_white) SDL_DestroyTexture(m_white);
}

BitmapCache::~BitmapCache() {
    for (auto& [key, e] : m_entries)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, t] : m_tinted)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

// Builds a tinted copy only for a bitmap and tint asked for in two successive frames, so a tint
// that changes every frame costs no texture. First asked at frame 10 it returns null; at frame 11
// it makes the copy, and later calls reuse it.
SDL_Texture* BitmapCache::GetTinted(const std::shared_ptr<const Bitmap>& bitmap, SDL_Color tint,
                                    uint64_t frame) {
    if (!bitmap) return nullptr;
    const uint32_t packed = static_cast<uint32_t>(tint.a) << 24 | static_cast<uint32_t>(tint.r) << 16 |
                            static_cast<uint32_t>(tint.g) << 8 | tint.b;
    // A missing key creates an empty record here, whose bitmap cannot match, so it takes the
    // branch below.
    Tinted& t = m_tinted[{bitmap.get(), packed}];
    if (t.bitmap.lock() != bitmap) {  // new, or a gone bitmap's address taken again
        if (t.texture) SDL_DestroyTexture(t.texture);
        t = Tinted{};
        t.bitmap = bitmap;
        t.firstAsked = t.lastAsked = frame;
        return nullptr;
    }
    // Asked for again within one frame (a frame drawn in several parts) it is still new.
    if (t.lastAsked + 1 < frame) t.firstAsked = frame;
    t.lastAsked = frame;
    // A finished copy is returned even after a gap in the requests; the wait applies only while
    // there is none.
    if (t.texture || t.firstAsked == frame) return t.texture;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, bitmap->width(), bitmap->height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const auto& px = bitmap->pixels();  // ABGR: red in the low byte
    for (int y = 0; y < bitmap->height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < bitmap->width(); ++x) {
            const uint32_t p =
                px[static_cast<size_t>(y) * static_cast<size_t>(bitmap->width()) + static_cast<size_t>(x)];
            // Red and blue change places on the way, since the bitmap holds red in the low byte
            // and the surface holds blue there.
            const uint32_t r = (p & 0xFF) * tint.r / 255, g = (p >> 8 & 0xFF) * tint.g / 255,
                           b = (p >> 16 & 0xFF) * tint.b / 255;
            row[x] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
    t.texture = SDL_CreateTextureFromSurface(m_renderer, s);
    SDL_FreeSurface(s);
    // Drawing replaces what lies beneath, without blending by alpha.
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    return t.texture;
}

// Converts a bitmap once and finds it again by its address, so changes made later to the pixels of
// the same object would not show.
SDL_Texture* BitmapCache::Get(const std::shared_ptr<const Bitmap>& bitmap, bool* seeThrough) {
    if (!bitmap) return nullptr;
    auto it = m_entries.find(bitmap.get());
    // An entry whose bitmap is gone may share the address of a new one: made afresh.
    if (it != m_entries.end() && it->second.bitmap.lock() != bitmap) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        m_entries.erase(it);
        it = m_entries.end();
    }
    if (it == m_entries.end()) {
        Entry e;
        e.bitmap = bitmap;
        const auto& px = bitmap->pixels();
        // A single pixel with alpha below 255 is enough to set this.
        e.seeThrough = std::any_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
        // This surface borrows the bitmap's memory and is only read, hence the const_cast; the
        // conversion below makes the copy that outlives it.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px.data()), bitmap->width(),
                                                            bitmap->height(), 32, bitmap->width() * 4,
                                                            SDL_PIXELFORMAT_ABGR8888);
        // In the output's own format: the software renderer copies a picture of that format
        // straight, where any other is converted pixel by pixel as it is drawn.
        SDL_Surface* native = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (native) {
            e.texture = SDL_CreateTextureFromSurface(m_renderer, native);
            SDL_FreeSurface(native);
        }
        if (!e.texture) Log::Error(std::string("BitmapCache::Get()[ ") + SDL_GetError() + " ]");
        // Stored even without a texture, so a failure is logged once and not repeated while the
        // bitmap lives.
        it = m_entries.emplace(bitmap.get(), e).first;
    }
    if (seeThrough) *seeThrough = it->second.seeThrough;
    return it->second.texture;
}

void BitmapCache::Sweep(uint64_t frame) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // The cache does not keep bitmaps alive; once the last owner lets go, the texture has no
        // further use.
        if (it->second.bitmap.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_tinted.begin(); it != m_tinted.end();) {
        // Tinted copies also go when idle: one last asked for at frame 100 survives frame 160 and
        // goes at 161.
        if (it->second.bitmap.expired() || it->second.lastAsked + 60 < frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = m_tinted.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
