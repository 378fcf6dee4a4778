// The events page: the experience panel and complete-all row above the list of expedition cards;
// the card template; the events tab; the one-time offer dialog.
#include "scenes/EventTemplates.h"

#include <string>

#include "events/UIEventDlg.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "scenes/UiBuild.h"
#include "ui/UIShowText.h"

namespace anvil {

using namespace platform;
namespace pal = ui::palette;

namespace {

constexpr float kCardPitch = 172;
constexpr Vec2 kCardSize{680, 160};

Image* Icon(GameObject* parent, const std::string& name, const char* sprite, Vec3 pos, float size) {
    Image* img = ui::MakeImage(parent, name, pos, {size, size}, Color::White(), ImageShape::Rectangle);
    img->sprite = Engine::Current().resources().FindSprite(sprite);
    img->raycastTarget = false;
    return img;
}

Text* Label(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, int fontSize, Color color,
            TextAlign align = TextAlign::Center, bool bold = false) {
    Text* t = ui::MakeText(parent, name, "", pos, size, fontSize, color);
    t->alignment = align;
    t->bold = bold;
    return t;
}

// A label that reads its text from the table (and again after a language change).
Text* Caption(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size, int fontSize,
              Color color = pal::kText) {
    Text* t = ui::MakeText(parent, name, "", pos, size, fontSize, color);
    t->bold = true;
    t->gameObject()->AddComponent<UIShowText>()->tableIdx = text;
    return t;
}

Button* CaptionButton(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size, Color color) {
    Button* b = ui::MakeButton(parent, name, "", pos, size, color);
    Text* t = b->gameObject()->FindChild("text")->GetComponent<Text>();
    t->bold = true;
    t->gameObject()->AddComponent<UIShowText>()->tableIdx = text;
    return b;
}

// One expedition card: picture, name and description, the running time, chance and reward on
// the bottom line, and the action button on the right whose face follows the slot's state.
GameObject* BuildEventSlot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIEventSlot");
    Image* card = ui::MakeImage(root, "card", {}, kCardSize, pal::kBackground);
    card->borderWidth = 2;
    card->borderColor = pal::kBorder;
    card->raycastTarget = false;
    auto* slot = root->AddComponent<UIEventSlot>();

    slot->icon = Icon(root, "icon", "UI/btn_help_gray", {-262, 0, -1}, 124);
    slot->textName = Label(root, "textName", {-8, 46, -1}, {376, 40}, 28, pal::kText, TextAlign::Left, true);
    slot->textDest = Label(root, "textDest", {-8, 2, -1}, {376, 52}, 22, pal::kMuted, TextAlign::Left);

    // Bottom line: running time, chance, reward.
    Icon(root, "timeIcon", "Icon/Button/hourglass", {-180, -48, -1}, 30);
    slot->textTime = Label(root, "textTime", {-114, -48, -1}, {100, 32}, 22, pal::kText, TextAlign::Left);
    slot->textRate = Label(root, "textRate", {0, -48, -1}, {120, 32}, 22, pal::kGreen, TextAlign::Left);
    slot->reward_gold = Icon(root, "reward_gold", "Icon/Money/gold", {78, -48, -1}, 30)->gameObject();
    slot->reward_cash = Icon(root, "reward_cash", "Icon/Money/cash", {78, -48, -1}, 30)->gameObject();
    slot->textReward = Label(root, "textReward", {136, -48, -1}, {100, 32}, 24, pal::kGold, TextAlign::Left, true);

    // The action button and what it shows.
    Image* face = ui::MakeImage(root, "btnEvent", {258, 0, -1}, {150, 132}, pal::kEmber);
    slot->btnImage = face;
    slot->btnEvent = face->gameObject()->AddComponent<Button>();
    GameObject* f = face->gameObject();
    Image* glow = ui::MakeImage(f, "completeGlow", {0, 0, 0.1f}, {166, 148}, {0.27f, 0.65f, 0.35f, 0.35f});
    glow->raycastTarget = false;
    auto* pulse = glow->gameObject()->AddComponent<TweenScale>();
    pulse->from = {0.96f, 0.94f, 1};
    pulse->to = {1.03f, 1.05f, 1};
    pulse->duration = 0.8f;
    pulse->style = TweenStyle::PingPong;
    pulse->ease = Ease::EaseInOut;
    slot->completeGlow = glow->gameObject();

    GameObject* wait = ui::MakeObject(f, "completeWaitParent", {0, 0, -0.1f});
    slot->completeWaitParent = wait;
    slot->textStart = Caption(wait, "textStart", 2682, {0, 24, 0}, {140, 40}, 30);
    slot->needGold = Icon(wait, "needGold", "Icon/Money/gold", {-52, -24, 0}, 26)->gameObject();
    slot->textCompleteWait = Label(wait, "textCompleteWait", {12, -24, 0}, {112, 36}, 24, pal::kText,
                                   TextAlign::Center, true);
    // The time bar of a running expedition, filling as it runs.
    GameObject* bar = ui::MakeObject(wait, "imageTimeBar", {0, -26, 0});
    ui::MakeImage(bar, "back", {}, {126, 22}, pal::kBackground)->raycastTarget = false;
    Image* fill = ui::MakeImage(bar, "imageTimeFill", {0, 0, -0.1f}, {126, 22}, pal::kCash);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    slot->imageTimeFill = fill;
    slot->imageTimeBar = bar;

    // The lock: the card dimmed, a lock mark over the picture and the unlock price on the button.
    GameObject* lock = ui::MakeObject(root, "lockImage", {0, 0, -2});
    Image* veil = ui::MakeImage(lock, "veil", {-70, 0, 0}, {530, 150}, {0.09f, 0.08f, 0.10f, 0.45f});
    veil->raycastTarget = false;
    Icon(lock, "lockIcon", "UI/btn_help_gray", {-262, 0, -0.1f}, 124);
    Icon(lock, "priceIcon", "Icon/Money/cash", {228, 0, -0.1f}, 40);
    slot->textLockOpenCost = Label(lock, "textLockOpenCost", {282, 0, -0.1f}, {60, 48}, 36, pal::kText,
                                   TextAlign::Left, true);
    slot->lockImage = lock;
    return root;
}

// A gauge of the experience panel: its threshold, its bar, its reward; ringed while it is the
// reward the button pays.
void BuildGauge(UIEventInfoDlg* dlg, GameObject* panel, size_t i) {
    const float x = -250.0f + 160.0f * static_cast<float>(i);
    GameObject* col = ui::MakeObject(panel, "gauge" + std::to_string(i + 1), {x, -18, -1});
    Image* ring = ui::MakeImage(col, "imageRewordReady", {0, 0, 0.1f}, {150, 106}, {0.94f, 0.54f, 0.14f, 0.12f});
    ring->borderWidth = 3;
    ring->borderColor = pal::kEmber;
    ring->raycastTarget = false;
    dlg->imageRewordReady[i] = ring->gameObject();
    ui::MakeImage(col, "back", {0, 24, 0}, {136, 26}, pal::kBackground)->raycastTarget = false;
    Image* fill = ui::MakeImage(col, "imageRewordComplete", {0, 24, -0.1f}, {136, 26}, pal::kEmber);
    fill->fillMethod = FillMethod::Horizontal;
    fill->raycastTarget = false;
    dlg->imageRewordComplete[i] = fill;
    Text* threshold = ui::MakeText(col, "textNeed", std::to_string(100 * (i + 1)), {0, 24, -0.2f}, {136, 26}, 22);
    threshold->bold = true;
    Icon(col, "icon", i == 2 ? "Icon/Money/cash" : "Icon/Money/gold", {-42, -22, 0}, 32);
    dlg->textReword[i] = Label(col, "textReword", {18, -22, 0}, {96, 34}, 24, i == 2 ? pal::kCash : pal::kGold,
                               TextAlign::Left, true);
}

UIEventInfoDlg* BuildInfoPanel(GameObject* page) {
    Image* card = ui::MakeImage(page, "infoDlg", {0, 384, 0}, {680, 176}, pal::kBackground);
    card->borderWidth = 2;
    card->borderColor = pal::kBorder;
    card->raycastTarget = false;
    GameObject* p = card->gameObject();
    auto* dlg = p->AddComponent<UIEventInfoDlg>();
    dlg->textExp = Label(p, "textExp", {-110, 60, -1}, {420, 40}, 28, pal::kText, TextAlign::Left, true);
    for (size_t i = 0; i < 3; ++i) BuildGauge(dlg, p, i);
    dlg->btnReceive = CaptionButton(p, "btnReceive", 2685, {258, -18, -1}, {150, 106}, pal::kEmber);
    return dlg;
}

}  // namespace

void RegisterEventTemplates(Resources& resources) {
    resources.RegisterTemplate(UIEventListDlg::kSlotPath, BuildEventSlot);
    resources.RegisterTemplate(UIEventInappDlg::kTemplate, [](Engine& engine) {
        GameObject* root = engine.CreateObject("UIEventInappDlg");
        ui::MakeImage(root, "cover", {}, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
        Image* panel = ui::MakeImage(root, "panel", {}, {600, 640}, pal::kPanel);
        panel->borderWidth = 2;
        panel->borderColor = pal::kCash;
        GameObject* p = panel->gameObject();
        auto* pop = p->AddComponent<TweenScale>();
        pop->from = {0.8f, 0.8f, 1};
        pop->to = Vec3::One();
        pop->duration = 0.2f;
        pop->ease = Ease::BackOut;
        p->localScale = pop->from;
        auto* dlg = root->AddComponent<UIEventInappDlg>();
        Caption(p, "textTitle", 2686, {0, 250, 0}, {520, 60}, 40, pal::kCash);
        Icon(p, "icon", "Icon/Money/cash", {0, 110, 0}, 150);
        dlg->textCash = Label(p, "textCash", {0, -10, 0}, {520, 70}, 56, pal::kCash, TextAlign::Center, true);
        Text* dest = Caption(p, "textDest", 2687, {0, -90, 0}, {520, 80}, 22, pal::kMuted);
        dest->bold = false;
        dlg->btnBuy = CaptionButton(p, "btnBuy", 2688, {0, -230, 0}, {320, 96}, pal::kEmber);
        // A round close button with the close picture (the font has no multiplication cross).
        dlg->btnClose = ui::MakeButton(p, "btnClose", "", {240, 260, 0}, {88, 88}, pal::kSteel);
        Icon(dlg->btnClose->gameObject(), "icon", "Icon/Button/close", {}, 56);
        return root;
    });
}

UIEventDlg* BuildEventPage(GameObject* panels) {
    GameObject* page = ui::MakeObject(panels, "eventDlg");
    auto* dlg = page->AddComponent<UIEventDlg>();
    Image* back = ui::MakeImage(page, "panel", {0, -20, 1}, {704, 996}, pal::kPanel);
    back->borderWidth = 2;
    back->raycastTarget = false;
    dlg->infoDlg = BuildInfoPanel(page);

    // Title and the complete-all button between the experience panel and the list.
    Icon(page, "titleIcon", "Icon/Tab/events", {-318, 256, 0}, 44);
    Text* title = Caption(page, "textTitle", 2681, {-180, 256, 0}, {220, 44}, 32);
    title->alignment = TextAlign::Left;

    auto* view = ui::MakeObject(page, "scroll", {0, -160, 0})->AddComponent<ScrollArea>();
    view->size = {690, 700};
    view->color = {0, 0, 0, 0};
    view->vertical = true;
    // The list lays its content out from the top edge of the view; scrolling moves that edge.
    GameObject* top = ui::MakeObject(view->gameObject(), "top", {0, view->size.y / 2, 0});
    GameObject* content = ui::MakeObject(top, "content");
    auto* rect = content->AddComponent<RectTransform>();
    rect->size = {690, 700};
    view->content = top;
    view->contentRect = rect;
    GameObject* attach = ui::MakeObject(content, "slots");

    auto* list = page->AddComponent<UIEventListDlg>();
    list->listRectTras = rect;
    list->attachRectTras = attach;
    list->width = kCardPitch;
    list->minWidth = 700;
    list->createSlotName = UIEventListDlg::kSlotPath;
    list->rectAxis = UIList::eAxis::vertical;
    list->btnComlete = CaptionButton(page, "btnComlete", 2683, {210, 256, 0}, {260, 88}, pal::kGreen);
    dlg->eventListDlg = list;
    page->SetActive(false);
    return dlg;
}

Toggle* AddEventsTab(GameObject* tabs, ToggleGroup* group) {
    Image* bg = ui::MakeImage(tabs, "tabEvents", {0, 0, 0}, {140, 108}, pal::kBorder);
    auto* tab = bg->gameObject()->AddComponent<Toggle>();
    tab->group = group;
    Image* lit = ui::MakeImage(bg->gameObject(), "lit", {0, 0, -0.1f}, {140, 108}, pal::kEmber);
    lit->raycastTarget = false;
    tab->graphic = lit->gameObject();
    Icon(bg->gameObject(), "icon", "Icon/Tab/events", {0, 14, -0.2f}, 60);
    Text* caption = Caption(bg->gameObject(), "caption", 2681, {0, -36, -0.2f}, {136, 30}, 22);
    caption->bold = false;
    tab->SetIsOn(false, false);
    return tab;
}

}  // namespace anvil
