// The dice table drawn headless: two dice on the felt seen through the 3D view, mid-roll and at
// rest, read back pixel by pixel (and written as PNGs with ANVIL_TEST_SHOTS=DIR).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "dice/DiceObject.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Runtime.h"
#include "platform/View3D.h"
#include "platform/Widgets.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "scenes/DiceTableBuilder.h"
#include "support/TestRun.h"

using namespace platform;
using anvil::DiceObject;

namespace {

class DiceViewTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        std::string error;
        auto font = sdl::FindFont({}, rt->resources().root(), &error);
        ASSERT_TRUE(font) << error;
        shot = sdl::Offscreen::Create(*font, &error);
        ASSERT_TRUE(shot) << error;
        table = anvil::MakeDiceTable(e());
        for (int i = 0; i < 2; ++i) {
            dice[i] = anvil::MakeDice(table.world, "dice" + std::to_string(i), "", {-0.3f + 0.6f * i, 0, 0});
            dice[i]->onResult.AddListener(
                [this, i](DiceObject*, const std::string&, int32_t v) { result[i] = v; });
        }
        view = anvil::MakeDiceView(e().CreateObject("UIRoot"), table, {0, 0, 0}, {720, 1280});
    }
    void TearDown() override {
        shot.reset();
        PlatformTest::TearDown();
    }
    void Throw() {
        for (int i = 0; i < 2; ++i) {
            const Vec3 at = table.positionList[static_cast<size_t>(i) * 3]->WorldPosition();
            const Vec3 to = table.table->WorldPosition() - at;
            dice[i]->Roll(at, to * (1 / to.Length()), 13, 16);
        }
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / Engine::kFixedStep + 0.5f); ++i)
            e().Frame(Engine::kFixedStep);
    }
    // The pixel where a world point is drawn.
    Color At(Vec3 world) {
        Vec2 c;
        EXPECT_TRUE(view->Project(world, view->WorldRect(), &c));
        return shot->PixelAt(static_cast<int>(std::lround(c.x + 359.5f)),
                             static_cast<int>(std::lround(639.5f - c.y)));
    }
    void SaveIfAsked(const std::string& name) {
        if (const char* dir = std::getenv("ANVIL_TEST_SHOTS"); dir && *dir) {
            EXPECT_EQ(shot->SavePng(std::filesystem::path(dir) / (name + ".png")), "");
        }
    }

    std::unique_ptr<sdl::Offscreen> shot;
    anvil::DiceTable table;
    std::array<DiceObject*, 2> dice{};
    std::array<int, 2> result{};
    View3D* view = nullptr;
};

bool IsDieWhite(Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.55f && std::abs(c.r - c.b) < 0.2f; }
bool IsFelt(Color c) { return c.g > c.r + 0.15f && c.g > c.b + 0.1f; }
bool IsWood(Color c) { return c.r > c.g + 0.1f && c.g > c.b; }

}  // namespace

TEST_F(DiceViewTest, TwoDiceOnTheFeltMidRollAndAtRest) {
    Throw();
    Seconds(0.5f);
    shot->Render(e());
    SaveIfAsked("dice3d-midroll");
    for (DiceObject* d : dice) EXPECT_TRUE(d->rolling);

    Seconds(6);
    ASSERT_NE(result[0], 0);
    ASSERT_NE(result[1], 0);
    shot->Render(e());
    SaveIfAsked("dice3d-rest");
    for (DiceObject* d : dice) {
        // The top face of a resting die, between its pips, is the die's white.
        const Vec3 top = d->gameObject()->WorldPosition() + Vec3{0, anvil::DiceTableLayout::kDieSize / 2, 0};
        const float q = anvil::DiceTableLayout::kDieSize * 0.12f;
        int white = 0;
        for (Vec3 off : {Vec3{q, 0, 0}, Vec3{-q, 0, 0}, Vec3{0, 0, q}, Vec3{0, 0, -q}})
            white += IsDieWhite(At(top + off));
        EXPECT_GE(white, 2) << d->gameObject()->name();
    }
    // Felt between and around the dice, wood on the rim.
    using L = anvil::DiceTableLayout;
    for (Vec3 p : {Vec3{0, 0, -L::kFeltDepth * 0.4f}, Vec3{-L::kFeltWidth * 0.4f, 0, L::kFeltDepth * 0.4f}})
        EXPECT_TRUE(IsFelt(At(p))) << p.x << "," << p.z;
    const Color rim = At({0, L::kRimHeight, -L::kFeltDepth / 2 - L::kRimWidth / 2});
    EXPECT_TRUE(IsWood(rim)) << rim.r << "," << rim.g << "," << rim.b;
}

// Drawing only what changed, frame after frame of a throw, gives exactly the picture of drawing
// everything: the dice and their shadows leave no trail where they were, the table kept beneath
// them matches the table drawn afresh (also after what lies beneath it changed), and little more
// than the dice is drawn again.
TEST_F(DiceViewTest, DrawingOnlyWhatMovedGivesTheWholePictureThroughAThrow) {
    // As the dice scene has it: a band of the canvas, the table over the screen's own backdrop.
    view->gameObject()->localPosition = {0, 96, 5};
    view->size = {720, 600};
    view->camera.fieldOfView = 23;
    view->background = {0, 0, 0, 0};
    GameObject* back = e().CreateObject("back", view->gameObject()->parent());
    back->localPosition = {0, 0, 10};
    auto* fill = back->AddComponent<Image>();
    fill->size = {720, 1280};
    fill->color = Color::FromHex("#17141A");

    std::string error;
    auto font = sdl::FindFont({}, rt->resources().root(), &error);
    auto partial = sdl::Offscreen::Create(*font, &error);
    ASSERT_TRUE(partial) << error;
    auto same = [&](int frame) {
        shot->Render(e());
        const std::vector<uint32_t> whole = shot->Pixels(), part = partial->Pixels();
        ASSERT_EQ(whole.size(), part.size());
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(whole[i], part[i]) << "frame " << frame << " at " << i % 720 << "," << i / 720;
    };
    partial->RenderChanged(e());
    same(0);
    double drawn = 0;
    int frames = 0;
    for (int round = 0; round < 2; ++round) {  // the second throw starts where the first left them
        Throw();
        for (int f = 0; f < 120; ++f, ++frames) {
            // What lies beneath the table changes now and then: the kept table must follow.
            if (f == 60) fill->color = round == 0 ? Color::FromHex("#202A30") : Color::FromHex("#17141A");
            e().Frame(Engine::kFixedStep);
            partial->RenderChanged(e());
            for (const SDL_Rect& r : partial->lastDamageRects()) drawn += static_cast<double>(r.w) * r.h;
            same(frames + 1);
            if (HasFatalFailure()) return;
        }
    }
    // Mostly the dice' neighbourhood, not the view.
    EXPECT_LT(drawn / frames, 720.0 * 600 / 4);
}
