// Renderer: draws the scene's widgets (far to near, equal depths in tree order) with an
// SDL_Renderer, onto a window or onto an off-screen surface. Preparing a frame resolves what
// would be drawn and gives its fingerprint, so an unchanged frame need not be drawn again.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/View3D.h"
#include "platform/Widgets.h"
#include "platform/sdl/CanvasView.h"
#include "platform/sdl/RenderStats.h"

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;

namespace platform {
class Engine;
}

namespace platform::sdl {

class FontSet;
class SpriteCache;
class MaskCache;
class TextCache;
class BitmapCache;

class Renderer {
public:
    // Draws with `renderer` (not owned) and the game's font. When the output keeps its pixels
    // between frames (a window surface), DrawDamaged draws into it directly.
    Renderer(SDL_Renderer* renderer, FontSet& fonts, bool outputKeepsPixels = false);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Resolves this frame's widgets for the view; returns a fingerprint of everything that
    // decides the picture (positions, colours, texts, pictures, states).
    uint64_t Prepare(const Engine& engine, const CanvasView& view);
    // Clears the output (letterbox bars black) and draws what Prepare resolved.
    void Draw();
    // Draws only the part of the picture that changed since the last call into a picture kept
    // between frames, then copies the whole kept picture to the output. The first call, and one
    // after the output changed size, draws everything. False when nothing had changed.
    bool DrawDamaged();
    // The output pixels the last DrawDamaged drew.
    SDL_Rect lastDamage() const { return m_lastDamage; }
    // The next DrawDamaged draws everything (the output lost its pixels).
    void Forget() { m_forgotten = true; }
    RenderStats stats() const;

    // Colour of the bars around the canvas.
    Color letterbox = Color::FromHex("#0B0A0D");

    struct Item;

private:
    SDL_Renderer* m_renderer;
    FontSet& m_fonts;
    std::unique_ptr<SpriteCache> m_sprites;
    std::unique_ptr<MaskCache> m_masks;
    std::unique_ptr<TextCache> m_texts;
    std::unique_ptr<BitmapCache> m_bitmaps;
    std::vector<Item> m_items;
    std::vector<DrawList> m_lists;  // triangles of this frame's 3D views, by Item::list
    CanvasView m_view;
    uint64_t m_frame = 0;
    // The software renderer scales and tints pixel by pixel each time: upright pictures are drawn
    // from copies made at their exact size and colour instead.
    bool m_software = false;

    // What the last DrawDamaged showed of each widget.
    struct Shown {
        const Widget* widget;
        uint64_t hash;
        SDL_Rect bounds;
    };
    std::vector<Shown> m_shown;
    SDL_Texture* m_kept = nullptr;
    bool m_outputKeeps = false;
    bool m_forgotten = true;
    int m_keptW = 0, m_keptH = 0;
    SDL_Rect m_region{};  // the part being drawn
    SDL_Rect m_lastDamage{};

    // Draws the items that touch `region` (everything when null), clipped to it.
    void DrawItems(const SDL_Rect* region);
    void DrawImage(const Item& item);
    void DrawText(const Item& item);
    void DrawMesh(const Item& item);
    void DrawView3D(const Item& item);
    // Fills the triangles of a draw list (canvas units) with SDL's geometry drawing.
    void DrawTriangles(const DrawList& list);
};

}  // namespace platform::sdl
