// Scene builders.
#include "scenes/Scenes.h"

#include "game/UIBtnSceneLoad.h"
#include "game/UIIntroDlg.h"
#include "game/UIMainDlg.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/Builders.h"
#include "scenes/DiceScene.h"
#include "scenes/MainScene.h"
#include "scenes/WidgetKit.h"

namespace anvil {

using namespace platform;

namespace {

// Two triangles' worth of helpers for the anvil: faces are turned to face away from `inside`.
void Face(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Color color) {
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const Vec3 out = a - inside;
    // Counter-clockwise seen from outside means the cross product points inwards.
    if (n.x * out.x + n.y * out.y + n.z * out.z > 0) std::swap(b, c);
    m.AddTriangle(a, b, c, color);
}

// The intro's centrepiece: a steel anvil in three dimensions with a glowing bar on its face.
// Each part is a convex mesh of its own, listed from the bottom up: seen from above, a part
// drawn later is never behind one drawn earlier.
GameObject* MakeAnvil(GameObject* parent) {
    GameObject* o = kit::MakeObject(parent, "anvil", {0, 90, 0});
    const Color steel = Color::FromHex("#9AABBE"), dark = Color::FromHex("#6C7C8E"),
                foot = Color::FromHex("#58667A");
    auto part = [&](const char* name) {
        auto* m = kit::MakeObject(o, name)->AddComponent<Mesh>();
        m->size = {0, 0};
        return m;
    };
    part("foot")->AddBox({0, -118, 0}, {250, 36, 160}, {foot});
    part("step")->AddBox({0, -82, 0}, {190, 36, 120}, {dark});
    part("waist")->AddBox({0, -38, 0}, {120, 56, 84}, {dark});
    part("heel")->AddBox({188, 12, 0}, {40, 48, 108}, {steel});
    part("body")->AddBox({20, 18, 0}, {300, 60, 120}, {steel});
    // The horn: a pyramid from the body's left end to a point.
    Mesh* horn = part("horn");
    const Vec3 tip{-262, 34, 0}, inside{-160, 18, 0};
    const Vec3 ul{-130, 48, -50}, ur{-130, 48, 50}, ll{-130, -6, -34}, lr{-130, -6, 34};
    Face(*horn, ul, ur, tip, inside, steel);
    Face(*horn, ll, ul, tip, inside, steel);
    Face(*horn, ur, lr, tip, inside, steel);
    Face(*horn, lr, ll, tip, inside, dark);
    // The hot bar glows: not shaded.
    Mesh* hot = part("bar");
    hot->lit = false;
    hot->AddBox({30, 58, 0}, {150, 20, 36},
                {Color::FromHex("#FFB347"), Color::FromHex("#F08A24"), Color::FromHex("#E0661A"),
                 Color::FromHex("#F5A040"), Color::FromHex("#FFD27A"), Color::FromHex("#C4501A")});
    o->localRotation = Quat::FromEuler({-20, -28, 0});
    auto* swing = o->AddComponent<TweenRotation>();
    swing->from = {-20, -95, 0};
    swing->to = {-20, -28, 0};
    swing->duration = 0.9f;
    swing->ease = Ease::EaseOut;
    return o;
}

void BuildIntro(Engine& engine) {
    GameObject* root = kit::MakeUiRoot(engine);
    GameObject* dlg = kit::MakeObject(root, "introDlg");
    auto* intro = dlg->AddComponent<UIIntroDlg>();

    // Warm light of the forge behind the anvil.
    kit::Icon(dlg, "glow", "Icon/Glow/ember", {0, 40, 5}, 720);

    auto* title = kit::MakeText(dlg, "textTitle", "A\u200AN\u200AV\u200AI\u200AL", {0, 430}, {640, 150}, 112,
                                kit::palette::kEmber);
    title->bold = true;
    kit::PopIn(title->gameObject(), {.duration = 0.35f});
    kit::MakeShape(dlg, "rule", {0, 340}, {260, 4}, kit::palette::kGold);

    // The tagline is the first text the player sees, so the tables load here.
    kit::Caption(dlg, "textTagline", 2000, {0, 290}, {640, 60}, 28, kit::palette::kGold);

    MakeAnvil(dlg);

    Button* start = kit::MakeButton(dlg, "btnStart", "▶", {0, -330}, {360, 128});
    start->gameObject()->AddComponent<UIBtnSceneLoad>()->loadSceneName = "MainScene";
    kit::CaptionOf(start)->fontSize = 64;
    kit::PopIn(start->gameObject(), {.duration = 0.25f, .delay = 0.25f});
    start->gameObject()->localScale = Vec3::One();  // it stands at full size until its pop begins

    kit::MakeText(dlg, "textVersion", std::string("v").append(engine.device().version()), {0, -596},
                  {640, 40}, 22, kit::palette::kMuted);

    intro->talkDlg = BuildTalkPanel(dlg);
}

void BuildMain(Engine& engine) { BuildMainScene(engine); }

void BuildDice(Engine& engine) { BuildDiceScene(engine); }

struct SceneEntry {
    const char* name;
    void (*build)(Engine&);
};
constexpr SceneEntry kScenes[] = {
    {"IntroScene", BuildIntro}, {"MainScene", BuildMain}, {"DiceScene", BuildDice}};

}  // namespace

const std::vector<std::string>& SceneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const SceneEntry& s : kScenes) v.emplace_back(s.name);
        return v;
    }();
    return names;
}

void RegisterScenes(Engine& engine) {
    for (const SceneEntry& s : kScenes) engine.RegisterScene(s.name, s.build);
}

std::string ShownMode(const Engine& engine) {
    const std::string& scene = engine.activeSceneName();
    if (scene != "MainScene" || !UIMainDlg::Instance()) return scene;
    const int slot = static_cast<int>(UIMainDlg::Instance()->getState());
    for (const MainTab& tab : MainTabs())
        if (tab.slot == slot) return tab.name;
    return scene;
}

bool HasMode(const Engine& engine, std::string_view name) {
    if (engine.HasScene(name)) return true;
    if (!engine.HasScene("MainScene")) return false;
    for (const MainTab& tab : MainTabs())
        if (name == tab.name) return true;
    return false;
}

}  // namespace anvil
