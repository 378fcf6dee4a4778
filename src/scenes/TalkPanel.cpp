// The smith and his speech panel: a picture that moves by its clips, a panel that slides up.
#include "scenes/Builders.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/AnimationPlayer.h"
#include "platform/GameObject.h"
#include "scenes/WidgetKit.h"
#include "ui/UITalkDlg.h"
#include "ui/UITalkText.h"

namespace anvil {

using namespace platform;

namespace {

// Keys of one channel of the picture "body", spread evenly over `length`.
std::vector<Keyframe<Vec3>> Spread(float length, std::initializer_list<Vec3> values) {
    std::vector<Keyframe<Vec3>> keys;
    // With n values there are n-1 gaps, so the first key falls at 0 and the last at `length`: four
    // values over 0.7 get keys near 0, 0.233, 0.467 and 0.7. A single value takes step 0 and one
    // key at time 0, which avoids a division by zero. An empty list returns no keys, and the size
    // test keeps its unsigned size from wrapping at minus one.
    const float step = values.size() > 1 ? length / static_cast<float>(values.size() - 1) : 0;
    float t = 0;
    for (Vec3 v : values) {
        keys.push_back({t, v});
        t += step;
    }
    return keys;
}
// Spaces its keys as Spread does, each value being a turn in degrees about the z axis.
std::vector<Keyframe<Quat>> Tilt(float length, std::initializer_list<float> degrees) {
    std::vector<Keyframe<Quat>> keys;
    const float step = degrees.size() > 1 ? length / static_cast<float>(degrees.size() - 1) : 0;
    float t = 0;
    for (float d : degrees) {
        keys.push_back({t, Quat::FromEuler({0, 0, d})});
        t += step;
    }
    return keys;
}

// The key lists of one clip. A gesture fills just the channels it moves and leaves the others
// empty, as `{}`.
struct Channels {
    std::vector<Keyframe<Vec3>> position;
    std::vector<Keyframe<Quat>> rotation;
    std::vector<Keyframe<Vec3>> scale;
};

// The curve's path has to match the name of the picture BuildTalkPanel puts under the object that
// carries the player. Rename one without the other and the clips no longer name the smith's
// picture. `length` should equal the length given to Spread or Tilt, so that the last key lands on
// the clip's end.
AnimationClip Clip(const char* name, float length, bool loop, Channels ch) {
    TransformCurve curve;
    curve.path = "body";
    curve.position = std::move(ch.position);
    curve.rotation = std::move(ch.rotation);
    curve.scale = std::move(ch.scale);
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    c.curves.push_back(std::move(curve));
    return c;
}

// The smith's gestures: the talking lines loop, the gestures play once, idle breathes.
void AddSmithClips(AnimationPlayer& player) {
    // First and last keys are equal, so the loop restarts without a jump. VG_Talk keeps the same
    // rule.
    player.AddClip(
        Clip("VG_Idle", 2.0f, true, Channels{Spread(2.0f, {{0, 0, 0}, {0, 6, 0}, {0, 0, 0}}), {}, {}}));
    player.AddClip(Clip("VG_Wave", 1.0f, false, Channels{{}, Tilt(1.0f, {0, 12, -10, 12, -10, 0}), {}}));
    player.AddClip(Clip(
        "VG_Hammer", 0.7f, false,
        Channels{
            Spread(0.7f, {{0, 0, 0}, {0, 14, 0}, {0, -12, 0}, {0, 0, 0}}), Tilt(0.7f, {0, 18, -22, 0}), {}}));
    player.AddClip(Clip("VG_Talk", 0.5f, true,
                        Channels{{}, {}, Spread(0.5f, {{1, 1, 1}, {1.03f, 0.97f, 1}, {1, 1, 1}})}));
    // The two equal middle keys hold the lean: keys fall at 0, 0.3, 0.6 and 0.9, so he stays 24 to
    // the right from 0.3 to 0.6.
    player.AddClip(Clip("VG_Point", 0.9f, false,
                        Channels{Spread(0.9f, {{0, 0, 0}, {24, 4, 0}, {24, 4, 0}, {0, 0, 0}}), {}, {}}));
    // Held like VG_Point: the three nines fall at 0.35, 0.7 and 1.05.
    player.AddClip(Clip("VG_Think", 1.4f, false, Channels{{}, Tilt(1.4f, {0, 9, 9, 9, 0}), {}}));
    player.AddClip(
        Clip("VG_Laugh", 0.8f, false,
             Channels{Spread(0.8f, {{0, 0, 0}, {0, 7, 0}, {0, 0, 0}, {0, 7, 0}, {0, 0, 0}}), {}, {}}));
    player.AddClip(Clip("VG_Cheer", 0.8f, false,
                        Channels{Spread(0.8f, {{0, 0, 0}, {0, 44, 0}, {0, 0, 0}}),
                                 {},
                                 Spread(0.8f, {{1, 1, 1}, {1.1f, 1.1f, 1}, {1, 1, 1}})}));
}

}  // namespace

UITalkDlg* BuildTalkPanel(GameObject* parent) {
    // Behind the intro's buttons: while it slides up it never takes their touches.
    GameObject* root = kit::MakeObject(parent, "talkDlg", {0, -140, 1});

    // The smith stands above the panel's left end, beside the anvil, and pops in with it.
    GameObject* smith = kit::MakeObject(root, "character", {-250, 170, 0});
    auto* pop = kit::PopIn(smith, {.from = 0.6f, .duration = 0.25f});
    kit::Icon(smith, "body", "Icon/Actor/smith", {}, 150);
    auto* animator = smith->AddComponent<AnimationPlayer>();
    AddSmithClips(*animator);

    // The whole panel takes taps (a tap finishes the line being typed); its buttons, in front,
    // sit well inside its border.
    GameObject* panel = kit::Panel(root, "talkPanel", {0, -10.62f, 0}, {680, 230}, pal::kEmber)->gameObject();
    Button* tapPanel = panel->AddComponent<Button>();
    auto* slide = panel->AddComponent<TweenPosition>();
    slide->duration = 0.25f;
    Text* name = kit::Caption(panel, "textName", 1463, {-130, 70, -1}, {380, 44}, 28, pal::kGold);
    name->bold = true;
    name->alignment = TextAlign::Left;
    // Clear of the buttons at the right.
    Text* line = kit::MakeText(panel, "textTalk", "", {-80, -30, -1}, {480, 130}, 28);
    line->alignment = TextAlign::Left;
    auto* talk = line->gameObject()->AddComponent<UITalkText>();
    talk->textTalk = line;
    Button* next = kit::MakeButton(panel, "btnNext", "▼", {280, -57, -1}, {88, 88}, pal::kEmber);
    Button* skip = kit::CaptionButton(panel, "btnSkip", 1462, {249, 57, -1}, {150, 88}, pal::kSteel, 24);

    auto* dlg = root->AddComponent<UITalkDlg>();
    dlg->textTalk = talk;
    dlg->btnNext = next;
    dlg->btnSkip = skip;
    dlg->btnPanel = tapPanel;
    dlg->scaleTween = pop;
    dlg->postionTween = slide;
    dlg->charAnimator = animator;
    return dlg;
}

}  // namespace anvil
