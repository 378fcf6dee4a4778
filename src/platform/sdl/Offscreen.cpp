// Software rendering into memory, and PNG files of it.
#include "platform/sdl/Offscreen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>

#include "platform/Engine.h"
#include "platform/FileUtil.h"
#include "platform/sdl/CanvasView.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Renderer.h"

namespace platform::sdl {

// Draws engine frames into a memory surface through SDL's software renderer and reads them back
// from there. Create builds the chain in order: font library, fonts, surface, SDL renderer,
// Renderer. A step that fails returns null, and the destructor undoes what was already made.
// Render and RenderChanged update the surface, and the pixel and PNG readers take whatever it
// holds, relying on Create having set every member.
std::unique_ptr<Offscreen> Offscreen::Create(const std::filesystem::path& fontFile, std::string* error) {
    std::unique_ptr<Offscreen> o(new Offscreen());
    if (TTF_Init() != 0) {
        if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    // Set only after TTF_Init succeeded, so the destructor's TTF_Quit matches a real start.
    o->m_ttf = true;
    o->m_fonts = std::make_unique<FontSet>(fontFile, 0);
    // Opening the face now turns an unreadable file into an error here, rather than labels missing
    // from later frames.
    if (!o->m_fonts->Get(28, false)) {
        if (error) *error = "cannot read the font " + fontFile.string() + ": " + TTF_GetError();
        return nullptr;
    }
    o->m_surface =
        SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(CanvasView::kWidth),
                                       static_cast<int>(CanvasView::kHeight), 32, SDL_PIXELFORMAT_ARGB8888);
    // Without a surface the renderer stays null, so the one check below covers both failures.
    if (o->m_surface) o->m_renderer = SDL_CreateSoftwareRenderer(o->m_surface);
    if (!o->m_renderer) {
        if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
        return nullptr;
    }
    // The memory surface keeps its pixels: drawing what changed draws straight into it.
    o->m_draw = std::make_unique<Renderer>(o->m_renderer, *o->m_fonts, /*outputKeepsPixels=*/true);
    return o;
}

Offscreen::Offscreen() = default;

Offscreen::~Offscreen() {
    // The order matters: Renderer destroys its textures while the SDL renderer still exists, the
    // font closes before TTF_Quit, and the surface outlives the renderer that draws on it.
    m_draw.reset();
    m_fonts.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_ttf) TTF_Quit();
}

int Offscreen::width() const { return m_surface->w; }
int Offscreen::height() const { return m_surface->h; }
RenderStats Offscreen::stats() const { return m_draw->stats(); }

void Offscreen::Render(const Engine& engine) {
    // The surface has the canvas's own size, so Fit gives scale 1 and offsets 0: canvas (0, 0)
    // lands on pixel (360, 640).
    m_draw->Prepare(engine, CanvasView::Fit(m_surface->w, m_surface->h));
    m_draw->Draw();
    // SDL may queue drawing commands; the flush makes them reach the surface before its pixels are
    // read.
    SDL_RenderFlush(m_renderer);
}

SDL_Rect Offscreen::RenderChanged(const Engine& engine) {
    m_draw->Prepare(engine, CanvasView::Fit(m_surface->w, m_surface->h));
    const bool drawn = m_draw->DrawDamaged();
    SDL_RenderFlush(m_renderer);
    return drawn ? m_draw->lastDamage() : SDL_Rect{0, 0, 0, 0};
}

const std::vector<SDL_Rect>& Offscreen::lastDamageRects() const { return m_draw->lastDamageRects(); }

std::vector<uint32_t> Offscreen::Pixels() const {
    std::vector<uint32_t> out(static_cast<size_t>(m_surface->w) * static_cast<size_t>(m_surface->h));
    // Copied row by row because the pitch, in bytes, may be larger than width * 4; the result has
    // no padding.
    for (int y = 0; y < m_surface->h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(m_surface->w),
                    static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch,
                    static_cast<size_t>(m_surface->w) * 4);
    return out;
}

Color Offscreen::PixelAt(int x, int y) const {
    // Outside the picture the answer is transparent black, not an error.
    if (x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return {0, 0, 0, 0};
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m_surface->pixels) +
                                                        y * m_surface->pitch);
    uint8_t r, g, b, a;
    SDL_GetRGBA(row[x], m_surface->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

namespace {
// An SDL stream that appends to a string, so the PNG can be written atomically in one go.
size_t AppendWrite(SDL_RWops* rw, const void* data, size_t size, size_t num) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * num);
    // SDL counts objects, not bytes; returning the full count reports success.
    return num;
}
Sint64 AppendSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}
// Ignores the requested position and reports the end, which suits a stream that only ever appends.
Sint64 AppendSeek(SDL_RWops* rw, Sint64, int) { return AppendSize(rw); }
size_t NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int NoClose(SDL_RWops* rw) {
    // Frees the stream alone; the string belongs to SavePng.
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

std::string Offscreen::SavePng(const std::filesystem::path& file) const {
    std::string bytes;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return SDL_GetError();
    rw->size = AppendSize;
    rw->seek = AppendSeek;
    rw->read = NoRead;
    rw->write = AppendWrite;
    rw->close = NoClose;
    rw->hidden.unknown.data1 = &bytes;
    // The 1 hands the stream over to be closed, so it is not freed here. The PNG is complete in
    // `bytes` before the file is touched, so an encoding failure leaves an existing file as it
    // was.
    if (IMG_SavePNG_RW(m_surface, rw, 1) != 0) return std::string("cannot encode PNG: ") + IMG_GetError();
    if (auto r = FileUtil::WriteAtomic(file, bytes); !r)
        return "cannot write " + file.string() + ": " + r.error;
    return {};
}

}  // namespace platform::sdl
