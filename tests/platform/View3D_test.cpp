// The 3D view without a backend: projection, faces turned away left out, light, the order in
// which models are drawn (the ground first, then whatever may hide another after it), shadows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/View3D.h"
#include "support/TestRun.h"

using namespace platform;

namespace {

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

class View3DTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        world = e().CreateObject("world");
        view = e().CreateObject("view")->AddComponent<View3D>();
        view->size = {200, 200};
        view->world = world;
        view->camera.position = {0, 0, 5};
        view->camera.target = {0, 0, 0};
        view->camera.fieldOfView = 90;
    }
    // A box of `size` at `at` whose faces are all `color`, except +z red and -z blue when asked.
    Model3D* Box(const char* name, Vec3 at, Vec3 size, bool markFrontAndBack = false) {
        GameObject* o = e().CreateObject(name, world);
        o->localPosition = at;
        auto* m = o->AddComponent<Model3D>();
        const int plain = m->AddMaterial({nullptr, Color::White(), false});
        const int red = markFrontAndBack ? m->AddMaterial({nullptr, kRed, false}) : plain;
        const int blue = markFrontAndBack ? m->AddMaterial({nullptr, kBlue, false}) : plain;
        const int faces[6] = {plain, plain, plain, plain, red, blue};
        m->AddBox({0, 0, 0}, size, faces);
        return m;
    }
    DrawList Build() {
        DrawList list;
        view->Build(view->WorldRect(), Color::White(), list);
        return list;
    }
    GameObject* world = nullptr;
    View3D* view = nullptr;
};

}  // namespace

TEST_F(View3DTest, PointsProjectThroughTheCameraOntoTheRectangle) {
    const Rect rect{10, -20, 200, 100};  // twice as wide as high
    struct Case {
        Vec3 world;
        Vec2 canvas;
    };
    // 90 degrees high: at 5 m away the rectangle's height spans 10 m, its width 20 m.
    const Case cases[] = {
        {{0, 0, 0}, {10, -20}},       {{0, 5, 0}, {10, 30}}, {{10, 0, 0}, {110, -20}},
        {{-5, -2.5f, 0}, {-40, -45}}, {{0, 5, -5}, {10, 5}},  // twice as far: half as high
    };
    for (const Case& c : cases) {
        Vec2 got;
        ASSERT_TRUE(view->Project(c.world, rect, &got));
        EXPECT_NEAR(got.x, c.canvas.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(got.y, c.canvas.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
    }
    EXPECT_FALSE(view->Project({0, 0, 6}, rect, nullptr)) << "behind the camera";
}

TEST_F(View3DTest, OnlyTheFacesTurnedToTheCameraAreDrawn) {
    Model3D* box = Box("box", {0, 0, 0}, {2, 2, 2}, true);
    struct Case {
        Vec3 euler;
        size_t triangles;
        Color color;  // of the face seen head on, when one face is seen
    };
    const Case cases[] = {
        {{0, 0, 0}, 2, kRed},
        {{0, 180, 0}, 2, kBlue},  // turned round: the back face, never both
        {{0, 45, 0}, 4, {}},      // two faces, each half turned away
        {{35, 45, 0}, 6, {}},     // a corner: three faces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y);
        box->gameObject()->localRotation = Quat::FromEuler(c.euler);
        const DrawList list = Build();
        ASSERT_EQ(list.triangleCount(), c.triangles);
        if (c.triangles == 2) {
            for (const auto& v : list.vertices) EXPECT_EQ(v.color, c.color);
        }
    }
}

TEST_F(View3DTest, LitFacesAreBrighterTheMoreTheyFaceTheLight) {
    Model3D* box = Box("box", {0, 0, 0}, {2, 2, 2});
    box->materials[0].lit = true;
    view->light = {{0, 0, -1}, 0.4f, 0.6f};  // shining straight away from the camera
    box->gameObject()->localRotation = Quat::Identity();
    EXPECT_NEAR(Build().vertices[0].color.r, 1.0f, 1e-5f);
    view->light.direction = {1, 0, 0};  // from the side: only the ambient share
    EXPECT_NEAR(Build().vertices[0].color.r, 0.4f, 1e-5f);
    box->color = {1, 1, 1, 0.5f};  // a fading model blends
    const DrawList faded = Build();
    EXPECT_TRUE(faded.runs[0].blend);
    EXPECT_FLOAT_EQ(faded.vertices[0].color.a, 0.5f);
}

TEST_F(View3DTest, GroundFirstThenWhatMayHideAnotherAfterIt) {
    // Seen from above and in front, as the dice table is.
    view->camera.position = {0, 5, 4};
    view->camera.target = {0, 0, 0};
    view->camera.fieldOfView = 50;
    Model3D* floor = Box("floor", {0, -0.05f, 0}, {2, 0.1f, 2.4f});
    floor->ground = true;
    Model3D* wall = Box("wallRight", {1.1f, 0.1f, 0}, {0.2f, 0.3f, 2.8f});
    Model3D* die = Box("die", {0.85f, 0.1f, -1.0f}, {0.2f, 0.2f, 0.2f});
    Model3D* front = Box("wallNear", {0, 0.1f, 1.3f}, {2, 0.3f, 0.2f});
    Model3D* behind = Box("dieBehindNear", {-0.5f, 0.1f, 1.05f}, {0.2f, 0.2f, 0.2f});
    // The die by the side wall is farther from the camera than the wall's middle, yet the camera
    // sees it in front of the wall; the die behind the near wall is hidden by it.
    ASSERT_GT((die->gameObject()->WorldPosition() - view->camera.position).Length(),
              (wall->gameObject()->WorldPosition() - view->camera.position).Length());
    const auto order = view->ModelsInOrder();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], floor);
    auto pos = [&](const Model3D* m) { return std::find(order.begin(), order.end(), m) - order.begin(); };
    EXPECT_LT(pos(wall), pos(die));
    EXPECT_LT(pos(behind), pos(front));

    // Hidden, inactive or disabled models are not drawn.
    die->gameObject()->SetActive(false);
    behind->SetEnabled(false);
    EXPECT_EQ(view->ModelsInOrder().size(), 3u);
}

TEST_F(View3DTest, ShadowsLieOnTheGroundAndFadeAsTheCasterRises) {
    view->camera.position = {0, 5, 4};
    view->camera.target = {0, 0, 0};
    view->light.direction = {0, -1, 0};
    Model3D* die = Box("die", {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f});
    die->shadowSize = 0.3f;
    auto shadow = [&]() -> std::pair<float, float> {  // alpha and width on the canvas
        for (const auto& run : Build().runs)
            if (run.texture == View3D::ShadowPicture()) {
                DrawList list;
                view->Build(view->WorldRect(), Color::White(), list);
                const auto* v = &list.vertices[run.firstVertex];
                return {v[0].color.a, std::abs(v[1].position.x - v[0].position.x)};
            }
        return {0, 0};
    };
    const auto [restAlpha, restWidth] = shadow();
    EXPECT_NEAR(restAlpha, view->shadowStrength, 1e-4f);
    die->gameObject()->localPosition.y = 0.6f;
    const auto [highAlpha, highWidth] = shadow();
    EXPECT_GT(highAlpha, 0);
    EXPECT_LT(highAlpha, restAlpha);
    EXPECT_GT(highWidth, restWidth);
    die->gameObject()->localPosition.y = 0.1f + view->shadowFadeHeight + 0.01f;
    EXPECT_EQ(shadow().first, 0) << "too high to cast one";
    // The shadow goes before the caster.
    die->gameObject()->localPosition.y = 0.1f;
    const DrawList list = Build();
    ASSERT_EQ(list.runs.size(), 2u);
    EXPECT_EQ(list.runs[0].texture, View3D::ShadowPicture());
    EXPECT_TRUE(list.runs[0].blend);
}
