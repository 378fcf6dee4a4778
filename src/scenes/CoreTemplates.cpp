// Inventory slot templates and the effects of the forge.
#include <cmath>
#include <string>
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/Builders.h"
#include "scenes/WidgetKit.h"
#include "ui/EffectSystem.h"
#include "weapons/UIInvenList.h"

namespace anvil {
using namespace platform;

namespace {

constexpr float kPi = 3.14159265f;

// Adds one more TweenAlpha at each call and sets every field itself, so a caller that needs a fade
// in step with a movement must pass that movement's duration, delay and style.
TweenAlpha* Fade(GameObject* o, float from, float to, float duration, float delay = 0,
                 TweenStyle style = TweenStyle::Once) {
    auto* t = o->AddComponent<TweenAlpha>();
    t->from = from;
    t->to = to;
    t->duration = duration;
    t->delay = delay;
    t->style = style;
    t->ease = Ease::Linear;
    return t;
}

// One slot: a frame, its contents (icon and count), the highlight and the "in use" mark.
UIInvenSlot* BuildSlot(GameObject* obj) {
    // Everything is built on the object passed in, so the same code serves a lone slot's root and
    // the two children of a slot group.
    auto* frame = obj->AddComponent<Image>();
    frame->size = {110, 110};
    // Only the object is passed in, so the sprite comes from the current engine's resources; an
    // engine must be current when a slot is built.
    frame->sprite = Engine::Current().resources().FindSprite("Icon/Frame/slot");
    auto* btn = obj->AddComponent<Button>();
    auto* slot = obj->AddComponent<UIInvenSlot>();
    slot->btnEvent = btn;
    ANVIL_BUILD(slot->chiled, kit::MakeObject, obj);
    // Icon and count hang under `chiled`, while frame, highlight and mark hang on the slot itself,
    // so the contents can be hidden without losing the frame. The icon sits 8 up and spans y -34
    // to 50; the count strip spans -52 to -24, inside the frame's edge at -55.
    ANVIL_BUILD(slot->icon, kit::MakeShape, slot->chiled, {0, 8, 0}, {84, 84}, Color::White(),
                ImageShape::Rectangle);
    kit::MakeShape(slot->chiled, "countBack", {0, -38, 0}, {96, 28}, {0, 0, 0, 0.55f})->cornerRadius = 8;
    ANVIL_BUILD(slot->itemCount, kit::MakeText, slot->chiled, "", {0, -38, 0}, {96, 28}, 22,
                kit::palette::kText);
    slot->itemCount->bold = true;
    // At 118 against the frame's 110, the highlight shows 4 beyond it on each side.
    ANVIL_BUILD(slot->selectImage, kit::Icon, obj, "Icon/Frame/slot_select", {0, 0, -0.1f}, 118);
    slot->selectImage->SetActive(false);
    Image* using_ = kit::MakeShape(obj, "imageUseing", {40, 40, -0.1f}, {22, 22}, kit::palette::kGreen,
                                   ImageShape::Circle);
    slot->imageUseing = using_->gameObject();
    slot->imageUseing->SetActive(false);
    return slot;
}

GameObject* BuildInvenSlot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIInvenSlot");
    BuildSlot(root);
    return root;
}

GameObject* BuildInvenSlotGroup(Engine& engine) {
    GameObject* root = engine.CreateObject("UIInvenSlotGroup");
    auto* group = root->AddComponent<UIInvenSlotGroup>();
    // Centres at -60 and 60 with slots 110 wide leave a gap of 10 and cover x -115 to 115, which
    // the lock's width of 232 just spans. The left slot is index 0 of the list.
    for (int i = 0; i < 2; ++i)
        group->invenSlotList.push_back(
            BuildSlot(kit::MakeObject(root, "slot" + std::to_string(i), {i == 0 ? -60.f : 60.f, 0, 0})));
    // The lock lies over both slots; they stay visible beneath it.
    Image* lock = kit::MakeImage(root, "btnLock", {0, 0, -0.2f}, {232, 114}, {0.09f, 0.08f, 0.1f, 0.72f});
    // The lock's z of -0.2 puts it in front of the slots' highlight and mark at -0.1. The price
    // text beside the cash icon starts empty.
    group->btnLock = lock->gameObject()->AddComponent<Button>();
    kit::Icon(lock->gameObject(), "cash", "Icon/Money/cash", {-26, 0, 0}, 44);
    ANVIL_BUILD(group->textNeedCost, kit::MakeText, lock->gameObject(), "", {24, 0, 0}, {60, 44}, 32,
                kit::palette::kCash);
    group->textNeedCost->bold = true;
    return root;
}

// The glow that stays with a weapon model: a soft halo, a breathing core and rising sparks;
// higher tiers carry more sparks.
GameObject* BuildWeaponFx(Engine& engine, int fx) {
    // One colour drives the whole glow: the halo takes it as it is, the core is mixed 30% towards
    // white and the sparks 45%.
    const Color c = EffectSystem::BandColor(fx);
    GameObject* root = engine.CreateObject("FX" + std::to_string(fx));
    root->AddComponent<EffectSystem>();
    kit::Icon(root, "halo", "Icon/Glow/ember", {0, 0, 0.02f}, 230, c);
    Image* core =
        kit::Icon(root, "core", "Icon/Glow/ember", {0, 0, 0.01f}, 150, Color::Lerp(c, Color::White(), 0.3f));
    kit::PingPong<TweenScale>(core->gameObject(), {0.9f, 0.9f, 1}, {1.08f, 1.08f, 1}, 1.4f);
    // Integer division groups the effects in fives: 1 to 5 give tier 0 and 3 sparks, 7 gives tier
    // 1 and 5 sparks, 25 gives tier 4 and 11 sparks.
    const int tier = (fx - 1) / 5;
    const int sparks = 3 + 2 * tier;
    const Color light = Color::Lerp(c, Color::White(), 0.45f);
    for (int i = 0; i < sparks; ++i) {
        // Spreads the sparks evenly from x -70 to 70; three of them stand at -70, 0 and 70. The
        // lower bound of 1 keeps the divisor from being zero should the count ever be 1.
        const float x = -70 + 140.0f * static_cast<float>(i) / static_cast<float>(std::max(1, sparks - 1));
        Image* s =
            kit::MakeShape(root, "spark" + std::to_string(i), {x, -40, 0}, {7, 7}, light, ImageShape::Circle);
        auto* rise = s->gameObject()->AddComponent<TweenPosition>();
        rise->from = {x, -50, 0};
        rise->to = {x + (i % 2 ? 10.f : -10.f), 80, 0};
        // Durations cycle through 1.6, 1.85 and 2.1 s and the delays grow by 0.3 s, so the sparks
        // do not rise in step.
        rise->duration = 1.6f + 0.25f * static_cast<float>(i % 3);
        rise->delay = 0.3f * static_cast<float>(i);
        rise->style = TweenStyle::Loop;
        rise->ease = Ease::Linear;
        // Shares the rise's duration, delay and loop, so a spark is fully faded when it reaches
        // the top and its jump back to the bottom is not seen. Change the two together.
        Fade(s->gameObject(), 1, 0, rise->duration, rise->delay, TweenStyle::Loop);
    }
    return root;
}

}  // namespace

// Each part carries its own one-shot tweens: the flash is gone after 0.3 s, the ring after 0.45 s
// and the sparks after 0.5 s. The root is switched off last, once all its parts are in place.
GameObject* MakeAttemptEffect(GameObject* parent, const char* name, Color color) {
    GameObject* root = kit::MakeObject(parent, name);
    root->AddComponent<EffectSystem>();
    Image* flash = kit::MakeShape(root, "flash", {0, 0, 0}, {240, 240}, {color.r, color.g, color.b, 0.35f},
                                  ImageShape::Circle);
    Fade(flash->gameObject(), 1, 0, 0.3f);
    // The faint fill is needed because a border on a fully clear fill would not draw.
    Image* ring = kit::MakeShape(root, "ring", {0, 0, -0.01f}, {160, 160}, {color.r, color.g, color.b, 0.08f},
                                 ImageShape::Circle);
    ring->borderWidth = 6;
    ring->borderColor = color;
    auto* grow = ring->gameObject()->AddComponent<TweenScale>();
    // Scales the 160 ring from 64 to 336 across.
    grow->from = {0.4f, 0.4f, 1};
    grow->to = {2.1f, 2.1f, 1};
    grow->duration = 0.45f;
    Fade(ring->gameObject(), 1, 0, 0.45f);
    const Color light = Color::Lerp(color, Color::White(), 0.5f);
    for (int i = 0; i < 10; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 10;
        Image* s = kit::MakeShape(root, "spark" + std::to_string(i), {}, {16, 5}, light);
        s->cornerRadius = 2;
        // Turns each bar to lie along its line of flight; the angle is in radians for cos and sin
        // and in degrees here. Spark 1 flies out at 36 degrees, from radius 40 to 190.
        s->gameObject()->localRotation = Quat::FromEuler({0, 0, a * 180 / kPi});
        auto* fly = s->gameObject()->AddComponent<TweenPosition>();
        fly->from = {std::cos(a) * 40, std::sin(a) * 40, -0.02f};
        fly->to = {std::cos(a) * 190, std::sin(a) * 190, -0.02f};
        fly->duration = 0.5f;
        Fade(s->gameObject(), 1, 0, 0.5f);
    }
    root->SetActive(false);
    return root;
}

GameObject* MakeBrokeEffect(GameObject* parent) {
    GameObject* root = kit::MakeObject(parent, "brokeEffect");
    root->AddComponent<EffectSystem>();
    Image* flash =
        kit::MakeShape(root, "flash", {}, {340, 340}, {0.9f, 0.28f, 0.3f, 0.5f}, ImageShape::Circle);
    Fade(flash->gameObject(), 1, 0, 0.5f);
    for (int i = 0; i < 12; ++i) {
        // The 0.3 offset turns the ring of shards by 9 degrees, so that none flies exactly level
        // or straight up.
        const float a = 2 * kPi * (static_cast<float>(i) + 0.3f) / 12;
        // Distances cycle through 140, 180 and 220 so the shards do not form a neat circle. Shard
        // 0, at 9 degrees, ends near (138, -98) after the drop of 120.
        const float reach = 140 + 40 * static_cast<float>(i % 3);
        // The header names the "shard" prefix as part of this effect, so keep it when changing the
        // pieces.
        Image* s = kit::MakeShape(root, "shard" + std::to_string(i), {}, {22, 10}, Color::White(),
                                  ImageShape::Rectangle);
        auto* fly = s->gameObject()->AddComponent<TweenPosition>();
        fly->from = {std::cos(a) * 20, std::sin(a) * 20, -0.02f};
        // Pieces fly apart and drop.
        fly->to = {std::cos(a) * reach, std::sin(a) * reach - 120, -0.02f};
        fly->duration = 0.8f;
        auto* spin = s->gameObject()->AddComponent<TweenRotation>();
        // 57.3 turns radians into degrees. A shard starts aligned with its flight, then odd ones
        // turn 300 degrees one way and even ones the other.
        spin->from = {0, 0, a * 57.3f};
        spin->to = {0, 0, a * 57.3f + (i % 2 ? 300.f : -300.f)};
        spin->duration = 0.8f;
        // The shards stay solid for 0.5 s and are gone at 0.9 s, just after flight and spin end at
        // 0.8 s.
        Fade(s->gameObject(), 1, 0, 0.4f, 0.5f);
    }
    root->SetActive(false);
    return root;
}

// Coins thrown up from a sold weapon; the burst removes itself once played.
GameObject* BuildCoinBurst(Engine& engine) {
    // Unlike the attempt and broke effects, this root is left active.
    GameObject* root = engine.CreateObject("coins");
    root->AddComponent<EffectSystem>();
    root->AddComponent<Effect_Destroy>();
    for (int i = 0; i < 9; ++i) {
        // Nine coins fan out from one point to x -120 to 120 in steps of 30, reaching heights of
        // 140, 165 and 190 in turn.
        const float x = -120 + 30.0f * static_cast<float>(i);
        Image* c = kit::Icon(root, "coin" + std::to_string(i), "Icon/Money/gold", {}, 44);
        auto* fly = c->gameObject()->AddComponent<TweenPosition>();
        fly->from = {0, -20, 0};
        fly->to = {x, 140 + 25.0f * static_cast<float>(i % 3), 0};
        fly->duration = 0.6f;
        fly->delay = 0.03f * static_cast<float>(i);
        // The fade is not staggered like the flight: all coins start fading at 0.7 s and are gone
        // at 1.2 s, while the last one, delayed by 0.24 s, lands at 0.84 s.
        Fade(c->gameObject(), 1, 0, 0.5f, 0.7f);
    }
    return root;
}

void RegisterCoreTemplates(Resources& resources) {
    resources.RegisterTemplate("FX/coins", BuildCoinBurst);
    resources.RegisterTemplate("UI/UIInvenSlot", BuildInvenSlot);
    resources.RegisterTemplate("UI/UIInvenSlotGroup", BuildInvenSlotGroup);
    // `fx` is captured by value so each builder keeps its own number; a reference would dangle
    // once the loop is over. The paths carry no leading zeros: "FX/1", not "FX/01".
    for (int fx = 1; fx <= 25; ++fx)
        resources.RegisterTemplate("FX/" + std::to_string(fx),
                                   [fx](Engine& e) { return BuildWeaponFx(e, fx); });
}

}  // namespace anvil
