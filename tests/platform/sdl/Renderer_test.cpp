// The renderer, drawn off-screen and read back pixel by pixel: shapes, order, fills, states,
// clipping, labels, pictures, meshes and 3D views.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/Bitmap.h"
#include "platform/Runtime.h"
#include "platform/View3D.h"
#include "platform/Widgets.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Textures.h"
#include "support/TestRun.h"

using namespace platform;

namespace {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::MakeTempDir("render");
        RuntimeOptions o;
        o.dataDir = m_dir;
        o.seeded = true;
        o.logToFile = false;
        std::string error;
        m_rt = Runtime::Create(std::move(o), &error);
        ASSERT_TRUE(m_rt) << error;
        m_shot = NewOffscreen();
        ASSERT_TRUE(m_shot);
        // A black floor under everything, as a scene's background would be.
        Image* floor = Add<Image>("floor", {0, 0, 100}, {720, 1280}, Color::Black());
        floor->raycastTarget = false;
    }
    void TearDown() override {
        m_shot.reset();
        m_rt.reset();
        std::filesystem::remove_all(m_dir);
    }

    // A second off-screen output of the same size (null, with the failure added, when none).
    std::unique_ptr<sdl::Offscreen> NewOffscreen() {
        std::string error;
        auto font = sdl::FindFont({}, m_rt->resources().root(), &error);
        std::unique_ptr<sdl::Offscreen> out = font ? sdl::Offscreen::Create(*font, &error) : nullptr;
        if (!out) ADD_FAILURE() << error;
        return out;
    }

    // A full drawing of the scene into the fixture's output has the pixels of `partial` (every
    // third pixel each way).
    void ExpectSamePicture(const sdl::Offscreen& partial, const char* step) {
        Draw();
        for (int y = 0; y < 1280; y += 3)
            for (int x = 0; x < 720; x += 3) {
                const Color a = m_shot->PixelAt(x, y), b = partial.PixelAt(x, y);
                ASSERT_TRUE(std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f &&
                            std::abs(a.b - b.b) < 0.01f)
                    << step << " at " << x << "," << y;
            }
    }

    template <class W>
    W* Add(const std::string& name, Vec3 pos, Vec2 size, Color color, GameObject* parent = nullptr) {
        GameObject* o = engine().CreateObject(name, parent);
        o->localPosition = pos;
        W* w = o->AddComponent<W>();
        w->size = size;
        w->color = color;
        return w;
    }
    Engine& engine() { return m_rt->engine(); }
    // Pixel at a canvas point (origin at the centre, y up).
    Color At(float x, float y) {
        return m_shot->PixelAt(static_cast<int>(std::lround(x + 359.5f)),
                               static_cast<int>(std::lround(639.5f - y)));
    }
    void Draw() { m_shot->Render(engine()); }
    // With ANVIL_TEST_SHOTS=DIR the frame is also written there, to be looked at.
    void SaveIfAsked(const std::string& name) {
        if (const char* dir = std::getenv("ANVIL_TEST_SHOTS"); dir && *dir) {
            EXPECT_EQ(m_shot->SavePng(std::filesystem::path(dir) / (name + ".png")), "");
        }
    }
    // Lit pixels (brighter than the floor) inside and outside a canvas rectangle.
    std::pair<int, int> LitInsideOutside(Rect box, Rect area) {
        int inside = 0, outside = 0;
        for (float y = area.y - area.h / 2; y <= area.y + area.h / 2; y += 2)
            for (float x = area.x - area.w / 2; x <= area.x + area.w / 2; x += 2) {
                const Color c = At(x, y);
                if (c.r + c.g + c.b < 1.2f) continue;  // brighter than any panel or border
                (box.Contains({x, y}) ? inside : outside) += 1;
            }
        return {inside, outside};
    }

    std::filesystem::path m_dir;
    std::unique_ptr<Runtime> m_rt;
    std::unique_ptr<sdl::Offscreen> m_shot;
};

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

void ExpectColor(Color got, Color want, const std::string& where, float tol = 0.03f) {
    EXPECT_NEAR(got.r, want.r, tol) << where;
    EXPECT_NEAR(got.g, want.g, tol) << where;
    EXPECT_NEAR(got.b, want.b, tol) << where;
}

}  // namespace

TEST_F(RendererTest, NearerDepthDrawsInFrontAndEqualDepthsInTreeOrder) {
    Add<Image>("far", {0, 0, 0}, {200, 200}, kRed);
    Add<Image>("near", {50, 0, -10}, {200, 200}, kGreen);  // nearer, though earlier in the tree than "last"
    Add<Image>("last", {-50, 0, 0}, {200, 200}, kBlue);    // same depth as "far", later: over it
    Draw();
    ExpectColor(At(120, 0), kGreen, "near wins over both");
    ExpectColor(At(-120, 0), kBlue, "equal depth: the later sibling");
    ExpectColor(At(0, 0), kGreen, "near over the later sibling");
    ExpectColor(At(300, 300), Color::Black(), "outside every widget");
}

TEST_F(RendererTest, FillAmountShowsPartOfAnImage) {
    struct Case {
        FillMethod method;
        ImageShape shape;
        Vec2 shown, hidden;  // offsets from the centre
    };
    const Case cases[] = {
        {FillMethod::Horizontal, ImageShape::Rectangle, {-60, 0}, {60, 0}},
        {FillMethod::Vertical, ImageShape::Rectangle, {0, -60}, {0, 60}},
        {FillMethod::Horizontal, ImageShape::RoundedRect, {-60, 0}, {60, 0}},
        {FillMethod::Radial360,
         ImageShape::Rectangle,
         {40, 40},
         {-40, -40}},  // a quarter from the top, clockwise
        {FillMethod::Radial360, ImageShape::Circle, {40, 40}, {-40, 40}},
    };
    for (const Case& c : cases) {
        Image* img = Add<Image>("fill", {0, 0, 0}, {200, 200}, kRed);
        img->shape = c.shape;
        img->fillMethod = c.method;
        img->fillAmount = c.method == FillMethod::Radial360 ? 0.25f : 0.4f;
        engine().Frame(0);
        Draw();
        ExpectColor(At(c.shown.x, c.shown.y), kRed,
                    "shown part, method " + std::to_string(static_cast<int>(c.method)));
        ExpectColor(At(c.hidden.x, c.hidden.y), Color::Black(),
                    "hidden part, method " + std::to_string(static_cast<int>(c.method)));
        engine().Destroy(img->gameObject());
        engine().Frame(0);
    }
}

TEST_F(RendererTest, RoundedCornersBordersAndCircles) {
    Image* panel = Add<Image>("panel", {-150, 0, 0}, {200, 200}, kRed);
    panel->shape = ImageShape::RoundedRect;
    panel->cornerRadius = 40;
    panel->borderWidth = 6;
    panel->borderColor = kBlue;
    Image* dot = Add<Image>("dot", {150, 0, 0}, {100, 100}, kGreen);
    dot->shape = ImageShape::Circle;
    Draw();
    ExpectColor(At(-150, 0), kRed, "panel inside");
    ExpectColor(At(-249, 99), Color::Black(), "panel's rounded corner");
    ExpectColor(At(-247, 0), kBlue, "panel's border");
    ExpectColor(At(150, 0), kGreen, "circle's centre");
    ExpectColor(At(196, 46), Color::Black(), "outside the circle, inside its square");
}

// A rounded panel popping in is scaled and placed at fractional pixels: its nine parts must meet
// exactly, or the black floor shows through as 1 px seams across it.
TEST_F(RendererTest, ScaledRoundedPanelsHaveNoSeamsAtAnyScale) {
    Image* panel = Add<Image>("panel", {0.37f, 0.61f, 0}, {600, 400}, kRed);
    panel->shape = ImageShape::RoundedRect;
    panel->cornerRadius = 16;
    panel->borderWidth = 2;
    panel->borderColor = kBlue;
    for (const float scale : {0.8f, 0.8137f, 0.87f, 0.9291f, 0.973f, 1.0f}) {
        SCOPED_TRACE(scale);
        panel->gameObject()->localScale = {scale, scale, 1};
        Draw();
        // Along the middle row and column, inside the border: the fill only, never the floor.
        const float halfW = 300 * scale - 6, halfH = 200 * scale - 6;
        int dark = 0;
        for (float x = -halfW; x <= halfW; x += 0.5f) dark += At(x, 0.61f).r < 0.5f;
        for (float y = -halfH; y <= halfH; y += 0.5f) dark += At(0.37f, y).r < 0.5f;
        // Just inside the corners too, where the slices meet.
        for (float d = 18; d <= 40; d += 0.5f) {
            dark += At(-halfW + 2, halfH - d).r < 0.5f;
            dark += At(halfW - d, -halfH + 2).r < 0.5f;
        }
        EXPECT_EQ(dark, 0);
    }
    SaveIfAsked("seamless_panel");
}

TEST_F(RendererTest, PressedControlsSinkAndDarkenAndDisabledOnesTurnGrey) {
    Image* press = Add<Image>("press", {-150, 0, 0}, {200, 100}, kRed);
    Button* pressed = press->gameObject()->AddComponent<Button>();
    Image* off = Add<Image>("off", {150, 0, 0}, {200, 100}, kRed);
    Button* disabled = off->gameObject()->AddComponent<Button>();
    Draw();
    ExpectColor(At(-150, 48), kRed, "top edge before the press");
    pressed->SetPressed(true);
    disabled->SetInteractable(false);
    Draw();
    ExpectColor(At(-150, 48), Color::Black(), "the pressed button moved down 4 units");
    ExpectColor(At(-150, -52), {0.78f, 0, 0, 1}, "the pressed button is darker and lower");
    // Grey of the red's luminance (0.30), at half alpha over black.
    ExpectColor(At(150, 0), {0.15f, 0.15f, 0.15f, 1}, "disabled: grey at half alpha");
}

TEST_F(RendererTest, AlphaGroupsFadeWhatLiesBelow) {
    Image* parent = Add<Image>("group", {0, 0, 0}, {300, 300}, kRed);
    parent->gameObject()->AddComponent<AlphaGroup>()->alpha = 0.5f;
    Add<Image>("child", {0, 0, -1}, {100, 100}, kGreen, parent->gameObject());
    Draw();
    ExpectColor(At(100, 100), {0.5f, 0, 0, 1}, "the group's own widget");
    ExpectColor(At(0, 0), {0.25f, 0.5f, 0, 1}, "a child: green at half over half red");
}

TEST_F(RendererTest, ScrollAreasClipTheirContent) {
    auto* area = Add<ScrollArea>("list", {0, 0, 0}, {200, 200}, {0, 0, 0, 0});
    GameObject* content = engine().CreateObject("content", area->gameObject());
    area->content = content;
    Add<Image>("item", {0, 0, 0}, {400, 100}, kRed, content);
    Draw();
    ExpectColor(At(90, 0), kRed, "inside the area");
    ExpectColor(At(150, 0), Color::Black(), "clipped outside the area");
}

TEST_F(RendererTest, LabelsStayInsideTheirBoxAndRenderOnce) {
    Text* label = Add<Text>("label", {0, 0, 0}, {200, 60}, Color::White());
    label->text = "A long line of text that cannot fit a small panel as it is";
    label->fontSize = 40;
    Draw();
    int inside = 0, outside = 0;
    for (int y = -200; y <= 200; y += 2)
        for (int x = -300; x <= 300; x += 2) {
            const bool lit = At(static_cast<float>(x), static_cast<float>(y)).r > 0.5f;
            const bool inBox = std::abs(x) <= 100 && std::abs(y) <= 30;
            (inBox ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0) << "text spilled out of its box";

    const size_t renders = m_shot->stats().textRenders;
    Draw();
    Draw();
    EXPECT_EQ(m_shot->stats().textRenders, renders) << "an unchanged label is not rendered again";
    label->color = kGreen;  // a colour change is a tint, not a new rendering
    Draw();
    EXPECT_EQ(m_shot->stats().textRenders, renders);
    label->text = "Sell";
    Draw();
    EXPECT_EQ(m_shot->stats().textRenders, renders + 1);
}

TEST_F(RendererTest, PicturesAreTintedByTheirColour) {
    Image* coin = Add<Image>("coin", {0, 0, 0}, {200, 200}, Color::White());
    coin->sprite = m_rt->resources().FindSprite("Icon/Dice/1");
    ASSERT_TRUE(coin->sprite) << "the built dice pictures";
    Draw();
    const Color plain = At(-60, 60);
    EXPECT_GT(plain.r, 0.8f);
    EXPECT_GT(plain.g, 0.8f);
    coin->color = kRed;
    Draw();
    const Color tinted = At(-60, 60);
    EXPECT_GT(tinted.r, 0.8f);
    EXPECT_LT(tinted.g, 0.1f);
}

TEST_F(RendererTest, MeshesShowTheFacesTurnedToTheViewer) {
    Mesh* box = Add<Mesh>("box", {0, 0, 0}, {200, 200}, Color::White());
    box->lit = false;
    box->AddBox({0, 0, 0}, {200, 200, 200}, {kRed, kBlue, kGreen, kGreen, kGreen, kGreen});
    Draw();
    ExpectColor(At(0, 0), kRed, "front face");
    box->gameObject()->localRotation = Quat::FromEuler({0, 180, 0});
    Draw();
    ExpectColor(At(0, 0), kBlue, "turned round: the back face");
    box->gameObject()->localRotation = Quat::FromEuler({0, 45, 0});
    Draw();
    ExpectColor(At(60, 0), kGreen, "the right face, turned half towards the viewer");
    ExpectColor(At(-60, 0), kRed, "the front face, turned half away");
}

TEST_F(RendererTest, TheFingerprintChangesExactlyWhenThePictureWould) {
    Image* img = Add<Image>("img", {0, 0, 0}, {100, 100}, kRed);
    Text* label = Add<Text>("label", {0, 200, 0}, {300, 60}, Color::White());
    label->text = "Gold";
    // A renderer of its own: only fingerprints are compared.
    std::string error;
    auto font = sdl::FindFont({}, m_rt->resources().root(), &error);
    sdl::FontSet fonts(*font, 0);
    sdl::Renderer r(nullptr, fonts);
    const auto view = sdl::CanvasView::Fit(720, 1280);
    const uint64_t first = r.Prepare(engine(), view);
    EXPECT_EQ(r.Prepare(engine(), view), first) << "nothing changed";
    img->gameObject()->localPosition.x = 1;
    const uint64_t moved = r.Prepare(engine(), view);
    EXPECT_NE(moved, first);
    label->text = "Cash";
    EXPECT_NE(r.Prepare(engine(), view), moved);
    EXPECT_NE(r.Prepare(engine(), sdl::CanvasView::Fit(360, 640)), r.Prepare(engine(), view))
        << "window resized";
    // Japanese and English share a face, but not their line breaks.
    m_rt->device().SetLanguage(SystemLanguage::English);
    const uint64_t english = r.Prepare(engine(), view);
    m_rt->device().SetLanguage(SystemLanguage::Japanese);
    EXPECT_NE(r.Prepare(engine(), view), english) << "language changed";
    // The texts' own language, once the application sets one, rules over the device's.
    const uint64_t japanese = r.Prepare(engine(), view);
    m_rt->device().SetTextLanguage(SystemLanguage::Korean);
    EXPECT_NE(r.Prepare(engine(), view), japanese) << "text language set";
    m_rt->device().SetTextLanguage(std::nullopt);
    EXPECT_EQ(r.Prepare(engine(), view), japanese) << "back to the device's";
}

TEST(FontSet, FacesFollowTheLanguageAndMissingFontsSayWhatToInstall) {
    EXPECT_EQ(sdl::FaceFor(SystemLanguage::Korean), 1);
    EXPECT_EQ(sdl::FaceFor(SystemLanguage::Japanese), 0);
    EXPECT_EQ(sdl::FaceFor(SystemLanguage::English), 0);
    std::string error;
    EXPECT_FALSE(sdl::FindFont("/nonexistent/font.ttc", "/nonexistent", &error));
    EXPECT_EQ(error, "font file not found: /nonexistent/font.ttc");
}

TEST_F(RendererTest, KoreanJapaneseAndEnglishLabelsInTheHouseStyle) {
    Image* panel = Add<Image>("panel", {0, 0, 10}, {600, 900}, Color::FromHex("#24202A"));
    panel->shape = ImageShape::RoundedRect;
    panel->borderWidth = 2;
    struct Line {
        const char* text;
        float y;
        int size;
        SystemLanguage language;
    };
    const Line lines[] = {
        {"무기 강화", 340, 40, SystemLanguage::Korean},
        {"강화에 실패하면 무기가 파괴됩니다. 보호권을 사용하시겠습니까?", 220, 28, SystemLanguage::Korean},
        {"武器強化", 80, 40, SystemLanguage::Japanese},
        {"強化に失敗すると武器が壊れます。保護券を使いますか？", -40, 28, SystemLanguage::Japanese},
        {"Strengthen +57 Flame Edge", -180, 40, SystemLanguage::English},
        {"A failed attempt breaks the weapon unless you spend shields.", -300, 28, SystemLanguage::English},
    };
    for (const Line& l : lines) {
        m_rt->device().SetLanguage(l.language);  // the face follows the device language
        Text* t = Add<Text>("line", {0, l.y, 0}, {540, l.size * 3.0f}, Color::FromHex("#F4EFE8"));
        t->text = l.text;
        t->fontSize = l.size;
        Draw();
        const auto [inside, outside] =
            LitInsideOutside({0, l.y, 540, l.size * 3.0f}, {0, l.y, 700, l.size * 5.0f});
        EXPECT_GT(inside, 30) << l.text;
        EXPECT_EQ(outside, 0) << l.text << " left its box";
    }
    SaveIfAsked("languages");
}

TEST_F(RendererTest, A3DViewDrawsLitPicturesOfTheFacesTurnedToItInsideItsRectangle) {
    View3D* view = Add<View3D>("view", {0, 0, 0}, {400, 400}, Color::White());
    view->background = Color::FromHex("#404040");
    view->camera.position = {0, 0, 5};
    view->camera.fieldOfView = 60;
    GameObject* world = engine().CreateObject("world");
    view->world = world;
    GameObject* boxObj = engine().CreateObject("box", world);
    auto* box = boxObj->AddComponent<Model3D>();
    // The front shows a picture, red on its left half and green on its right; the back is blue.
    auto picture = std::make_shared<Bitmap>(8, 8, kRed);
    picture->FillRect(4, 0, 8, 8, kGreen);
    const int front = box->AddMaterial({picture, Color::White(), false});
    const int back = box->AddMaterial({nullptr, kBlue, false});
    const int side = box->AddMaterial({nullptr, Color::White(), true});
    const int faces[6] = {side, side, side, side, front, back};
    box->AddBox({0, 0, 0}, {2, 2, 2}, faces);
    Draw();
    SaveIfAsked("view3d");
    // 2 m at 4 m with a 60 degree field: about 0.43 of the view's height, some 170 units.
    ExpectColor(At(-40, 0), kRed, "the picture's left half");
    ExpectColor(At(40, 0), kGreen, "its right half");
    ExpectColor(At(0, 150), Color::FromHex("#404040"), "the view's background around the box");
    ExpectColor(At(300, 0), Color::Black(), "outside the view's rectangle");

    boxObj->localRotation = Quat::FromEuler({0, 180, 0});
    Draw();
    ExpectColor(At(-40, 0), kBlue, "turned round: the back face; the front is not drawn over it");
    ExpectColor(At(40, 0), kBlue, "turned round, right half");

    // The frame's fingerprint follows the models, which live outside the widget.
    std::string error;
    auto font = sdl::FindFont({}, m_rt->resources().root(), &error);
    sdl::FontSet fonts(*font, 0);
    sdl::Renderer fingerprints(nullptr, fonts);
    const auto canvas = sdl::CanvasView::Fit(720, 1280);
    const uint64_t before = fingerprints.Prepare(engine(), canvas);
    EXPECT_EQ(fingerprints.Prepare(engine(), canvas), before);
    boxObj->localPosition.x = 0.01f;
    EXPECT_NE(fingerprints.Prepare(engine(), canvas), before);
    boxObj->localPosition.x = 0;

    // Nothing leaves the rectangle, however near the box comes.
    boxObj->localPosition = {0, 0, 3.5f};
    Draw();
    ExpectColor(At(300, 0), Color::Black(), "still outside the view's rectangle");
    ExpectColor(At(0, 190), kBlue, "the face fills the view");
}

// A tinted copy of a picture is made for a tint asked for in two frames running, never for one
// asked for only in the frame at hand, however many parts that frame is drawn in (a rolling
// die's faces change their shade every frame).
TEST(BitmapCacheTest, ATintIsCopiedOnceAskedForInTwoFramesRunning) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(out) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out);
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
        sdl::BitmapCache cache(renderer);
        auto face = std::make_shared<const Bitmap>(8, 8, Color::White());
        const SDL_Color shade{200, 200, 200, 255}, other{180, 180, 180, 255};
        for (int part = 0; part < 3; ++part) EXPECT_EQ(cache.GetTinted(face, shade, 10), nullptr) << part;
        SDL_Texture* copy = cache.GetTinted(face, shade, 11);
        EXPECT_NE(copy, nullptr) << "the same shade in the next frame";
        EXPECT_EQ(cache.GetTinted(face, shade, 11), copy);
        EXPECT_EQ(cache.GetTinted(face, other, 12), nullptr);
        EXPECT_EQ(cache.GetTinted(face, other, 14), nullptr) << "not asked for in the frame between";
        EXPECT_NE(cache.GetTinted(face, other, 15), nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(out);
}

// See-through pieces of a 3D view (a faded model, a soft shadow) are blended over what lies
// beneath them once, in their own colours, with no seam where their triangles meet.
TEST_F(RendererTest, SeeThroughPiecesOfA3DViewBlendOnceWithoutSeams) {
    View3D* view = Add<View3D>("view", {0, 0, 0}, {400, 400}, Color::White());
    const Color bg = Color::FromHex("#404040");
    view->background = bg;
    view->camera.position = {0, 0, 5};
    view->camera.fieldOfView = 60;
    GameObject* world = engine().CreateObject("world");
    view->world = world;
    auto* box = engine().CreateObject("box", world)->AddComponent<Model3D>();
    // The front, some 170 units wide, red on its left half and blue on its right.
    auto picture = std::make_shared<Bitmap>(8, 8, kRed);
    picture->FillRect(4, 0, 8, 8, kBlue);
    const int front = box->AddMaterial({picture, Color::White(), false});
    const int plain = box->AddMaterial({nullptr, Color::White(), false});
    const int faces[6] = {plain, plain, plain, plain, front, plain};
    box->AddBox({0, 0, 0}, {2, 2, 2}, faces);
    box->color.a = 0.5f;
    Draw();
    SaveIfAsked("view3d-faded");
    auto half = [&](Color c) { return Color{(c.r + bg.r) / 2, (c.g + bg.g) / 2, (c.b + bg.b) / 2, 1}; };
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
    };
    // Every pixel of either half, across the diagonal the face's two triangles share.
    int wrong = 0;
    std::string first;
    for (float y = -70; y <= 70; ++y)
        for (float x = 8; x <= 70; ++x)
            for (const auto& [at, want] :
                 {std::pair{Vec2{-x, y}, half(kRed)}, std::pair{Vec2{x, y}, half(kBlue)}})
                if (!near(At(at.x, at.y), want) && wrong++ == 0)
                    first = std::to_string(at.x) + "," + std::to_string(at.y);
    EXPECT_EQ(wrong, 0) << "first at " << first;
    ExpectColor(At(0, 150), bg, "the background around the box");

    // A soft shadow on a white floor seen from above: dark beside its caster, none far away.
    box->gameObject()->SetActive(false);
    view->camera.position = {0, 5, 2};
    view->camera.target = {0, 0, 0};
    view->light.direction = {0, -1, 0};
    auto* floor = engine().CreateObject("floor", world)->AddComponent<Model3D>();
    floor->ground = true;
    floor->AddQuad({-3, 0, 3}, {3, 0, 3}, {3, 0, -3}, {-3, 0, -3},
                   floor->AddMaterial({nullptr, Color::White(), false}));
    GameObject* casterObj = engine().CreateObject("caster", world);
    casterObj->localPosition = {0, 0.1f, 0};
    auto* caster = casterObj->AddComponent<Model3D>();
    const int grey = caster->AddMaterial({nullptr, Color::FromHex("#808080"), false});
    const int greyFaces[6] = {grey, grey, grey, grey, grey, grey};
    caster->AddBox({0, 0, 0}, {0.2f, 0.2f, 0.2f}, greyFaces);
    caster->shadowSize = 1;
    Draw();
    SaveIfAsked("view3d-shadow");
    auto floorAt = [&](Vec3 p) {
        Vec2 c;
        EXPECT_TRUE(view->Project(p, view->WorldRect(), &c));
        return At(c.x, c.y);
    };
    const Color beside = floorAt({0.3f, 0, 0}), far = floorAt({1.5f, 0, 0});
    ExpectColor(far, Color::White(), "the floor away from the shadow");
    EXPECT_LT(beside.r, 0.75f) << "the shadow beside the caster";
    EXPECT_NEAR(beside.r, beside.b, 0.01f) << "a grey shadow";
    EXPECT_LT(beside.r, floorAt({0.3f, 0, 0.3f}).r - 0.02f) << "fainter towards its corners";
}

namespace {

// Drawing only what changed gives, frame after frame, the same pixels as drawing everything,
// and draws again no more than the changed widget's neighbourhood.
TEST_F(RendererTest, DrawingOnlyWhatChangedGivesTheSamePicture) {
    auto partial = NewOffscreen();
    ASSERT_TRUE(partial);
    Image* panel = Add<Image>("panel", {0, 200, 0}, {400, 300}, Color::FromHex("#24202A"));
    panel->cornerRadius = 16;
    Image* glow = Add<Image>("glow", {-100, -200, -1}, {80, 80}, Color::FromHex("#F08A24"));
    Text* label = Add<Text>("label", {0, 200, -2}, {360, 60}, Color::White());
    label->text = "+57 Flame Edge";
    label->fontSize = 40;
    auto same = [&](const char* step) { ExpectSamePicture(*partial, step); };
    const SDL_Rect first = partial->RenderChanged(engine());
    EXPECT_EQ(first.w, 720);
    same("first frame");
    EXPECT_EQ(partial->RenderChanged(engine()).w, 0);  // nothing changed: nothing drawn

    glow->gameObject()->localPosition.x = 100;  // a moving effect
    glow->color.a = 0.5f;
    const SDL_Rect moved = partial->RenderChanged(engine());
    same("glow moved");
    EXPECT_LT(moved.w * moved.h, 720 * 1280 / 20) << moved.w << "x" << moved.h;

    label->text = "+58 Flame Edge";
    partial->RenderChanged(engine());
    same("label changed");
    panel->gameObject()->SetActive(false);  // gone: what lay below shows again
    partial->RenderChanged(engine());
    same("panel hidden");
}

}  // namespace

namespace {

// A change wholly under a solid panel that stays above it draws nothing (a glow behind an open
// dialog); once it shows, or moves above the panel, or the panel goes, it is drawn again, with
// the same pixels as a full drawing.
TEST_F(RendererTest, ChangesUnderASolidPanelDrawNothingUntilTheyShow) {
    auto partial = NewOffscreen();
    ASSERT_TRUE(partial);
    Image* glow = Add<Image>("glow", {0, 0, 0}, {120, 120}, Color::FromHex("#F08A24"));
    glow->shape = ImageShape::Circle;
    Image* panel = Add<Image>("panel", {0, 0, -5}, {500, 500}, Color::FromHex("#24202A"));
    panel->cornerRadius = 24;
    panel->borderWidth = 2;
    panel->borderColor = Color::White();
    Text* label = Add<Text>("label", {0, 150, -6}, {360, 60}, Color::White());
    label->text = "Shop";
    label->fontSize = 40;
    auto same = [&](const char* step) { ExpectSamePicture(*partial, step); };
    partial->RenderChanged(engine());
    struct Step {
        const char* what;
        std::function<void()> change;
        bool drawn;
    };
    const Step steps[] = {
        {"breathing under the panel",
         [&] {
             glow->gameObject()->localScale = {1.3f, 1.3f, 1};
         },
         false},
        {"fading under the panel", [&] { glow->color.a = 0.6f; }, false},
        {"a label on the panel", [&] { label->text = "Shop!"; }, true},
        {"out from under the panel's edge", [&] { glow->gameObject()->localPosition.x = 240; }, true},
        {"back under it", [&] { glow->gameObject()->localPosition.x = 0; }, true},  // its old place shows
        {"under it again",
         [&] {
             glow->gameObject()->localScale = {1, 1, 1};
         },
         false},
        {"raised above the panel", [&] { glow->gameObject()->localPosition.z = -10; }, true},
        {"lowered below it", [&] { glow->gameObject()->localPosition.z = 0; }, true},
        {"a see-through panel", [&] { panel->color.a = 0.9f; }, true},
        {"changing below a see-through panel",
         [&] {
             glow->gameObject()->localScale = {1.2f, 1.2f, 1};
         },
         true},
        {"the panel solid again", [&] { panel->color.a = 1; }, true},
        {"the panel gone", [&] { panel->gameObject()->SetActive(false); }, true},
    };
    for (const Step& s : steps) {
        s.change();
        const SDL_Rect r = partial->RenderChanged(engine());
        EXPECT_EQ(r.w > 0, s.drawn) << s.what;
        same(s.what);
    }
}

// Pictures drawn at a size that changes every frame (a breathing glow) are copied at each size
// once and look as the scaled drawing did; copies no longer used are let go.
TEST_F(RendererTest, PicturesAtChangingSizesAreKeptAtEachSizeForAWhile) {
    Image* glow = Add<Image>("glow", {0, 0, 0}, {200, 200}, Color::FromHex("#F08A24"));
    glow->sprite = m_rt->resources().FindSprite("Icon/Dice/1");
    ASSERT_TRUE(glow->sprite);
    // The same picture turned by a hair is scaled and tinted by the renderer itself.
    Image* turned = Add<Image>("turned", {0, 300, 0}, {200, 200}, Color::FromHex("#F08A24"));
    turned->sprite = glow->sprite;
    turned->gameObject()->localRotation = Quat::FromEuler({0, 0, 0.01f});
    for (int i = 0; i < 40; ++i) {
        const float s = 0.9f + 0.2f * static_cast<float>(i % 20) / 20;
        glow->gameObject()->localScale = turned->gameObject()->localScale = {s, s, 1};
        Draw();
        if (i % 10 == 3) {
            for (const Vec2 p : {Vec2{-50, 50}, Vec2{0, 0}, Vec2{40, -60}, Vec2{-85 * s, 0}})
                ExpectColor(At(p.x, p.y), At(p.x, p.y + 300), "scale " + std::to_string(s), 0.08f);
        }
    }
    const size_t copies = m_shot->stats().exactCopies;
    EXPECT_GE(copies, 10u);
    EXPECT_LE(copies, 25u) << "one copy per drawn size, made again for none";
    glow->gameObject()->localScale = {1, 1, 1};
    for (int i = 0; i < 700; ++i) Draw();
    EXPECT_LE(m_shot->stats().exactCopies, 2u) << "sizes no longer drawn are let go";
}

}  // namespace
