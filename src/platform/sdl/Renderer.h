// Renderer: draws the scene's widgets (far to near, equal depths in tree order) with an
// SDL_Renderer, onto a window or onto an off-screen surface. Preparing a frame resolves what
// would be drawn and gives its fingerprint, so an unchanged frame need not be drawn again.
#pragma once

#include <SDL_rect.h>
#include <SDL_render.h>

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
    // after the output changed size, draws everything. A 3D view changes as the things it shows
    // (each model, each shadow): a rolling die costs where it was and is, not the whole view.
    // False when nothing had changed.
    bool DrawDamaged();
    // The output pixels the last DrawDamaged drew: all of them in one rectangle, and the few
    // rectangles it drew them as (none when nothing had changed).
    SDL_Rect lastDamage() const { return m_lastDamage; }
    const std::vector<SDL_Rect>& lastDamageRects() const { return m_damage; }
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
    // Triangles of this frame's 3D views, by Item::list; the first m_listCount are in use (the
    // others keep their memory for later frames).
    std::vector<DrawList> m_lists;
    size_t m_listCount = 0;
    CanvasView m_view;
    uint64_t m_frame = 0;
    // The software renderer scales and tints pixel by pixel each time: upright pictures are drawn
    // from copies made at their exact size and colour instead.
    bool m_software = false;

    // One thing a 3D view shows (a model, a shadow): how it looks and the pixels it can touch.
    struct Piece {
        uintptr_t key;
        uint64_t hash;
        SDL_Rect bounds;
    };
    std::vector<Piece> m_pieces;  // this frame's, by Item::firstPiece

    // What the last DrawDamaged showed of each widget.
    struct Shown {
        const Widget* widget;
        uint64_t hash;
        SDL_Rect bounds;
        uint64_t look;  // a 3D view's own look, its pieces aside
        uint32_t firstPiece, pieceCount;
    };
    std::vector<Shown> m_shown;
    std::vector<Piece> m_shownPieces;
    std::vector<SDL_Rect> m_damage;           // the rectangles the last DrawDamaged drew
    std::vector<SDL_Vertex> m_vertexScratch;  // one run's vertices, kept between frames
    // BlendPiece's picture: its pixels, and the texture they go through.
    std::vector<uint32_t> m_blendPixels;
    SDL_Texture* m_blendTexture = nullptr;
    int m_blendW = 0, m_blendH = 0;
    // The picture beneath a 3D view's moving pieces: what is drawn before the view, its
    // background and its leading pieces that have never changed, within its rectangle. A frame
    // that draws part of the view again copies it instead of drawing all that again.
    struct Backdrop {
        const Widget* widget = nullptr;
        SDL_Texture* texture = nullptr;  // as large as the output, so pixels stay where they are
        int textureW = 0, textureH = 0;
        uint64_t key = 0;      // what the texture shows (0: nothing yet)
        uint64_t lastKey = 0;  // what the last frame would have kept
        bool steady = false;   // the same two frames running: worth keeping
        bool used = false;     // wanted this frame
    };
    std::vector<Backdrop> m_backdrops;
    std::vector<uintptr_t> m_movedKeys;  // pieces seen to change: never kept in a backdrop
    // The backdrop of the 3D view `it` (the `index`th item) ready to copy, made now if due;
    // null when it is not kept.
    Backdrop* ReadyBackdrop(const Item& it, size_t index, bool make);

    // Scratch lists of DrawDamaged, kept so that a frame allocates nothing.
    std::vector<uint32_t> m_pieceMatch;
    std::vector<char> m_shownSeen, m_pieceSeen;
    SDL_Texture* m_kept = nullptr;
    bool m_outputKeeps = false;
    bool m_forgotten = true;
    int m_keptW = 0, m_keptH = 0;
    SDL_Rect m_region{};  // the part being drawn
    SDL_Rect m_lastDamage{};

    // Splits a 3D view's triangles into its pieces (m_pieces), each with its look and pixels.
    void AddPieces(Item& it, const DrawList& list);
    // What the backdrop of the 3D view `it` would show now, beneath `under` (Item::backdropKey).
    void KeyBackdrop(Item& it, const DrawList& list, uint64_t under);
    // Notes a piece seen to change.
    void Moved(uintptr_t key);
    // Adds to the damage where a 3D view's pieces changed between what was shown and now.
    void DamagePieces(const Item& now, const Shown& was);
    // Draws the items that touch `region` (everything when null), clipped to it.
    void DrawItems(const SDL_Rect* region);
    // Remembers what the output now shows (after drawing all of it), for DrawDamaged.
    void RememberShown();
    // The end of a drawn frame: caches drop what has not been used for a while.
    void EndFrame();
    void DrawImage(const Item& item);
    void DrawText(const Item& item);
    void DrawMesh(const Item& item);
    void DrawView3D(const Item& item, size_t index);
    void DrawViewBackground(const Item& item);
    // Fills the triangles of a draw list (canvas units) from its vertex `from` up to `to` with
    // SDL's geometry drawing, or on the software renderer the see-through ones of a 3D view's
    // piece with BlendPiece.
    void DrawTriangles(const DrawList& list, uint32_t from = 0, uint32_t to = UINT32_MAX);
    // The software renderer fills a see-through textured triangle several times slower than it
    // copies a see-through picture: the triangles of one piece (a soft shadow, a faded model),
    // vertices `from` to `to` of `list` showing `picture` (none: white), are worked out here
    // into a picture of their own, then copied over the part being drawn with one plain blend.
    // Each pixel's value depends on the triangles alone, never on the part being drawn, so
    // drawing in parts gives the same picture as drawing the whole. False (nothing drawn) for
    // triangles it cannot draw so: a colour that varies across one.
    bool BlendPiece(const Bitmap* picture, const DrawList& list, uint32_t from, uint32_t to);
    // Draws the `index`th item of this frame (its clip already set).
    void DrawItem(const Item& item, size_t index);
};

}  // namespace platform::sdl
