// Drawing widgets: pictures, flat and rounded shapes, labels, meshes and 3D views, with tint,
// alpha groups, fill amounts, rotation, scroll-area clipping and the pressed and disabled looks.
#include "platform/sdl/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/Textures.h"

namespace platform::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
// Look of a pressed control: darker and this many canvas units lower.
constexpr float kPressedDrop = 4;
constexpr float kPressedShade = 0.78f;
// Look of a control that cannot act: grey, half transparent.
constexpr float kDisabledAlpha = 0.5f;

struct LocalRect {
    float x0, y0, x1, y1;  // local canvas units, y up
};
struct SrcRect {
    float x0, y0, x1, y1;  // texture pixels, y down
};

class Hasher {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            m_h ^= b[i];
            m_h *= 1099511628211ull;
        }
    }
    template <class T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // A pointer goes in by its value: the identity of a font or a picture is what changes.
        Bytes(&v, sizeof v);  // NOLINT(bugprone-sizeof-expression)
    }
    void Add(const std::string& s) {
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    // Each in turn, as if added one by one.
    template <class... T>
    void AddAll(const T&... v) {
        (Add(v), ...);
    }
    uint64_t value() const { return m_h; }

private:
    uint64_t m_h = 14695981039346656037ull;
};

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

bool Intersect(SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&a, &b, &out)) {
        a = {0, 0, 0, 0};
        return false;
    }
    a = out;
    return true;
}

// Cuts a quad to a local rectangle, moving its texture coordinates in proportion.
bool ClipQuad(LocalRect& r, SrcRect& s, const LocalRect& to) {
    auto cut = [](float& a0, float& a1, float& s0, float& s1, float lo, float hi, bool flipSrc) {
        if (a1 <= lo || a0 >= hi) return false;
        const float len = a1 - a0;
        const float slen = s1 - s0;
        if (a0 < lo) {
            const float t = (lo - a0) / len;
            if (flipSrc)
                s1 -= slen * t;
            else
                s0 += slen * t;
            a0 = lo;
        }
        if (a1 > hi) {
            const float t = (a1 - hi) / len;
            if (flipSrc)
                s0 += slen * t;
            else
                s1 -= slen * t;
            a1 = hi;
        }
        return true;
    };
    // Local y grows upwards, texture y downwards.
    return cut(r.x0, r.x1, s.x0, s.x1, to.x0, to.x1, false) &&
           cut(r.y0, r.y1, s.y0, s.y1, to.y0, to.y1, true);
}

}  // namespace

struct Renderer::Item {
    enum class Kind { Image, Text, Mesh, View3D };
    const Widget* widget = nullptr;
    Kind kind = Kind::Image;
    Vec3 pos;
    Quat rot;
    float sx = 1, sy = 1;
    Color color;
    bool grey = false;
    bool flat = true;  // turned only about the view axis
    float angle = 0;   // on-screen degrees, clockwise (SDL's sense)
    SDL_Rect clip{};
    int list = -1;                            // a 3D view's triangles in Renderer::m_lists
    uint64_t hash = 0;                        // of everything that decides how this widget looks
    uint64_t look = 0;                        // a 3D view: of the same, the triangles aside
    uint32_t firstPiece = 0, pieceCount = 0;  // a 3D view's pieces in Renderer::m_pieces
    uint64_t backdropKey = 0;                 // a 3D view: what its backdrop would show (0: none kept)
    uint32_t backdropVertex = 0;              // its triangles drawn over the backdrop start here
    SDL_Rect bounds{};                        // the output pixels it can touch (within its clip)
    SDL_Rect opaque{};  // output pixels it surely covers with solid colour (may be empty)

    // A point of the widget's own plane (unscaled local units) in output pixels.
    Vec2 Pixel(const CanvasView& v, float lx, float ly) const {
        const Vec3 w = pos + rot.Rotate({lx * sx, ly * sy, 0});
        return v.ToPixel({w.x, w.y});
    }
};

namespace {

// The output pixels a 3D view draws on: its rectangle, within its clip (nothing it shows leaves
// the rectangle).
SDL_Rect ViewPixels(const Renderer::Item& it, const CanvasView& v) {
    const Rect r = it.widget->WorldRect();
    const Vec2 tl = v.ToPixel({r.x - r.w / 2, r.y + r.h / 2});
    const Vec2 br = v.ToPixel({r.x + r.w / 2, r.y - r.h / 2});
    SDL_Rect px{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
                static_cast<int>(std::ceil(br.x - tl.x)), static_cast<int>(std::ceil(br.y - tl.y))};
    Intersect(px, it.clip);
    return px;
}

// The output pixels a widget can touch: its rectangle as placed (turned and scaled) with a few
// pixels of smoothing around it, within its clip. Meshes may reach past their rectangle: for
// them, the clip.
SDL_Rect Bounds(const Renderer::Item& it, const CanvasView& v) {
    if (it.kind == Renderer::Item::Kind::Mesh) return it.clip;
    if (it.kind == Renderer::Item::Kind::View3D) return ViewPixels(it, v);
    const Vec2 size = it.widget->size;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const float lx : {-size.x / 2, size.x / 2})
        for (const float ly : {-size.y / 2, size.y / 2}) {
            const Vec2 p = it.Pixel(v, lx, ly);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    constexpr int kMargin = 3;
    SDL_Rect r{static_cast<int>(std::floor(x0)) - kMargin, static_cast<int>(std::floor(y0)) - kMargin,
               static_cast<int>(std::ceil(x1 - x0)) + 2 * kMargin + 1,
               static_cast<int>(std::ceil(y1 - y0)) + 2 * kMargin + 1};
    Intersect(r, it.clip);
    return r;
}

// The output pixels a widget surely paints over with solid colour: an upright flat shape of full
// alpha, less its rounded corners and a pixel or two of edge smoothing and rounding. Whatever lies
// below it there cannot be seen.
SDL_Rect OpaqueRect(const Renderer::Item& it, const CanvasView& v) {
    const auto* img = dynamic_cast<const Image*>(it.widget);
    if (!img || img->sprite || img->shape == ImageShape::Circle || img->fillAmount < 1) return {};
    if (!it.flat || it.angle != 0 || ToSdl(it.color).a != 255) return {};
    const Vec2 a = it.Pixel(v, -img->size.x / 2, img->size.y / 2),
               b = it.Pixel(v, img->size.x / 2, -img->size.y / 2);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                y1 = std::max(a.y, b.y);
    int inset = 2;
    if (img->shape == ImageShape::RoundedRect) {
        const float k = v.scale, minScale = std::min(std::abs(it.sx), std::abs(it.sy));
        const float r = std::min(img->cornerRadius * minScale * k, std::min(x1 - x0, y1 - y0) / 2);
        inset += static_cast<int>(std::ceil(r));
    }
    const int l = static_cast<int>(std::ceil(x0)) + inset, t = static_cast<int>(std::ceil(y0)) + inset;
    const int r = static_cast<int>(std::floor(x1)) - inset, btm = static_cast<int>(std::floor(y1)) - inset;
    if (r <= l || btm <= t) return {};
    SDL_Rect out{l, t, r - l, btm - t};
    Intersect(out, it.clip);
    return out;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return outer.w > 0 && outer.h > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

void Unite(SDL_Rect& into, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    if (into.w <= 0 || into.h <= 0)
        into = r;
    else
        SDL_UnionRect(&into, &r, &into);
}

int64_t Area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

// Adds `r` to a damage kept as a few rectangles: two that overlap, or whose joint rectangle
// would be hardly larger than the two apart, become one (each rectangle is drawn in a pass of
// its own); past kMaxRects, the two that join most cheaply are joined.
void AddDamage(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    constexpr size_t kMaxRects = 6;
    if (r.w <= 0 || r.h <= 0) return;
    for (size_t i = 0; i < rects.size();) {
        SDL_Rect joint;
        SDL_UnionRect(&rects[i], &r, &joint);
        if (SDL_HasIntersection(&rects[i], &r) || Area(joint) * 4 <= (Area(rects[i]) + Area(r)) * 5) {
            r = joint;
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;  // the larger rectangle may now meet one already passed
        } else {
            ++i;
        }
    }
    rects.push_back(r);
    while (rects.size() > kMaxRects) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                SDL_Rect joint;
                SDL_UnionRect(&rects[i], &rects[j], &joint);
                const int64_t growth = Area(joint) - Area(rects[i]) - Area(rects[j]);
                if (growth < best) best = growth, bi = i, bj = j;
            }
        const SDL_Rect b = rects[bj];
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        const SDL_Rect a = rects[bi];
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
        SDL_Rect joint;
        SDL_UnionRect(&a, &b, &joint);
        AddDamage(rects, joint);
    }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, FontSet& fonts, bool outputKeepsPixels)
    : m_renderer(renderer),
      m_fonts(fonts),
      m_sprites(std::make_unique<SpriteCache>(renderer)),
      m_masks(std::make_unique<MaskCache>(renderer)),
      m_texts(std::make_unique<TextCache>(renderer, fonts)),
      m_bitmaps(std::make_unique<BitmapCache>(renderer)),
      m_outputKeeps(outputKeepsPixels) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    m_software = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                 std::strcmp(info.name, "software") == 0;
    m_sprites->KeepPixels(m_software);
}

Renderer::~Renderer() {
    if (m_kept) SDL_DestroyTexture(m_kept);
    if (m_blendTexture) SDL_DestroyTexture(m_blendTexture);
    for (Backdrop& b : m_backdrops)
        if (b.texture) SDL_DestroyTexture(b.texture);
}

RenderStats Renderer::stats() const {
    return {m_items.size(), m_texts->renders(), m_sprites->loads(), m_sprites->exactCopies()};
}

uint64_t Renderer::Prepare(const Engine& engine, const CanvasView& view) {
    m_view = view;
    m_items.clear();
    m_listCount = 0;
    m_pieces.clear();
    // Faces follow the language of the texts, so shared ideographs take its shapes.
    const SystemLanguage language = engine.device().textLanguage();
    if (const int face = FaceFor(language); face != m_fonts.face()) {
        m_fonts.SetFace(face);
        m_texts->Clear();
    }
    m_texts->SetLanguage(language);
    Hasher h;
    h.Add(view.pixelWidth);
    h.Add(view.pixelHeight);
    h.Add(m_fonts.face());
    h.Add(m_texts->language());
    const SDL_Rect canvasClip{static_cast<int>(std::floor(view.offsetX)),
                              static_cast<int>(std::floor(view.offsetY)),
                              static_cast<int>(std::ceil(CanvasView::kWidth * view.scale)),
                              static_cast<int>(std::ceil(CanvasView::kHeight * view.scale))};
    for (Backdrop& b : m_backdrops) b.used = false;
    Hasher under;  // everything drawn so far: what lies beneath the next widget
    under.AddAll(view.pixelWidth, view.pixelHeight, view.scale, view.offsetX, view.offsetY, ToSdl(letterbox));
    for (Widget* w : CollectWidgets(engine)) {
        Item it;
        it.widget = w;
        if (dynamic_cast<const Text*>(w))
            it.kind = Item::Kind::Text;
        else if (dynamic_cast<const Mesh*>(w))
            it.kind = Item::Kind::Mesh;
        else if (dynamic_cast<const View3D*>(w))
            it.kind = Item::Kind::View3D;
        const GameObject* o = w->gameObject();
        it.color = w->color;
        it.color.a = w->WorldAlpha();
        if (const Selectable* s = o->GetComponentInParent<Selectable>()) {
            if (!s->interactable()) {
                const float l = 0.30f * it.color.r + 0.59f * it.color.g + 0.11f * it.color.b;
                it.color = {l, l, l, it.color.a * kDisabledAlpha};
                it.grey = true;
            } else if (s->pressed()) {
                it.color = {it.color.r * kPressedShade, it.color.g * kPressedShade,
                            it.color.b * kPressedShade, it.color.a};
                it.pos.y -= kPressedDrop;
            }
        }
        if (it.color.a <= 0.001f) continue;
        it.pos = it.pos + o->WorldPosition();
        it.rot = o->WorldRotation();
        const Vec3 s = o->WorldScale();
        it.sx = s.x;
        it.sy = s.y;
        if (it.sx == 0 || it.sy == 0) continue;
        const Vec3 ax = it.rot.Rotate({1, 0, 0});
        it.flat = std::abs(it.rot.x) < 1e-4f && std::abs(it.rot.y) < 1e-4f;
        it.angle = it.flat ? -std::atan2(ax.y, ax.x) * 180.0f / kPi : 0;
        if (std::abs(it.angle) < 1e-3f) it.angle = 0;
        // Scroll areas clip what lies below them; nothing draws on the bars.
        it.clip = canvasClip;
        for (const GameObject* p = o->parent(); p; p = p->parent()) {
            const ScrollArea* area = p->GetComponent<ScrollArea>();
            if (!area || !area->enabled()) continue;
            const Rect r = area->WorldRect();
            const Vec2 tl = view.ToPixel({r.x - r.w / 2, r.y + r.h / 2});
            const Vec2 br = view.ToPixel({r.x + r.w / 2, r.y - r.h / 2});
            const SDL_Rect pr{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
                              static_cast<int>(std::ceil(br.x - tl.x)),
                              static_cast<int>(std::ceil(br.y - tl.y))};
            Intersect(it.clip, pr);
        }
        if (it.clip.w <= 0 || it.clip.h <= 0) continue;

        Hasher ih;  // this widget alone, to find the part of the picture that changed
        ih.AddAll(w, it.kind, it.pos, it.rot, it.sx, it.sy, it.color, it.grey, w->size, it.clip);
        if (auto* img = dynamic_cast<const Image*>(w)) {
            ih.AddAll(img->sprite.get(), img->shape, img->cornerRadius, img->borderWidth, img->borderColor,
                      img->fillAmount, img->fillMethod, img->preserveAspect);
        } else if (auto* t = dynamic_cast<const Text*>(w)) {
            ih.AddAll(t->text, t->fontSize, t->alignment, t->verticalAlignment, t->wrap, t->bold);
        } else if (auto* m = dynamic_cast<const Mesh*>(w)) {
            ih.AddAll(m->lit, m->faces.size());
            if (!m->faces.empty()) ih.Bytes(m->faces.data(), m->faces.size() * sizeof(Mesh::Face));
        } else if (auto* v = dynamic_cast<const View3D*>(w)) {
            // What the view shows follows objects elsewhere in the tree: its triangles are the picture.
            if (m_listCount == m_lists.size()) m_lists.emplace_back();
            DrawList& list = m_lists[m_listCount];
            list.Clear();
            v->Build(w->WorldRect(), it.color, list);
            it.list = static_cast<int>(m_listCount++);
            ih.Add(v->background);
            it.look = ih.value();
            ih.Add(list.vertices.size());
            if (!list.vertices.empty())
                ih.Bytes(list.vertices.data(), list.vertices.size() * sizeof(DrawList::Vertex));
            for (const auto& r : list.runs) {
                ih.AddAll(r.texture.get(), r.vertexCount, r.blend);
            }
            AddPieces(it, list);
            KeyBackdrop(it, list, under.value());
        }
        it.hash = ih.value();
        it.bounds = Bounds(it, m_view);
        it.opaque = OpaqueRect(it, m_view);
        h.Add(it.hash);
        under.AddAll(it.hash, it.bounds);
        m_items.push_back(it);
    }
    // Views gone from the screen leave their backdrops.
    for (auto b = m_backdrops.begin(); b != m_backdrops.end();) {
        if (b->used) {
            ++b;
            continue;
        }
        if (b->texture) SDL_DestroyTexture(b->texture);
        b = m_backdrops.erase(b);
    }
    return h.value();
}

void Renderer::KeyBackdrop(Item& it, const DrawList& list, uint64_t under) {
    if (!m_renderer || it.pieceCount == 0) return;
    // The leading pieces that have never changed lie beneath everything else the view draws.
    uint32_t kept = 0;
    Hasher k;
    k.AddAll(under, it.look, ViewPixels(it, m_view));
    for (; kept < it.pieceCount; ++kept) {
        const Piece& p = m_pieces[it.firstPiece + kept];
        if (std::find(m_movedKeys.begin(), m_movedKeys.end(), p.key) != m_movedKeys.end()) break;
        k.AddAll(p.key, p.hash);
    }
    it.backdropVertex =
        kept < list.parts.size() ? list.parts[kept].firstVertex : static_cast<uint32_t>(list.vertices.size());
    it.backdropKey = k.value() | 1;  // never 0
    auto b = std::find_if(m_backdrops.begin(), m_backdrops.end(),
                          [&](const Backdrop& x) { return x.widget == it.widget; });
    if (b == m_backdrops.end()) {
        m_backdrops.emplace_back();
        b = m_backdrops.end() - 1;
        b->widget = it.widget;
    }
    b->steady = b->lastKey == it.backdropKey;
    b->lastKey = it.backdropKey;
    b->used = true;
}

namespace {

// The drawing primitives shared by all widget kinds.
class Painter {
public:
    Painter(SDL_Renderer* r, const CanvasView& v, const Renderer::Item& it) : m_r(r), m_v(v), m_it(it) {}

    // A textured quad: `local` of the widget's plane shows `src` of the texture.
    // `exact`: the texture is made at the drawn size; it lands on whole pixels, one texel each.
    void Quad(SDL_Texture* tex, int texW, int texH, LocalRect local, SrcRect src, Color color,
              bool snap = false, bool exact = false) {
        if (!tex || local.x1 <= local.x0 || local.y1 <= local.y0) return;
        const SDL_Color c = ToSdl(color);
        if (m_it.flat) {
            const Vec2 centre = m_v.ToPixel({m_it.pos.x, m_it.pos.y});
            const float k = m_v.scale;
            float ax = local.x0 * m_it.sx * k, bx = local.x1 * m_it.sx * k;
            float ay = -local.y1 * m_it.sy * k, by = -local.y0 * m_it.sy * k;
            int flip = SDL_FLIP_NONE;
            if (ax > bx) {
                std::swap(ax, bx);
                flip |= SDL_FLIP_HORIZONTAL;
            }
            if (ay > by) {
                std::swap(ay, by);
                flip |= SDL_FLIP_VERTICAL;
            }
            SDL_FRect dst{centre.x + ax, centre.y + ay, bx - ax, by - ay};
            if ((snap || exact) && m_it.angle == 0) {
                dst.x = std::round(dst.x);
                dst.y = std::round(dst.y);
            }
            const SDL_Rect s{static_cast<int>(std::lround(src.x0)), static_cast<int>(std::lround(src.y0)),
                             std::max(1, static_cast<int>(std::lround(src.x1 - src.x0))),
                             std::max(1, static_cast<int>(std::lround(src.y1 - src.y0)))};
            if (exact && m_it.angle == 0) {
                dst.w = static_cast<float>(s.w);
                dst.h = static_cast<float>(s.h);
            }
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            if (m_it.angle == 0 && flip == SDL_FLIP_NONE) {
                SDL_RenderCopyF(m_r, tex, &s, &dst);
            } else {
                const SDL_FPoint pivot{centre.x - dst.x, centre.y - dst.y};
                SDL_RenderCopyExF(m_r, tex, &s, &dst, m_it.angle, &pivot,
                                  static_cast<SDL_RendererFlip>(flip));
            }
            return;
        }
        // Turned out of the screen's plane: two triangles.
        const float corners[4][2] = {
            {local.x0, local.y1}, {local.x1, local.y1}, {local.x1, local.y0}, {local.x0, local.y0}};
        const float uv[4][2] = {{src.x0, src.y0}, {src.x1, src.y0}, {src.x1, src.y1}, {src.x0, src.y1}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = m_it.Pixel(m_v, corners[i][0], corners[i][1]);
            v[i] = {
                {p.x, p.y}, c, {uv[i][0] / static_cast<float>(texW), uv[i][1] / static_cast<float>(texH)}};
        }
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(m_r, tex, v, 4, idx, 6);
    }

    // A flat colour over `local`: a plain fill when the widget is upright (much cheaper for the
    // software renderer than stretching a texture).
    void Fill(SDL_Texture* white, LocalRect local, Color color) {
        if (!m_it.flat || m_it.angle != 0) {
            Quad(white, 4, 4, local, {1, 1, 3, 3}, color);
            return;
        }
        const SDL_Color c = ToSdl(color);
        const Vec2 a = m_it.Pixel(m_v, local.x0, local.y1), b = m_it.Pixel(m_v, local.x1, local.y0);
        const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        SDL_SetRenderDrawColor(m_r, c.r, c.g, c.b, c.a);
        // An opaque fill is a plain copy: blending costs the software renderer per pixel.
        if (c.a == 255) SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(m_r, &r);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_BLEND);
    }

    // Whole output pixels in `c`; an opaque fill is a plain copy.
    void FillPixels(const SDL_Rect& r, SDL_Color c) {
        SDL_SetRenderDrawColor(m_r, c.r, c.g, c.b, c.a);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(m_r, &r);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_BLEND);
    }

    // A fan from the centre of `local` over the part swept clockwise from the top.
    void Radial(SDL_Texture* tex, int texW, int texH, LocalRect local, float amount, Color color) {
        if (!tex || amount <= 0) return;
        amount = std::min(amount, 1.0f);
        std::vector<std::array<float, 2>> pts;  // unit square, y up
        const float end = amount * 2 * kPi;
        auto at = [&](float a) {
            const float dx = std::sin(a), dy = std::cos(a);
            const float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
            pts.push_back({0.5f + dx * t, 0.5f + dy * t});
        };
        at(0);
        for (float corner : {0.25f, 0.75f, 1.25f, 1.75f})
            if (corner * kPi < end) at(corner * kPi);
        at(end);
        const SDL_Color c = ToSdl(color);
        std::vector<SDL_Vertex> v;
        auto vert = [&](float u, float w) {
            const float lx = local.x0 + (local.x1 - local.x0) * u;
            const float ly = local.y0 + (local.y1 - local.y0) * w;
            const Vec2 p = m_it.Pixel(m_v, lx, ly);
            v.push_back({{p.x, p.y}, c, {u, 1 - w}});
        };
        std::vector<int> idx;
        vert(0.5f, 0.5f);
        for (auto& p : pts) vert(p[0], p[1]);
        for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) {
            idx.push_back(0);
            idx.push_back(i);
            idx.push_back(i + 1);
        }
        (void)texW;
        (void)texH;
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_RenderGeometry(m_r, tex, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
    }

    // A mask in nine slices over `local`; corners keep their pixel size. `cut` limits it
    // (fill amounts). The middle slice of a filled mask is solid and a ring's is empty: a flat
    // fill, or nothing.
    void NineSlice(const Mask& m, LocalRect local, LocalRect cut, Color color, SDL_Texture* white,
                   bool ring) {
        if (!m.ref.texture) return;
        if (m_it.flat && m_it.angle == 0 && m_it.sx > 0 && m_it.sy > 0) {
            SnappedNineSlice(m, local, cut, color, ring);
            return;
        }
        const float k = m_v.scale;
        const float cx = static_cast<float>(m.corner) / (k * std::abs(m_it.sx));
        const float cy = static_cast<float>(m.corner) / (k * std::abs(m_it.sy));
        const float T = static_cast<float>(m.ref.width);
        const float C = static_cast<float>(m.corner);
        const float xs[4] = {local.x0, local.x0 + cx, local.x1 - cx, local.x1};
        const float ys[4] = {local.y1, local.y1 - cy, local.y0 + cy, local.y0};  // top to bottom
        const float ss[4] = {0, C, T - C, T};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                LocalRect r{xs[col], ys[row + 1], xs[col + 1], ys[row]};
                SrcRect s{ss[col], ss[row], ss[col + 1], ss[row + 1]};
                if (r.x1 - r.x0 <= 0 || r.y1 - r.y0 <= 0) continue;
                if (!ClipQuad(r, s, cut)) continue;
                if (row == 1 && col == 1) {
                    if (!ring) Fill(white, r, color);
                    continue;
                }
                Quad(m.ref.texture, m.ref.width, m.ref.height, r, s, color);
            }
    }

private:
    // An upright nine-slice on whole pixels: the rectangle is rounded once and every part takes
    // its edges from that rounding, so neighbouring parts meet exactly at any scale (parts placed
    // one by one at fractional pixels leave 1 px gaps or overlaps, seen as seams while a dialog
    // pops in).
    void SnappedNineSlice(const Mask& m, LocalRect local, LocalRect cut, Color color, bool ring) {
        struct Edges {
            int x0, y0, x1, y1;  // output pixels, y down
        };
        auto snap = [&](const LocalRect& r) {
            const Vec2 tl = m_it.Pixel(m_v, r.x0, r.y1), br = m_it.Pixel(m_v, r.x1, r.y0);
            return Edges{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)),
                         static_cast<int>(std::lround(br.x)), static_cast<int>(std::lround(br.y))};
        };
        const Edges e = snap(local);
        const int w = e.x1 - e.x0, h = e.y1 - e.y0;
        if (w <= 0 || h <= 0) return;
        const Edges c = snap(cut);
        const int T = m.ref.width, C = m.corner;
        // Corners keep their pixel size unless the rectangle is smaller than two of them.
        const int left = std::min(C, w / 2), right = std::min(C, w - w / 2);
        const int top = std::min(C, h / 2), bottom = std::min(C, h - h / 2);
        const int xs[4] = {e.x0, e.x0 + left, e.x1 - right, e.x1};
        const int ys[4] = {e.y0, e.y0 + top, e.y1 - bottom, e.y1};
        const int us[4] = {0, left, T - right, T};
        const int vs[4] = {0, top, T - bottom, T};
        const SDL_Color sc = ToSdl(color);
        SDL_SetTextureColorMod(m.ref.texture, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(m.ref.texture, sc.a);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const int dx0 = xs[col], dx1 = xs[col + 1], dy0 = ys[row], dy1 = ys[row + 1];
                if (dx1 <= dx0 || dy1 <= dy0) continue;
                // The fill amount's cut, on the same whole pixels; the source follows in proportion.
                const int kx0 = std::max(dx0, c.x0), kx1 = std::min(dx1, c.x1);
                const int ky0 = std::max(dy0, c.y0), ky1 = std::min(dy1, c.y1);
                if (kx1 <= kx0 || ky1 <= ky0) continue;
                const float fu = static_cast<float>(us[col + 1] - us[col]) / static_cast<float>(dx1 - dx0);
                const float fv = static_cast<float>(vs[row + 1] - vs[row]) / static_cast<float>(dy1 - dy0);
                const int u0 = us[col] + static_cast<int>(std::lround(static_cast<float>(kx0 - dx0) * fu));
                const int u1 = us[col] + static_cast<int>(std::lround(static_cast<float>(kx1 - dx0) * fu));
                const int v0 = vs[row] + static_cast<int>(std::lround(static_cast<float>(ky0 - dy0) * fv));
                const int v1 = vs[row] + static_cast<int>(std::lround(static_cast<float>(ky1 - dy0) * fv));
                const SDL_Rect src{u0, v0, std::max(1, u1 - u0), std::max(1, v1 - v0)};
                const SDL_Rect dst{kx0, ky0, kx1 - kx0, ky1 - ky0};
                if (row == 1 && col == 1) {
                    // The middle is solid (or, for a ring, empty): a fill, never a stretched picture.
                    if (!ring) FillPixels(dst, sc);
                    continue;
                }
                SDL_RenderCopy(m_r, m.ref.texture, &src, &dst);
            }
    }

    SDL_Renderer* m_r;
    const CanvasView& m_v;
    const Renderer::Item& m_it;
};

LocalRect FillCut(const LocalRect& r, const Image& img) {
    LocalRect cut = r;
    const float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (img.fillMethod == FillMethod::Horizontal) cut.x1 = r.x0 + (r.x1 - r.x0) * f;
    if (img.fillMethod == FillMethod::Vertical) cut.y1 = r.y0 + (r.y1 - r.y0) * f;
    return cut;
}

}  // namespace

void Renderer::AddPieces(Item& it, const DrawList& list) {
    // Only a list whose every triangle belongs to a part can be followed piece by piece.
    size_t covered = 0;
    for (const DrawList::Part& part : list.parts) covered += part.vertexCount;
    if (list.parts.empty() || covered != list.vertices.size()) return;
    const SDL_Rect view = ViewPixels(it, m_view);
    it.firstPiece = static_cast<uint32_t>(m_pieces.size());
    for (const DrawList::Part& part : list.parts) {
        const uint32_t end = part.firstVertex + part.vertexCount;
        Hasher h;
        h.Add(part.vertexCount);
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (uint32_t i = part.firstVertex; i < end; ++i) {
            const DrawList::Vertex& v = list.vertices[i];
            h.AddAll(v.position, v.color, v.uv);
            const Vec2 p = m_view.ToPixel(v.position);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        for (const DrawList::Run& run : list.runs) {
            const uint32_t a = std::max(run.firstVertex, part.firstVertex);
            const uint32_t b = std::min(run.firstVertex + run.vertexCount, end);
            if (a < b) h.AddAll(run.texture.get(), run.blend, a - part.firstVertex, b - a);
        }
        SDL_Rect r{0, 0, 0, 0};
        if (part.vertexCount > 0) {
            if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
                x1 - x0 < 1e6f && y1 - y0 < 1e6f) {
                // A pixel around the triangles: the rasteriser's rounding.
                constexpr int kMargin = 2;
                const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
                r = {left - kMargin, top - kMargin, static_cast<int>(std::ceil(x1)) - left + 2 * kMargin + 1,
                     static_cast<int>(std::ceil(y1)) - top + 2 * kMargin + 1};
                Intersect(r, view);
            } else {
                r = view;
            }
        }
        m_pieces.push_back({part.key, h.value(), r});
    }
    it.pieceCount = static_cast<uint32_t>(m_pieces.size()) - it.firstPiece;
}

void Renderer::Moved(uintptr_t key) {
    if (std::find(m_movedKeys.begin(), m_movedKeys.end(), key) != m_movedKeys.end()) return;
    // A long-lived list of what moves; bounded, in case models come and go without end.
    if (m_movedKeys.size() >= 256) m_movedKeys.erase(m_movedKeys.begin());
    m_movedKeys.push_back(key);
}

void Renderer::DamagePieces(const Item& now, const Shown& was) {
    const Piece* old = m_shownPieces.data() + was.firstPiece;
    const Piece* cur = m_pieces.data() + now.firstPiece;
    constexpr uint32_t kNone = UINT32_MAX;
    // For each piece now, the place of the same thing among those shown (kNone: new).
    m_pieceMatch.assign(now.pieceCount, kNone);
    std::vector<char>& matched = m_pieceSeen;
    matched.assign(was.pieceCount, 0);
    for (uint32_t i = 0; i < now.pieceCount; ++i) {
        for (uint32_t j = 0; j < was.pieceCount; ++j)
            if (!matched[j] && old[j].key == cur[i].key) {
                matched[j] = 1;
                m_pieceMatch[i] = j;
                break;
            }
        const uint32_t j = m_pieceMatch[i];
        if (j == kNone) {
            AddDamage(m_damage, cur[i].bounds);
            Moved(cur[i].key);
        } else if (old[j].hash != cur[i].hash) {
            AddDamage(m_damage, cur[i].bounds);
            AddDamage(m_damage, old[j].bounds);
            Moved(cur[i].key);
        }
    }
    for (uint32_t j = 0; j < was.pieceCount; ++j)
        if (!matched[j]) {
            AddDamage(m_damage, old[j].bounds);
            Moved(old[j].key);
        }
    // Two unchanged pieces drawn the other way round now look different only where they meet.
    for (uint32_t i = 0; i < now.pieceCount; ++i)
        for (uint32_t k = i + 1; k < now.pieceCount; ++k) {
            const uint32_t a = m_pieceMatch[i], b = m_pieceMatch[k];
            if (a == kNone || b == kNone || a < b) continue;
            if (old[a].hash != cur[i].hash || old[b].hash != cur[k].hash) continue;  // drawn again anyway
            SDL_Rect meet = cur[i].bounds;
            if (Intersect(meet, cur[k].bounds)) AddDamage(m_damage, meet);
        }
}

void Renderer::RememberShown() {
    m_shown.clear();
    for (const Item& it : m_items)
        m_shown.push_back({it.widget, it.hash, it.bounds, it.look, it.firstPiece, it.pieceCount});
    m_shownPieces = m_pieces;
}

void Renderer::EndFrame() {
    if (m_frame % 60 == 0) {
        m_texts->Sweep(m_frame);
        m_bitmaps->Sweep(m_frame);
        m_sprites->Sweep(m_frame);
    }
}

void Renderer::Draw() {
    ++m_frame;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    const SDL_Color bars = ToSdl(letterbox);
    SDL_SetRenderDrawColor(m_renderer, bars.r, bars.g, bars.b, 255);
    SDL_RenderClear(m_renderer);
    DrawItems(nullptr);
    if (m_outputKeeps) {
        // The output holds this picture now: the next DrawDamaged starts from it.
        RememberShown();
        m_keptW = m_view.pixelWidth, m_keptH = m_view.pixelHeight;
        m_forgotten = false;
    }
    EndFrame();
}

bool Renderer::DrawDamaged() {
    const int w = m_view.pixelWidth, h = m_view.pixelHeight;
    m_damage.clear();
    const bool sizeChanged = m_keptW != w || m_keptH != h;
    if (m_forgotten || sizeChanged || (!m_outputKeeps && !m_kept)) {
        if (!m_outputKeeps && (!m_kept || sizeChanged)) {
            if (m_kept) SDL_DestroyTexture(m_kept);
            m_kept = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        }
        m_keptW = w, m_keptH = h;
        m_forgotten = false;
        m_damage.push_back({0, 0, w, h});
    } else {
        // What changed since the last frame: where a widget was, and where it is now. A change
        // wholly under a solid shape that stayed as it was, and above it in both frames, shows
        // nowhere (a glow behind an open dialog's panel).
        std::unordered_map<const Widget*, size_t> before;
        before.reserve(m_shown.size());
        for (size_t i = 0; i < m_shown.size(); ++i) before.emplace(m_shown[i].widget, i);
        struct Cover {
            size_t now, then;
            SDL_Rect rect;
        };
        std::vector<Cover> covers;
        std::vector<size_t> then(m_items.size(), SIZE_MAX);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const Item& it = m_items[i];
            auto found = before.find(it.widget);
            if (found == before.end()) continue;
            then[i] = found->second;
            before.erase(found);
            const Shown& was = m_shown[then[i]];
            if (was.hash == it.hash && it.opaque.w > 0) covers.push_back({i, then[i], it.opaque});
        }
        auto hidden = [&](const SDL_Rect& r, size_t now, size_t was) {
            for (const Cover& c : covers)
                if (c.now > now && (was == SIZE_MAX || c.then > was) && Contains(c.rect, r)) return true;
            return false;
        };
        for (size_t i = 0; i < m_items.size(); ++i) {
            const Item& it = m_items[i];
            if (then[i] == SIZE_MAX) {
                if (!hidden(it.bounds, i, SIZE_MAX)) AddDamage(m_damage, it.bounds);
                continue;
            }
            const Shown& was = m_shown[then[i]];
            if (was.hash == it.hash) continue;
            // A 3D view that only moved things inside it: where those things were and are.
            if (it.kind == Item::Kind::View3D && it.look == was.look && it.pieceCount > 0 &&
                was.pieceCount > 0 && std::memcmp(&it.bounds, &was.bounds, sizeof(SDL_Rect)) == 0) {
                DamagePieces(it, was);
                continue;
            }
            if (!hidden(it.bounds, i, then[i])) AddDamage(m_damage, it.bounds);
            if (!hidden(was.bounds, i, then[i])) AddDamage(m_damage, was.bounds);
        }
        // Widgets gone since: their place in the order is unknown, so they are not hidden.
        for (const auto& [widget, index] : before) AddDamage(m_damage, m_shown[index].bounds);
    }
    RememberShown();
    if (!m_outputKeeps && !m_kept) {  // no picture can be kept on this renderer: draw it all
        Draw();
        m_lastDamage = {0, 0, w, h};
        m_damage.assign(1, m_lastDamage);
        return true;
    }
    m_lastDamage = {0, 0, 0, 0};
    for (const SDL_Rect& r : m_damage) Unite(m_lastDamage, r);
    const bool drawn = !m_damage.empty();
    if (drawn) {
        ++m_frame;
        if (!m_outputKeeps) SDL_SetRenderTarget(m_renderer, m_kept);
        for (const SDL_Rect& damage : m_damage) DrawItems(&damage);
        if (!m_outputKeeps) SDL_SetRenderTarget(m_renderer, nullptr);
        EndFrame();
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_outputKeeps)
        SDL_RenderFlush(m_renderer);
    else
        SDL_RenderCopy(m_renderer, m_kept, nullptr, nullptr);
    return drawn;
}

void Renderer::DrawItems(const SDL_Rect* region) {
    m_region = region ? *region : SDL_Rect{0, 0, m_view.pixelWidth, m_view.pixelHeight};
    // A part of a 3D view whose backdrop is kept starts from the backdrop: what lies beneath the
    // view need not be drawn.
    size_t first = 0;
    if (region) {
        for (size_t i = m_items.size(); i-- > 0;) {
            const Item& it = m_items[i];
            if (it.kind != Item::Kind::View3D || it.backdropKey == 0) continue;
            const SDL_Rect view = ViewPixels(it, m_view);
            SDL_Rect inside = *region;
            if (!Intersect(inside, view) || std::memcmp(&inside, region, sizeof inside) != 0) continue;
            if (ReadyBackdrop(it, i, false)) {
                first = i;
                break;
            }
        }
        if (first == 0) {
            // Clear the damaged part alone: the bars' colour, without blending.
            const SDL_Color bars = ToSdl(letterbox);
            SDL_RenderSetClipRect(m_renderer, region);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(m_renderer, bars.r, bars.g, bars.b, 255);
            SDL_RenderFillRect(m_renderer, region);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
    }
    // Solid shapes in the region: what lies wholly under one of them is not drawn.
    std::vector<std::pair<size_t, SDL_Rect>> solid;
    for (size_t i = first; i < m_items.size(); ++i) {
        SDL_Rect r = m_items[i].opaque;
        if (r.w > 0 && Intersect(r, m_region)) solid.emplace_back(i, r);
    }
    SDL_Rect current{-1, -1, -1, -1};
    for (size_t i = first; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        SDL_Rect clip = it.clip;
        SDL_Rect touched = it.bounds;
        if (region) {
            if (!Intersect(touched, *region)) continue;
            Intersect(clip, *region);
        }
        if (std::any_of(solid.begin(), solid.end(),
                        [&](const auto& s) { return s.first > i && Contains(s.second, touched); }))
            continue;
        if (std::memcmp(&current, &clip, sizeof current) != 0) {
            current = clip;
            SDL_RenderSetClipRect(m_renderer, &current);
        }
        DrawItem(it, i);
        if (it.kind == Item::Kind::View3D) current = {-1, -1, -1, -1};  // it narrowed the clip
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void Renderer::DrawItem(const Item& it, size_t index) {
    switch (it.kind) {
        case Item::Kind::Image: DrawImage(it); break;
        case Item::Kind::Text: DrawText(it); break;
        case Item::Kind::Mesh: DrawMesh(it); break;
        case Item::Kind::View3D: DrawView3D(it, index); break;
    }
}

Renderer::Backdrop* Renderer::ReadyBackdrop(const Item& it, size_t index, bool make) {
    if (it.backdropKey == 0) return nullptr;
    auto b = std::find_if(m_backdrops.begin(), m_backdrops.end(),
                          [&](const Backdrop& x) { return x.widget == it.widget; });
    if (b == m_backdrops.end()) return nullptr;
    if (b->key == it.backdropKey && b->texture) return &*b;
    // Made only once it holds for two frames running: a backdrop that changes every frame would
    // cost a whole view each time.
    if (!make || !b->steady) return nullptr;
    const int w = m_view.pixelWidth, h = m_view.pixelHeight;
    if (!b->texture || b->textureW != w || b->textureH != h) {
        if (b->texture) SDL_DestroyTexture(b->texture);
        b->texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        b->textureW = w, b->textureH = h;
        b->key = 0;
        if (!b->texture) return nullptr;
        SDL_SetTextureBlendMode(b->texture, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    const SDL_Rect region = m_region;
    const SDL_Rect area = ViewPixels(it, m_view);
    if (SDL_SetRenderTarget(m_renderer, b->texture) != 0) return nullptr;
    // The same drawing as on the output, within the view's rectangle, up to the view's
    // unchanging pieces.
    m_region = area;
    const SDL_Color bars = ToSdl(letterbox);
    SDL_RenderSetClipRect(m_renderer, &area);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, bars.r, bars.g, bars.b, 255);
    SDL_RenderFillRect(m_renderer, &area);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i < index; ++i) {
        const Item& under = m_items[i];
        SDL_Rect clip = under.clip;
        SDL_Rect touched = under.bounds;
        if (!Intersect(touched, area) || !Intersect(clip, area)) continue;
        SDL_RenderSetClipRect(m_renderer, &clip);
        DrawItem(under, i);
    }
    SDL_RenderSetClipRect(m_renderer, &area);
    DrawViewBackground(it);
    DrawTriangles(m_lists[static_cast<size_t>(it.list)], 0, it.backdropVertex);
    SDL_SetRenderTarget(m_renderer, target);
    m_region = region;
    b->key = it.backdropKey;
    return &*b;
}

void Renderer::DrawImage(const Item& it) {
    const auto& img = static_cast<const Image&>(*it.widget);
    const float w = img.size.x, hgt = img.size.y;
    if (w <= 0 || hgt <= 0) return;
    const LocalRect full{-w / 2, -hgt / 2, w / 2, hgt / 2};
    Painter paint(m_renderer, m_view, it);
    const float k = m_view.scale;
    const float pxW = w * std::abs(it.sx) * k, pxH = hgt * std::abs(it.sy) * k;
    const float minScale = std::min(std::abs(it.sx), std::abs(it.sy));
    if (img.fillAmount <= 0) return;

    if (img.sprite) {
        const TextureRef tex =
            m_sprites->Get(img.sprite->file, static_cast<int>(std::ceil(std::max(pxW, pxH))), it.grey);
        if (tex.texture) {
            LocalRect r = full;
            if (img.preserveAspect && tex.width > 0 && tex.height > 0) {
                const float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
                if (w / hgt > aspect) {
                    const float dw = hgt * aspect;
                    r = {-dw / 2, -hgt / 2, dw / 2, hgt / 2};
                } else {
                    const float dh = w / aspect;
                    r = {-w / 2, -dh / 2, w / 2, dh / 2};
                }
            }
            const bool radial = img.fillMethod == FillMethod::Radial360 && img.fillAmount < 1;
            TextureRef use = tex;
            Color tint = it.color;
            bool exact = false;
            if (m_software && !radial && it.flat && it.angle == 0) {
                const int dw = static_cast<int>(std::lround((r.x1 - r.x0) * std::abs(it.sx) * k));
                const int dh = static_cast<int>(std::lround((r.y1 - r.y0) * std::abs(it.sy) * k));
                const SDL_Color c = ToSdl(it.color);
                const uint32_t rgb = static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
                const TextureRef copy = m_sprites->GetExact(img.sprite->file, dw, dh, it.grey, rgb, m_frame);
                if (copy.texture) {
                    use = copy;
                    tint = {1, 1, 1, it.color.a};
                    exact = true;
                }
            }
            SrcRect s{0, 0, static_cast<float>(use.width), static_cast<float>(use.height)};
            if (radial) {
                paint.Radial(use.texture, use.width, use.height, r, img.fillAmount, tint);
            } else {
                LocalRect q = r;
                if (ClipQuad(q, s, FillCut(r, img)))
                    paint.Quad(use.texture, use.width, use.height, q, s, tint, false, exact);
            }
        }
    } else if (img.shape == ImageShape::Rectangle) {
        SDL_Texture* white = m_masks->White();
        LocalRect q = full;
        SrcRect s{1, 1, 3, 3};
        if (img.fillMethod == FillMethod::Radial360 && img.fillAmount < 1)
            paint.Radial(white, 4, 4, full, img.fillAmount, it.color);
        else if (ClipQuad(q, s, FillCut(full, img)))
            paint.Fill(white, q, it.color);
    } else {
        const float maxR = std::min(pxW, pxH) / 2;
        const float r =
            img.shape == ImageShape::Circle ? maxR : std::min(img.cornerRadius * minScale * k, maxR);
        const Mask m = m_masks->Get(static_cast<int>(std::lround(r)), 0);
        if (img.fillMethod == FillMethod::Radial360 && img.fillAmount < 1)
            paint.Radial(m.ref.texture, m.ref.width, m.ref.height, full, img.fillAmount, it.color);
        else
            paint.NineSlice(m, full, FillCut(full, img), it.color, m_masks->White(), false);
    }

    if (img.borderWidth > 0) {
        const float maxR = std::min(pxW, pxH) / 2;
        float r = 0;
        if (img.shape == ImageShape::Circle)
            r = maxR;
        else if (img.shape == ImageShape::RoundedRect)
            r = std::min(img.cornerRadius * minScale * k, maxR);
        const int b = std::max(1, static_cast<int>(std::lround(img.borderWidth * minScale * k)));
        Color bc = img.borderColor;
        bc.a *= it.color.a / std::max(img.color.a, 1e-6f);  // follows the widget's fades
        if (it.grey) {
            const float l = 0.30f * bc.r + 0.59f * bc.g + 0.11f * bc.b;
            bc = {l, l, l, bc.a};
        }
        paint.NineSlice(m_masks->Get(static_cast<int>(std::lround(r)), b), full, full, bc, m_masks->White(),
                        true);
    }
}

void Renderer::DrawText(const Item& it) {
    const auto& t = static_cast<const Text&>(*it.widget);
    if (t.text.empty()) return;
    const TextImage& img = m_texts->Get(t, m_view.scale, m_frame);
    if (!img.ref.texture) return;
    const float k = m_view.scale;
    const float tw = static_cast<float>(img.ref.width) / k, th = static_cast<float>(img.ref.height) / k;
    const float bw = t.size.x, bh = t.size.y;
    float x0 = -tw / 2;
    if (t.alignment == TextAlign::Left) x0 = -bw / 2;
    if (t.alignment == TextAlign::Right) x0 = bw / 2 - tw;
    float y1 = th / 2;
    if (t.verticalAlignment == TextVAlign::Top) y1 = bh / 2;
    if (t.verticalAlignment == TextVAlign::Bottom) y1 = -bh / 2 + th;
    LocalRect r{x0, y1 - th, x0 + tw, y1};
    SrcRect s{0, 0, static_cast<float>(img.ref.width), static_cast<float>(img.ref.height)};
    // Text that cannot fit even shrunk is cut at its box rather than spilling over a panel.
    if (img.overflows && !ClipQuad(r, s, {-bw / 2, -bh / 2, bw / 2, bh / 2})) return;
    Painter(m_renderer, m_view, it)
        .Quad(img.ref.texture, img.ref.width, img.ref.height, r, s, it.color, true);
}

void Renderer::DrawMesh(const Item& it) {
    const auto& mesh = static_cast<const Mesh&>(*it.widget);
    if (mesh.faces.empty()) return;
    struct Tri {
        Vec3 p[3];
        float depth;
        Color color;
    };
    std::vector<Tri> tris;
    tris.reserve(mesh.faces.size());
    const float sz = it.widget->gameObject()->WorldScale().z;
    // Towards the light: up, to the left and towards the viewer (z grows away).
    const Vec3 light = Vec3{-0.3f, 0.55f, -0.78f} * (1.0f / Vec3{-0.3f, 0.55f, -0.78f}.Length());
    for (const Mesh::Face& f : mesh.faces) {
        Tri t;
        const Vec3 in[3] = {f.a, f.b, f.c};
        for (int i = 0; i < 3; ++i)
            t.p[i] = it.pos + it.rot.Rotate({in[i].x * it.sx, in[i].y * it.sy, in[i].z * sz});
        const Vec3 e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0];
        const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        if (n.z <= 0) continue;  // clockwise on screen: turned away
        t.depth = (t.p[0].z + t.p[1].z + t.p[2].z) / 3;
        Color c{f.color.r * it.color.r, f.color.g * it.color.g, f.color.b * it.color.b,
                f.color.a * it.color.a};
        if (mesh.lit) {
            // The face's normal towards the viewer is -n.
            const float len = n.Length();
            const float d = len > 0 ? -(n.x * light.x + n.y * light.y + n.z * light.z) / len : 0;
            const float shade = 0.5f + 0.5f * std::max(0.0f, d);
            c = {c.r * shade, c.g * shade, c.b * shade, c.a};
        }
        t.color = c;
        tris.push_back(t);
    }
    std::stable_sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.depth > b.depth; });
    DrawList list;
    for (const Tri& t : tris) {
        auto vert = [&](const Vec3& p) { return DrawList::Vertex{{p.x, p.y}, t.color, {0, 0}}; };
        list.AddTriangle(nullptr, vert(t.p[0]), vert(t.p[1]), vert(t.p[2]), t.color.a < 1);
    }
    DrawTriangles(list);
}

void Renderer::DrawViewBackground(const Item& it) {
    const auto& view = static_cast<const View3D&>(*it.widget);
    if (view.background.a <= 0) return;
    const Rect r = it.widget->WorldRect();
    const Vec2 tl = m_view.ToPixel({r.x - r.w / 2, r.y + r.h / 2});
    const Vec2 br = m_view.ToPixel({r.x + r.w / 2, r.y - r.h / 2});
    Color bg = view.background;
    bg.a *= it.color.a;
    const SDL_Color c = ToSdl(bg);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect fr{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
    // An opaque fill is a plain copy: blending a whole screen costs the software renderer dearly.
    if (c.a == 255) SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(m_renderer, &fr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void Renderer::DrawView3D(const Item& it, size_t index) {
    if (it.list < 0) return;
    // The view is a window into its world: nothing it draws leaves its rectangle.
    SDL_Rect clip = ViewPixels(it, m_view);
    if (clip.w <= 0 || clip.h <= 0 || !Intersect(clip, m_region)) return;
    const DrawList& list = m_lists[static_cast<size_t>(it.list)];
    uint32_t from = 0;
    // A whole frame is drawn afresh (it is the picture parts are checked against); a part of
    // one may start from the backdrop.
    const bool whole = m_region.w >= m_view.pixelWidth && m_region.h >= m_view.pixelHeight;
    if (Backdrop* b = whole ? nullptr : ReadyBackdrop(it, index, true)) {
        SDL_RenderSetClipRect(m_renderer, &clip);
        SDL_RenderCopy(m_renderer, b->texture, &clip, &clip);
        from = it.backdropVertex;
    } else {
        SDL_RenderSetClipRect(m_renderer, &clip);
        DrawViewBackground(it);
    }
    DrawTriangles(list, from);
}

namespace {}  // namespace

namespace {
bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}  // namespace

void Renderer::DrawTriangles(const DrawList& list, uint32_t from, uint32_t to) {
    std::vector<SDL_Vertex>& v = m_vertexScratch;
    // Triangles wholly outside the part being drawn are left out.
    const float rx0 = static_cast<float>(m_region.x) - 1, ry0 = static_cast<float>(m_region.y) - 1;
    const float rx1 = static_cast<float>(m_region.x + m_region.w) + 1,
                ry1 = static_cast<float>(m_region.y + m_region.h) + 1;
    auto collect = [&](uint32_t a, uint32_t b) {
        for (uint32_t i = a; i + 2 < b; i += 3) {
            SDL_Vertex tri[3];
            for (int k = 0; k < 3; ++k) {
                const DrawList::Vertex& in = list.vertices[i + static_cast<uint32_t>(k)];
                const Vec2 px = m_view.ToPixel(in.position);
                tri[k] = {{px.x, px.y}, ToSdl(in.color), {in.uv.x, in.uv.y}};
            }
            const float x0 = std::min({tri[0].position.x, tri[1].position.x, tri[2].position.x});
            const float x1 = std::max({tri[0].position.x, tri[1].position.x, tri[2].position.x});
            const float y0 = std::min({tri[0].position.y, tri[1].position.y, tri[2].position.y});
            const float y1 = std::max({tri[0].position.y, tri[1].position.y, tri[2].position.y});
            if (x1 < rx0 || x0 > rx1 || y1 < ry0 || y0 > ry1) continue;
            v.insert(v.end(), tri, tri + 3);
        }
    };
    for (const DrawList::Run& run : list.runs) {
        v.clear();
        const uint32_t begin = std::max(run.firstVertex, from);
        const uint32_t end =
            std::min({run.firstVertex + run.vertexCount, static_cast<uint32_t>(list.vertices.size()), to});
        if (begin >= end) continue;
        bool seeThrough = false;
        SDL_Texture* tex = m_bitmaps->Get(run.texture, &seeThrough);
        if (run.texture && !tex) continue;
        const bool blend = seeThrough || run.blend;
        if (!tex || blend) {
            if (tex) SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            auto fill = [&] {
                if (!v.empty())
                    SDL_RenderGeometry(m_renderer, tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
                v.clear();
            };
            uint32_t at = begin;
            if (blend && m_software) {
                // Piece by piece, in order; what BlendPiece cannot draw stays with SDL's.
                for (const DrawList::Part& part : list.parts) {
                    const uint32_t a = std::max(part.firstVertex, at);
                    const uint32_t b = std::min(part.firstVertex + part.vertexCount, end);
                    if (a >= b) continue;
                    collect(at, a);
                    fill();
                    if (BlendPiece(run.texture.get(), list, a, b))
                        at = b;
                    else
                        at = a;
                }
            }
            collect(at, end);
            fill();
            continue;
        }
        collect(begin, end);
        if (v.empty()) continue;
        // Opaque pictures are copied rather than blended, and a lit face that keeps its shade
        // (a table's rim) is drawn from a picture tinted once: the software renderer copies an
        // untinted picture several times faster than it tints one pixel by pixel.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        size_t batch = 0;
        SDL_Texture* batchTex = tex;
        for (size_t at = 0; at < v.size(); at += 3) {
            SDL_Texture* use = tex;
            const SDL_Color c = v[at].color;
            const bool uniform = SameColor(c, v[at + 1].color) && SameColor(c, v[at + 2].color);
            if (uniform && !(c.r == 255 && c.g == 255 && c.b == 255))
                if (SDL_Texture* tinted = m_bitmaps->GetTinted(run.texture, c, m_frame)) {
                    use = tinted;
                    for (size_t k = at; k < at + 3; ++k) v[k].color = {255, 255, 255, 255};
                }
            if (use != batchTex) {
                if (at > batch)
                    SDL_RenderGeometry(m_renderer, batchTex, v.data() + batch, static_cast<int>(at - batch),
                                       nullptr, 0);
                batch = at;
                batchTex = use;
            }
        }
        SDL_RenderGeometry(m_renderer, batchTex, v.data() + batch, static_cast<int>(v.size() - batch),
                           nullptr, 0);
    }
}

bool Renderer::BlendPiece(const Bitmap* picture, const DrawList& list, uint32_t from, uint32_t to) {
    // Each triangle as planes over the output's pixels: its three edges (positive inside) and
    // its picture's column and row.
    struct Plane {
        float a = 0, b = 0, c = 0;
    };
    struct Tri {
        Plane edge[3], u, v;
        bool keepsEdge[3];    // a pixel centre on this edge is inside (of two triangles sharing an
                              // edge, one has it): no pixel is drawn twice, none left out
        int x0, y0, x1, y1;   // the pixels whose centres may lie inside: [x0, x1) x [y0, y1)
        uint32_t r, g, b, a;  // its colour, 0..255
    };
    std::array<Tri, 16> tris;  // a piece is a quad, or a few faces of a box
    size_t count = 0;
    const int pw = picture ? picture->width() : 1, ph = picture ? picture->height() : 1;
    int ax0 = INT32_MAX, ay0 = INT32_MAX, ax1 = INT32_MIN, ay1 = INT32_MIN;
    for (uint32_t i = from; i + 2 < to; i += 3) {
        if (count == tris.size()) return false;
        const DrawList::Vertex* in = &list.vertices[i];
        const SDL_Color c = ToSdl(in[0].color);
        if (!SameColor(c, ToSdl(in[1].color)) || !SameColor(c, ToSdl(in[2].color))) return false;
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const Vec2 p = m_view.ToPixel(in[k].position);
            x[k] = p.x, y[k] = p.y;
            // Far off, or a picture repeated without end: left to SDL.
            if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || std::abs(x[k]) > 1e6f ||
                std::abs(y[k]) > 1e6f || !(std::abs(in[k].uv.x) <= 16) || !(std::abs(in[k].uv.y) <= 16))
                return false;
        }
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (std::abs(area) < 1e-6f || c.a == 0) continue;  // nothing to see
        Tri& t = tris[count];
        const float s = area > 0 ? 1.0f : -1.0f;
        for (int k = 0; k < 3; ++k) {
            // The edge facing corner k, positive towards it: the corner's share of a point
            // (times the area). Built from its two ends alone, so that the triangle across it
            // has exactly the opposite plane.
            const int p = (k + 1) % 3, q = (k + 2) % 3;
            t.edge[k] = {s * (y[p] - y[q]), s * (x[q] - x[p]), s * (x[p] * y[q] - x[q] * y[p])};
            t.keepsEdge[k] = t.edge[k].a > 0 || (t.edge[k].a == 0 && t.edge[k].b > 0);
        }
        t.u = t.v = {};
        const float inv = 1 / std::abs(area);
        for (int k = 0; k < 3; ++k) {
            const float pu = in[k].uv.x * static_cast<float>(pw) * inv,
                        pv = in[k].uv.y * static_cast<float>(ph) * inv;
            t.u.a += t.edge[k].a * pu, t.u.b += t.edge[k].b * pu, t.u.c += t.edge[k].c * pu;
            t.v.a += t.edge[k].a * pv, t.v.b += t.edge[k].b * pv, t.v.c += t.edge[k].c * pv;
        }
        t.x0 = static_cast<int>(std::floor(std::min({x[0], x[1], x[2]})));
        t.y0 = static_cast<int>(std::floor(std::min({y[0], y[1], y[2]})));
        t.x1 = static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))) + 1;
        t.y1 = static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))) + 1;
        t.r = c.r, t.g = c.g, t.b = c.b, t.a = c.a;
        ax0 = std::min(ax0, t.x0), ay0 = std::min(ay0, t.y0), ax1 = std::max(ax1, t.x1),
        ay1 = std::max(ay1, t.y1);
        ++count;
    }
    if (count == 0) return true;
    SDL_Rect area{ax0, ay0, ax1 - ax0, ay1 - ay0};
    if (!Intersect(area, m_region)) return true;
    if (area.w > m_blendW || area.h > m_blendH || !m_blendTexture) {
        if (m_blendTexture) SDL_DestroyTexture(m_blendTexture);
        m_blendW = std::max(area.w, m_blendW), m_blendH = std::max(area.h, m_blendH);
        m_blendTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           m_blendW, m_blendH);
        if (!m_blendTexture) {
            m_blendW = m_blendH = 0;
            return false;
        }
        SDL_SetTextureBlendMode(m_blendTexture, SDL_BLENDMODE_BLEND);
    }
    m_blendPixels.assign(static_cast<size_t>(area.w) * static_cast<size_t>(area.h), 0);
    const uint32_t* texels = picture ? picture->pixels().data() : nullptr;
    for (size_t k = 0; k < count; ++k) {
        const Tri& t = tris[k];
        std::array<uint32_t, 256> alpha;  // the picture's alpha times the colour's, in place
        for (uint32_t a = 0; a < 256; ++a) alpha[a] = (a * t.a / 255) << 24;
        const int y0 = std::max(t.y0, area.y), y1 = std::min(t.y1, area.y + area.h);
        for (int y = y0; y < y1; ++y) {
            // Along the row, edge e is a * x + rows[e] at a pixel centre x.
            const float py = static_cast<float>(y) + 0.5f;
            float rows[3];
            for (int e = 0; e < 3; ++e) rows[e] = t.edge[e].b * py + t.edge[e].c;
            auto inside = [&](int x) {
                const float px = static_cast<float>(x) + 0.5f;
                for (int e = 0; e < 3; ++e) {
                    const float d = t.edge[e].a * px + rows[e];
                    if (d < 0 || (d == 0 && !t.keepsEdge[e])) return false;
                }
                return true;
            };
            // The row's pixels inside, from where the edges cross it, then checked one by one at
            // either end (a triangle's pixels on a row are one run).
            float lo = static_cast<float>(t.x0), hi = static_cast<float>(t.x1);
            for (int e = 0; e < 3; ++e) {
                const float a = t.edge[e].a;
                if (a == 0) continue;
                const float cross = -rows[e] / a - 0.5f;
                if (a > 0)
                    lo = std::max(lo, cross);
                else
                    hi = std::min(hi, cross);
            }
            int xa = std::max(t.x0, static_cast<int>(std::floor(lo))),
                xb = std::min(t.x1, static_cast<int>(std::ceil(hi)) + 1);
            while (xa < xb && !inside(xa)) ++xa;
            while (xb > xa && !inside(xb - 1)) --xb;
            // The picture's column and row in 1/65536ths, stepped along from the row's first pixel
            // inside (wherever the part being drawn starts).
            const int first = xa;
            xa = std::max(xa, area.x), xb = std::min(xb, area.x + area.w);
            if (xa >= xb) continue;
            const float firstX = static_cast<float>(first) + 0.5f;
            const int64_t du = std::llround(t.u.a * 65536.0f), dv = std::llround(t.v.a * 65536.0f);
            int64_t u = std::llround((t.u.a * firstX + t.u.b * py + t.u.c) * 65536.0f) + du * (xa - first);
            int64_t v = std::llround((t.v.a * firstX + t.v.b * py + t.v.c) * 65536.0f) + dv * (xa - first);
            uint32_t* out =
                m_blendPixels.data() + static_cast<size_t>(y - area.y) * static_cast<size_t>(area.w) - area.x;
            auto texel = [&] {
                const int64_t tx = std::clamp<int64_t>(u >> 16, 0, pw - 1),
                              ty = std::clamp<int64_t>(v >> 16, 0, ph - 1);
                u += du, v += dv;
                return texels[ty * pw + tx];
            };
            // The picture's 0xAABBGGRR times the colour, as the output's 0xAARRGGBB (without
            // branches: a soft shadow's pixels go from clear to dark and back along a row).
            if (texels && t.r == 255 && t.g == 255 && t.b == 255) {  // a shadow: alpha alone
                for (int x = xa; x < xb; ++x) {
                    const uint32_t p = texel();
                    out[x] = alpha[p >> 24] | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
                }
            } else {
                for (int x = xa; x < xb; ++x) {
                    const uint32_t p = texels ? texel() : 0xFFFFFFFFu;
                    out[x] = alpha[p >> 24] | ((p & 0xFF) * t.r / 255) << 16 |
                             ((p >> 8 & 0xFF) * t.g / 255) << 8 | ((p >> 16 & 0xFF) * t.b / 255);
                }
            }
        }
    }
    const SDL_Rect src{0, 0, area.w, area.h};
    if (SDL_UpdateTexture(m_blendTexture, &src, m_blendPixels.data(), area.w * 4) != 0) return false;
    SDL_SetTextureColorMod(m_blendTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(m_blendTexture, 255);
    SDL_RenderCopy(m_renderer, m_blendTexture, &src, &area);
    return true;
}

}  // namespace platform::sdl
