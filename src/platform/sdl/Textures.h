// Texture caches of the renderer: pictures (PNG as they are, SVG rasterised at the size they
// are drawn, rounded up to a few steps), their grey forms for disabled controls, and the
// anti-aliased masks that rounded rectangles, pills and circles are drawn from.
#pragma once

#include <SDL_pixels.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Surface SDL_Surface;

namespace platform {
class Bitmap;
}

namespace platform::sdl {

// What every cache has: the renderer its textures belong to, and textures that it alone frees.
class RendererCache {
public:
    explicit RendererCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
    RendererCache(const RendererCache&) = delete;
    RendererCache& operator=(const RendererCache&) = delete;

protected:
    ~RendererCache() = default;
    SDL_Renderer* m_renderer;
};

struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class SpriteCache : public RendererCache {
public:
    using RendererCache::RendererCache;
    ~SpriteCache();

    // The picture in `file` for drawing about `pixelSize` wide or high; empty when it cannot
    // be decoded (logged once per file).
    TextureRef Get(const std::filesystem::path& file, int pixelSize, bool grey);
    // The same picture made once at exactly `width` x `height` pixels with its colour multiplied
    // by `tint` (r, g, b packed 0xRRGGBB), so that a software renderer copies it pixel for pixel
    // instead of scaling and tinting it each frame. Pictures drawn at changing sizes (a breathing
    // glow) keep one such copy per size while they are used; `frame` counts the uses.
    TextureRef GetExact(const std::filesystem::path& file, int width, int height, bool grey, uint32_t tint,
                        uint64_t frame);
    // Lets go of exact copies unused for a while, and of the oldest beyond a memory budget.
    void Sweep(uint64_t frame);
    // Keeps each picture's pixels beside its texture, as exact copies need (software renderer).
    void KeepPixels(bool keep) { m_keepPixels = keep; }
    size_t loads() const { return m_loads; }
    size_t exactCopies() const { return m_exact.size(); }

private:
    struct Variant {
        int step;  // the size an SVG was rasterised for; 0 for PNG
        TextureRef ref;
        SDL_Surface* pixels = nullptr;  // its pixels, kept for the exact copies
    };
    struct ExactKey {
        std::string file;
        bool grey;
        int width, height;
        uint32_t tint;
        bool operator<(const ExactKey& o) const {
            return std::tie(file, grey, width, height, tint) <
                   std::tie(o.file, o.grey, o.width, o.height, o.tint);
        }
    };
    struct Exact {
        TextureRef ref;
        uint64_t used = 0;
    };
    std::map<std::pair<std::string, bool>, std::vector<Variant>> m_entries;
    std::map<ExactKey, Exact> m_exact;
    size_t m_exactBytes = 0;
    bool m_keepPixels = false;
    std::map<std::string, bool> m_failed;
    size_t m_loads = 0;
    SDL_Surface* Decode(const std::filesystem::path& file, int step);
    const Variant* Find(const std::filesystem::path& file, int pixelSize, bool grey);
};

// A white mask: a rounded square whose corners have radius `radius` px, filled or a ring of
// `border` px. It is drawn as nine slices, so the middle rows and columns stretch.
struct Mask {
    TextureRef ref;
    int corner = 0;  // size of a corner slice in the texture (px)
};

class MaskCache : public RendererCache {
public:
    using RendererCache::RendererCache;
    ~MaskCache();
    Mask Get(int radius, int border);
    // A small opaque white texture for flat rectangles and triangles.
    SDL_Texture* White();

private:
    std::map<std::pair<int, int>, Mask> m_masks;
    SDL_Texture* m_white = nullptr;
};

// Bitmaps made in code, uploaded on first use and let go once the game has dropped them.
class BitmapCache : public RendererCache {
public:
    using RendererCache::RendererCache;
    ~BitmapCache();

    // The texture of `bitmap`; `seeThrough` tells whether any of its pixels is not opaque.
    SDL_Texture* Get(const std::shared_ptr<const Bitmap>& bitmap, bool* seeThrough);
    // An opaque `bitmap` tinted by `tint` (each channel times tint / 255, rounded down, as SDL's
    // software renderer tints as it draws), for a tint asked for in frame `frame` and the one
    // before: drawn untinted, it gives the same pixels at the cost of a plain copy. Null while
    // the tint is new, so that a tint changing every frame makes no textures.
    SDL_Texture* GetTinted(const std::shared_ptr<const Bitmap>& bitmap, SDL_Color tint, uint64_t frame);
    // Frees the textures of bitmaps nobody holds any more, and tints unused since `frame` - 60.
    void Sweep(uint64_t frame = 0);
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<const Bitmap> bitmap;
        SDL_Texture* texture = nullptr;
        bool seeThrough = false;
    };
    std::map<const Bitmap*, Entry> m_entries;
    struct Tinted {
        std::weak_ptr<const Bitmap> bitmap;
        SDL_Texture* texture = nullptr;
        uint64_t firstAsked = 0;  // of the frames running in which it was asked for
        uint64_t lastAsked = 0;
    };
    std::map<std::pair<const Bitmap*, uint32_t>, Tinted> m_tinted;
};

// Coverage of the rounded-square mask at a pixel (exposed for tests): 0 outside, 1 inside.
float MaskCoverage(int size, int radius, int border, int x, int y);

}  // namespace platform::sdl
