// The mission panel and its rows.
#include "scenes/MisstionTemplates.h"

#include "missions/UIMisstionDlg.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/UiBuild.h"

namespace anvil {

using namespace platform;

namespace {

constexpr float kRowHeight = 150;
constexpr Vec2 kPanelSize{560, 980};

// A row: the goal text on the left, the claim button with the reward on the right, and a
// glowing edge while the reward can be claimed.
GameObject* BuildMisstionSlot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIMisstionSlot");
    Image* card = ui::MakeImage(root, "card", {}, {500, 136}, ui::palette::kBackground);
    card->borderWidth = 2;
    card->borderColor = ui::palette::kBorder;
    card->raycastTarget = false;
    auto* slot = root->AddComponent<UIMisstionSlot>();
    Image* glow = ui::MakeImage(root, "activeImage", {0, 0, -1}, {500, 136}, {0, 0, 0, 0});
    glow->borderWidth = 3;
    glow->borderColor = ui::palette::kEmber;
    glow->raycastTarget = false;
    slot->activeImage = glow->gameObject();
    slot->textDest = ui::MakeText(root, "textDest", "", {-80, 0, -1}, {310, 120}, 22);
    slot->textDest->alignment = TextAlign::Left;
    Button* claim = ui::MakeButton(root, "btnEvent", "", {165, 0, -1}, {150, 110}, ui::palette::kEmber);
    slot->btnEvent = claim;
    Text* caption = claim->gameObject()->FindChild("text")->GetComponent<Text>();
    caption->gameObject()->SetName("textRewardCost");
    caption->gameObject()->localPosition = {0, -30, 0};
    caption->size = {140, 40};
    caption->bold = true;
    slot->textRewardCost = caption;
    Image* icon = ui::MakeImage(claim->gameObject(), "reawrdImage", {0, 14, 0}, {60, 60}, Color::White(),
                                ImageShape::Rectangle);
    icon->sprite = engine.resources().FindSprite("Icon/Money/cash");
    icon->raycastTarget = false;
    slot->reawrdImage = icon;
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
    GameObject* root = ui::MakeObject(uiRoot, "UIMisstionDlg", UIMisstionDlg::kClosedPos);
    auto* tween = root->AddComponent<TweenPosition>();
    tween->from = UIMisstionDlg::kClosedPos;
    tween->to = UIMisstionDlg::kOpenPos;
    tween->duration = 0.25f;
    tween->ease = Ease::EaseOut;
    tween->SetEnabled(false);
    GameObject* body = ui::MakeObject(root, "body");
    Image* panel = ui::MakeImage(body, "panel", {}, kPanelSize, ui::palette::kPanel);
    panel->borderWidth = 2;
    auto* dlg = root->AddComponent<UIMisstionDlg>();
    dlg->tweenPosition = tween;
    dlg->body = body;

    // The open tab on the panel's left edge stays in view while the panel is closed.
    Button* open = ui::MakeButton(root, "btnOpen", "", {-kPanelSize.x / 2 - 50, -60, -1}, {100, 120},
                                  ui::palette::kSteel);
    Image* icon =
        ui::MakeImage(open->gameObject(), "icon", {}, {64, 64}, Color::White(), ImageShape::Rectangle);
    icon->sprite = engine.resources().FindSprite("Icon/Button/mission");
    icon->raycastTarget = false;
    dlg->btnOpen = open;
    Image* alarm = ui::MakeImage(open->gameObject(), "alarmImage", {38, 48, -1}, {26, 26}, ui::palette::kRed,
                                 ImageShape::Circle);
    alarm->borderWidth = 3;
    alarm->borderColor = Color::White();
    alarm->raycastTarget = false;
    dlg->alarmImage = alarm->gameObject();

    Image* badge =
        ui::MakeImage(body, "titleIcon", {0, 430, -1}, {72, 72}, Color::White(), ImageShape::Rectangle);
    badge->sprite = engine.resources().FindSprite("Icon/Button/mission");
    badge->raycastTarget = false;

    auto* view = ui::MakeObject(body, "scroll", {0, -40, -1})->AddComponent<ScrollArea>();
    view->size = {520, 860};
    view->color = {0, 0, 0, 0};
    // The list lays its content out from the top edge of the view; scrolling moves that edge.
    GameObject* top = ui::MakeObject(view->gameObject(), "top", {0, view->size.y / 2, 0});
    GameObject* content = ui::MakeObject(top, "content");
    auto* rect = content->AddComponent<RectTransform>();
    rect->size = {520, 860};
    view->content = top;
    view->contentRect = rect;
    view->vertical = true;
    GameObject* attach = ui::MakeObject(content, "slots");

    auto* list = root->AddComponent<UIMisstionList>();
    list->listRectTras = rect;
    list->attachRectTras = attach;
    list->width = kRowHeight;
    list->minWidth = 860;
    list->createSlotName = UIMisstionList::kSlotPath;
    list->rectAxis = UIList::eAxis::vertical;
    dlg->misstionlist = list;
    engine.EndBuild();
}

}  // namespace anvil
