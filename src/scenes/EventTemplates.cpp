// The events page: the experience panel and complete-all row above the list of expedition cards;
// the card template; the events tab; the one-time offer dialog.
#include "scenes/Builders.h"

#include <string>

#include "events/UIEventDlg.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/WidgetKit.h"

namespace anvil {

using namespace platform;

namespace {

constexpr float kCardPitch = 244;
constexpr Vec2 kCardSize{680, 232};
// The action button takes the bottom right of the card, wide enough for the largest gold
// requirement of the table at 24 px beside its coin.
constexpr Vec3 kButtonPos{171, -62, -1};
constexpr Vec2 kButtonSize{310, 88};

// One expedition card: picture, name and description across the top; the running time and chance,
// then the reward, at the bottom left; the action button at the bottom right, whose face follows
// the slot's state.
GameObject* BuildEventSlot(Engine& engine) {
    auto* slot = kit::CardEntry<UIEventSlot>(engine, "UIEventSlot", kCardSize);
    GameObject* root = slot->gameObject();

    ANVIL_BUILD(slot->icon, kit::Icon, root, "UI/btn_help_gray", {-266, 44, -1}, 120);
    ANVIL_BUILD(slot->textName, kit::Label, root, {67, 84, -1}, {518, 40}, 28, pal::kText, TextAlign::Left,
                true);
    ANVIL_BUILD(slot->textDest, kit::Label, root, {67, 30, -1}, {518, 64}, 22, pal::kMuted, TextAlign::Left);
    slot->textDest->verticalAlignment = TextVAlign::Top;

    // Running time and chance, then the reward.
    kit::Icon(root, "timeIcon", "Icon/Button/hourglass", {-312, -44, -1}, 28);
    ANVIL_BUILD(slot->textTime, kit::Label, root, {-242, -44, -1}, {100, 32}, 22, pal::kText,
                TextAlign::Left);
    ANVIL_BUILD(slot->textRate, kit::Label, root, {-90, -44, -1}, {180, 32}, 22, pal::kGreen,
                TextAlign::Left);
    ANVIL_BUILD(slot->reward_gold, kit::Icon, root, "Icon/Money/gold", {-310, -86, -1}, 30);
    ANVIL_BUILD(slot->reward_cash, kit::Icon, root, "Icon/Money/cash", {-310, -86, -1}, 30);
    ANVIL_BUILD(slot->textReward, kit::Label, root, {-143, -86, -1}, {290, 36}, 26, pal::kGold,
                TextAlign::Left, true);

    // The action button and what it shows: the start caption over the requirement beside its coin,
    // the time left over its bar, or the complete label.
    Image* face = kit::MakeImage(root, "btnEvent", kButtonPos, kButtonSize, pal::kEmber);
    slot->btnImage = face;
    slot->btnEvent = face->gameObject()->AddComponent<Button>();
    GameObject* f = face->gameObject();
    Image* glow = kit::MakeShape(f, "completeGlow", {0, 0, 0.1f}, kButtonSize + Vec2{16, 12},
                                 {0.27f, 0.65f, 0.35f, 0.35f});
    kit::PingPong<TweenScale>(glow->gameObject(), {0.97f, 0.94f, 1}, {1.02f, 1.04f, 1}, 0.8f);
    slot->completeGlow = glow->gameObject();

    // A button that cannot act greys everything it holds, so while the slot runs its time and bar
    // stand here, in front of the button, in their own colours (UIEventSlot::ResetData moves them).
    ANVIL_BUILD(slot->timeFront, kit::MakeObject, root, kButtonPos + Vec3{0, 0, -0.5f});

    GameObject* wait = kit::MakeObject(f, "completeWaitParent", {0, 0, -0.1f});
    slot->completeWaitParent = wait;
    ANVIL_BUILD(slot->textStart, kit::Caption, wait, 2682, {26, 18, 0}, {236, 40}, 30);
    slot->textStart->bold = true;
    ANVIL_BUILD(slot->needGold, kit::Icon, wait, "Icon/Money/gold", {-122, 0, 0}, 44);
    ANVIL_BUILD(slot->textCompleteWait, kit::Label, wait, {26, -20, 0}, {236, 34}, 24, pal::kText,
                TextAlign::Center, true);
    // The time bar of a running expedition, filling as it runs.
    GameObject* bar = kit::MakeObject(wait, "imageTimeBar", {0, -22, 0});
    kit::MakeShape(bar, "back", {}, {270, 20}, pal::kBackground);
    Image* fill = kit::MakeShape(bar, "imageTimeFill", {0, 0, -0.1f}, {270, 20}, pal::kCash);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    slot->imageTimeFill = fill;
    slot->imageTimeBar = bar;

    // The lock: the card dimmed, a lock mark over the picture and the unlock price on the button.
    GameObject* lock = kit::MakeObject(root, "lockImage", {0, 0, -2});
    // The veil leaves the button out, which shows the unlock price in its own colour.
    const Color veil{0.09f, 0.08f, 0.10f, 0.45f};
    kit::MakeShape(lock, "veil", {0, 47, 0}, {668, 126}, veil);
    kit::MakeShape(lock, "veilLeft", {-162, -63, 0}, {344, 94}, veil);
    kit::Icon(lock, "lockIcon", "UI/btn_help_gray", {-266, 44, -0.1f}, 120);
    kit::Icon(lock, "priceIcon", "Icon/Money/cash", {kButtonPos.x - 30, kButtonPos.y, -0.1f}, 40);
    ANVIL_BUILD(slot->textLockOpenCost, kit::Label, lock, {kButtonPos.x + 24, kButtonPos.y, -0.1f}, {60, 48},
                36, pal::kText, TextAlign::Left, true);
    slot->lockImage = lock;
    return root;
}

// A gauge of the experience panel: its threshold, its bar, its reward; ringed while it is the
// reward the button pays.
void BuildGauge(UIEventInfoDlg* dlg, GameObject* panel, size_t i) {
    const float x = -250.0f + 160.0f * static_cast<float>(i);
    GameObject* col = kit::MakeObject(panel, "gauge" + std::to_string(i + 1), {x, -18, -1});
    Image* ring =
        kit::MakeShape(col, "imageRewordReady", {0, 0, 0.1f}, {150, 106}, {0.94f, 0.54f, 0.14f, 0.12f});
    ring->borderWidth = 3;
    ring->borderColor = pal::kEmber;
    dlg->imageRewordReady[i] = ring->gameObject();
    // The track in the border colour: the card itself is charcoal, so an empty gauge still shows.
    kit::MakeShape(col, "back", {0, 24, 0}, {136, 26}, pal::kBorder);
    Image* fill = kit::MakeShape(col, "imageRewordComplete", {0, 24, -0.1f}, {136, 26}, pal::kEmber);
    fill->fillMethod = FillMethod::Horizontal;
    dlg->imageRewordComplete[i] = fill;
    Text* threshold =
        kit::MakeText(col, "textNeed", std::to_string(100 * (i + 1)), {0, 24, -0.2f}, {136, 26}, 22);
    threshold->bold = true;
    // The coin at the column's left edge and the amount from a gap after it, so they never touch.
    kit::Icon(col, "icon", i == 2 ? "Icon/Money/cash" : "Icon/Money/gold", {-58, -22, 0}, 24);
    dlg->textReword[i] = kit::Label(col, "textReword", {16, -22, 0}, {116, 34}, 22,
                                    i == 2 ? pal::kCash : pal::kGold, TextAlign::Left, true);
}

UIEventInfoDlg* BuildInfoPanel(GameObject* page) {
    GameObject* p = kit::Card(page, "infoDlg", {0, 384, 0}, {680, 176})->gameObject();
    auto* dlg = p->AddComponent<UIEventInfoDlg>();
    ANVIL_BUILD(dlg->textExp, kit::Label, p, {-110, 60, -1}, {420, 40}, 28, pal::kText, TextAlign::Left,
                true);
    for (size_t i = 0; i < 3; ++i) BuildGauge(dlg, p, i);
    ANVIL_BUILD(dlg->btnReceive, kit::CaptionButton, p, 2685, {258, -18, -1}, {150, 106}, pal::kEmber, 28);
    return dlg;
}

}  // namespace

void RegisterEventTemplates(Resources& resources) {
    resources.RegisterTemplate(UIEventListDlg::kSlotPath, BuildEventSlot);
    resources.RegisterTemplate(UIEventInappDlg::kTemplate, [](Engine& engine) {
        GameObject* root = engine.CreateObject("UIEventInappDlg");
        GameObject* p = kit::ModalPanel(root, {600, 640}, {.border = pal::kCash}).panel;
        auto* dlg = root->AddComponent<UIEventInappDlg>();
        // Narrow enough to keep clear of the close button; a longer title shrinks.
        kit::Caption(p, "textTitle", 2686, {0, 250, 0}, {360, 60}, 40, pal::kCash)->bold = true;
        kit::Icon(p, "icon", "Icon/Money/cash", {0, 130, 0}, 130);
        ANVIL_BUILD(dlg->textCash, kit::Label, p, {0, 20, 0}, {520, 70}, 56, pal::kCash, TextAlign::Center,
                    true);
        kit::Caption(p, "textDest", 2687, {0, -58, 0}, {520, 76}, 22, pal::kMuted);
        // The store's price, with its currency, right above the button that asks the store.
        ANVIL_BUILD(dlg->textPrice, kit::Label, p, {0, -136, 0}, {520, 52}, 40, pal::kText, TextAlign::Center,
                    true);
        ANVIL_BUILD(dlg->btnBuy, kit::CaptionButton, p, 2688, {0, -236, 0}, {320, 96}, pal::kEmber, 32);
        dlg->btnClose = kit::CloseButton(p, {240, 260, 0});
        return root;
    });
}

UIEventDlg* BuildEventPage(GameObject* panels) {
    GameObject* page = kit::MakeObject(panels, "eventDlg");
    auto* dlg = page->AddComponent<UIEventDlg>();
    kit::Panel(page, "panel", {0, -20, 1}, {704, 996})->raycastTarget = false;
    dlg->infoDlg = BuildInfoPanel(page);

    // Title and the complete-all button between the experience panel and the list.
    kit::Icon(page, "titleIcon", "Icon/Tab/events", {-318, 256, 0}, 44);
    Text* title = kit::Caption(page, "textTitle", 2681, {-180, 256, 0}, {220, 44}, 32);
    title->alignment = TextAlign::Left;
    title->bold = true;

    auto* list = kit::VerticalList<UIEventListDlg>(kit::MakeObject(page, "scroll", {0, -160, 0}), page,
                                                   {690, 700}, kCardPitch);
    ANVIL_BUILD(list->btnComlete, kit::CaptionButton, page, 2683, {210, 256, 0}, {260, 88}, pal::kGreen, 28);
    dlg->eventListDlg = list;
    page->SetActive(false);
    return dlg;
}

}  // namespace anvil
