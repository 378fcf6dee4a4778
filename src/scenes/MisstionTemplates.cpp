// The mission panel and its rows.
#include "scenes/Builders.h"

#include "missions/UIMisstionDlg.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/WidgetKit.h"

namespace anvil {

using namespace platform;

namespace {

constexpr float kRowHeight = 150;
constexpr Vec2 kPanelSize{560, 980};
// The right end of the main scene's tab strip (y -582), in front of it, behind every dialog.
constexpr Vec3 kOpenButtonPos{304, -582, -20};

// A row: the goal text on the left, the claim button with the reward on the right, and a
// glowing edge while the reward can be claimed.
GameObject* BuildMisstionSlot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIMisstionSlot");
    kit::Card(root, "card", {}, {500, 136});
    auto* slot = root->AddComponent<UIMisstionSlot>();
    Image* glow = kit::MakeShape(root, "activeImage", {0, 0, -1}, {500, 136}, {0, 0, 0, 0});
    glow->borderWidth = 3;
    glow->borderColor = kit::palette::kEmber;
    slot->activeImage = glow->gameObject();
    ANVIL_BUILD(slot->textDest, kit::MakeText, root, "", {-80, 0, -1}, {310, 120}, 22);
    slot->textDest->alignment = TextAlign::Left;
    Button* claim = kit::MakeButton(root, "btnEvent", "", {165, 0, -1}, {150, 110}, kit::palette::kEmber);
    slot->btnEvent = claim;
    Text* caption = kit::CaptionOf(claim);
    caption->gameObject()->SetName("textRewardCost");
    caption->gameObject()->localPosition = {0, -30, 0};
    caption->size = {140, 40};
    caption->bold = true;
    slot->textRewardCost = caption;
    ANVIL_BUILD(slot->reawrdImage, kit::Icon, claim->gameObject(), "Icon/Money/cash", {0, 14, 0}, 60);
    return root;
}

}  // namespace

void RegisterMisstionTemplates(Resources& resources) {
    resources.RegisterTemplate(UIMisstionList::kSlotPath, BuildMisstionSlot);
}

void AddMisstionPanel(GameObject* uiRoot) {
    if (!uiRoot) return;
    Engine& engine = Engine::Current();
    // The components wake once every field is bound.
    engine.BeginBuild();
    // The panel slides; its open button stays put at the right end of the tab strip, where it
    // covers none of the pages.
    GameObject* root = kit::MakeObject(uiRoot, "UIMisstionDlg");
    GameObject* slide = kit::MakeObject(root, "slide", UIMisstionDlg::kClosedPos);
    auto* tween = slide->AddComponent<TweenPosition>();
    tween->from = UIMisstionDlg::kClosedPos;
    tween->to = UIMisstionDlg::kOpenPos;
    tween->duration = 0.25f;
    tween->ease = Ease::EaseOut;
    tween->SetEnabled(false);
    GameObject* body = kit::MakeObject(slide, "body");
    kit::Panel(body, "panel", {}, kPanelSize);
    auto* dlg = root->AddComponent<UIMisstionDlg>();
    dlg->tweenPosition = tween;
    dlg->body = body;

    Button* open = kit::MakeButton(root, "btnOpen", "", kOpenButtonPos, {96, 108}, kit::palette::kSteel);
    kit::Icon(open->gameObject(), "icon", "Icon/Button/mission", {}, 64);
    dlg->btnOpen = open;
    ANVIL_BUILD(dlg->alarmImage, kit::Badge, open->gameObject(), {38, 48, -1}, 26);

    kit::Icon(body, "titleIcon", "Icon/Button/mission", {0, 430, -1}, 72);

    auto* list = kit::VerticalList<UIMisstionList>(kit::MakeObject(body, "scroll", {0, -40, -1}), root,
                                                   {520, 860}, kRowHeight);
    dlg->misstionlist = list;
    engine.EndBuild();
}

}  // namespace anvil
