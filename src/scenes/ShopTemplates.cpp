// The shop page (talk bubble, rows for sale, the storage strip, the Dragons button), the dragon
// wheel over it, and the shop's row.
#include "scenes/Builders.h"

#include "game/UIBtnSceneLoad.h"

#include <cmath>
#include <string>

#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/WidgetKit.h"
#include "ui/UITalkText.h"
#include "weapons/UIInvenList.h"
#include "weapons/UIShopDlg.h"
#include "work/UIDragonDlg.h"

namespace anvil {
using namespace platform;

namespace {

constexpr const char* kShopSlotPath = "UI/UIShopSlot";
// Tall enough for a name line over a description of three lines at the smallest type size.
constexpr Vec2 kRowSize{672, 144};
constexpr float kRowStep = 152;
constexpr Vec2 kListSize{680, 566};
constexpr float kPi = 3.14159265f;

using kit::Label;

// A row: the icon with the count held under it, the name with the count sold over the
// description, and the price on the buy button (coin or gem by how the item is paid). Every
// text keeps the smallest type size in all three languages.
GameObject* BuildShopSlot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIShopSlot");
    kit::Card(root, "card", {}, kRowSize);
    auto* slot = root->AddComponent<UIShopSlot>();
    GameObject* body = kit::MakeObject(root, "body", {0, 0, -1});
    ANVIL_BUILD(slot->imageIcon, kit::Icon, body, "Icon/Item/shield", {-270, 18, 0}, 76);
    // Room for "x1,000,000" at the smallest type size.
    ANVIL_BUILD(slot->textHaveCount, Label, body, {-270, -44, 0}, {132, 30}, 22, pal::kGreen,
                TextAlign::Center);
    // The text column runs from the icon's column to the button.
    ANVIL_BUILD(slot->textItemName, Label, body, {-29, 52, 0}, {350, 36}, 28, pal::kText, TextAlign::Left,
                true);
    ANVIL_BUILD(slot->textItemDest, Label, body, {-29, -17, 0}, {350, 90}, 22, pal::kMuted);
    slot->textItemDest->verticalAlignment = TextVAlign::Top;  // reads on from the name
    // Wide enough for "70,000,000,000" without shrinking.
    const kit::PriceButton price = kit::MakePriceButton(root, {240, 0, -1}, {176, 96}, 166, "textBuyCost",
                                                        "goldImage", "Icon/Money/gold");
    slot->btnEvent = price.button;
    slot->textBuyCost = price.price;
    slot->goldImage = price.coin->gameObject();
    ANVIL_BUILD(slot->cashImage, kit::Icon, slot->btnEvent->gameObject(), "Icon/Money/cash", {0, 20, 0}, 34);
    return root;
}

UIShopListDlg* BuildShopList(GameObject* page) {
    GameObject* o = kit::MakeObject(page, "shopListDlg", {0, 50, 0});
    auto* list = kit::VerticalList<UIShopListDlg>(o, o, kListSize, kRowStep, kShopSlotPath);
    GameObject* attach = list->attachRectTras;
    // The row last tapped is ringed.
    Image* mark = kit::MakeShape(attach, "selectImage", {0, 0, -2}, {kRowSize.x + 6, kRowSize.y + 6},
                                 {pal::kEmber.r, pal::kEmber.g, pal::kEmber.b, 0.06f});
    mark->borderWidth = 3;
    mark->borderColor = pal::kEmber;
    mark->gameObject()->SetActive(false);
    list->selectImage = mark->gameObject();
    return list;
}

// The storage: a strip of slot groups (two slots each) scrolled sideways, locked groups with their price.
UIInvenListDlg* BuildStorage(GameObject* page) {
    kit::Caption(page, "storageLabel", 1444, {-250, -268, 0}, {180, 30}, 22, pal::kMuted)->alignment =
        TextAlign::Left;
    kit::MakeShape(page, "storageBack", {0, -340, 0.5f}, {700, 132}, pal::kBackground);
    GameObject* o = kit::MakeObject(page, "invenDlg", {0, -340, 0});
    return kit::SideList<UIInvenListDlg>(o, {690, 128}, 244, "UI/UIInvenSlotGroup");
}

// Segment k of the wheel lies at 90 + 90k degrees (0 at the top, counter-clockwise), where the
// pointer stops after turning k quarter turns.
struct Segment {
    const char* name;
    const char* icon;
    Color color;
};
const Segment kSegments[] = {{"land", "Icon/Dragon/land", Color::FromHex("#C9A14A")},
                             {"steel", "Icon/Dragon/steel", pal::kSteel},
                             {"silver", "Icon/Dragon/silver", Color::FromHex("#C8D2DE")},
                             {"fire", "Icon/Dragon/fire", pal::kRed}};

UIDragonDlg* BuildDragonDlg(GameObject* page) {
    // In front of the page and the mission panel (-800), behind message boxes and the shop (-1000).
    GameObject* root = kit::MakeObject(page, "dragonDlg", {0, 20, -900});
    const kit::Modal modal =
        kit::ModalPanel(root, {640, 960}, {.panelPos = {0, 0, -1}, .border = pal::kEmber});
    GameObject* p = modal.panel;
    auto* dlg = root->AddComponent<UIDragonDlg>();
    dlg->scaleTween = modal.popIn;
    Text* title = kit::Caption(p, "title", 1442, {0, 420, 0}, {440, 56}, 40, pal::kEmber);
    title->bold = true;
    dlg->btnClose = kit::CloseButton(p, {262, 420, -1});

    // The wheel: a disc in four quarters, a dragon in each, the pointer on its hub.
    GameObject* wheel = kit::MakeObject(p, "wheel", {0, 130, -1});
    Image* rim = kit::MakeShape(wheel, "rim", {0, 0, 0}, {500, 500}, pal::kBorder, ImageShape::Circle);
    rim->borderWidth = 6;
    rim->borderColor = pal::kGold;
    kit::MakeShape(wheel, "disc", {0, 0, -0.1f}, {476, 476}, Color::FromHex("#1D1A22"), ImageShape::Circle);
    for (int i = 0; i < 2; ++i) {
        Image* line = kit::MakeShape(wheel, "divider" + std::to_string(i), {0, 0, -0.2f}, {470, 4},
                                     pal::kBorder, ImageShape::Rectangle);
        line->gameObject()->localRotation = Quat::FromEuler({0, 0, 45.0f + 90.0f * static_cast<float>(i)});
    }
    GameObject* effects[4] = {};
    for (int k = 0; k < 4; ++k) {
        const float a = (90.0f + 90.0f * static_cast<float>(k)) * kPi / 180.0f;
        const Vec3 at{std::cos(a) * 158, std::sin(a) * 158, -0.3f};
        const Segment& s = kSegments[k];
        GameObject* seg = kit::MakeObject(wheel, std::string("segment_") + s.name, at);
        kit::MakeShape(seg, "back", {}, {136, 136}, {s.color.r, s.color.g, s.color.b, 0.18f},
                       ImageShape::Circle);
        kit::Icon(seg, "icon", s.icon, {0, 0, -0.1f}, 104);
        effects[k] = MakeAttemptEffect(seg, ("effect_dragon_" + std::to_string(k + 1)).c_str(), s.color);
        effects[k]->localPosition = {0, 0, -0.2f};
        effects[k]->localScale = {0.7f, 0.7f, 1};  // the burst stays on its quarter
    }
    dlg->effect_dragon_1 = effects[0];
    dlg->effect_dragon_2 = effects[1];
    dlg->effect_dragon_3 = effects[2];
    dlg->effect_dragon_4 = effects[3];
    GameObject* arrow = kit::MakeObject(wheel, "arrow", {0, 0, -0.6f});
    kit::MakeShape(arrow, "needle", {0, 44, 0}, {14, 92}, pal::kEmber, ImageShape::Rectangle);
    Image* tip = kit::MakeShape(arrow, "tip", {0, 92, 0}, {30, 30}, pal::kEmber, ImageShape::Rectangle);
    tip->gameObject()->localRotation = Quat::FromEuler({0, 0, 45});
    Image* hub = kit::MakeShape(arrow, "hub", {0, 0, -0.1f}, {56, 56}, pal::kGold, ImageShape::Circle);
    hub->borderWidth = 3;
    hub->borderColor = pal::kPanel;
    dlg->arrow = arrow->AddComponent<TweenRotation>();
    dlg->arrow->duration = 2.6f;  // eases out onto the drawn dragon
    dlg->arrow->ease = Ease::EaseOut;
    dlg->arrow->SetEnabled(false);

    // The owned levels, one line per kind, under the wheel.
    Text** lines[] = {&dlg->textDragon_1, &dlg->textDragon_2, &dlg->textDragon_3, &dlg->textDragon_4};
    const char* icons[] = {"Icon/Dragon/fire", "Icon/Dragon/silver", "Icon/Dragon/steel", "Icon/Dragon/land"};
    for (int i = 0; i < 4; ++i) {
        const float y = -162.0f - 48.0f * static_cast<float>(i);
        kit::Icon(p, "lineIcon" + std::to_string(i + 1), icons[i], {-280, y, 0}, 36);
        *lines[i] = Label(p, "textDragon_" + std::to_string(i + 1), {24, y, 0}, {560, 40}, 24, pal::kText);
    }

    // The spin button with its price in gems.
    ANVIL_BUILD(dlg->btnEnter, kit::CaptionButton, p, 1443, {0, -392, -1}, {320, 112}, pal::kEmber, 36);
    Text* caption = kit::CaptionOf(dlg->btnEnter);
    caption->gameObject()->localPosition = {0, 20, 0};
    caption->size = {300, 44};
    kit::Icon(dlg->btnEnter->gameObject(), "gem", "Icon/Money/cash", {-46, -26, -0.1f}, 34);
    ANVIL_BUILD(dlg->textCost, Label, dlg->btnEnter->gameObject(), {40, -26, -0.1f}, {110, 36}, 28,
                pal::kCash, TextAlign::Left, true);
    root->SetActive(false);
    return dlg;
}

}  // namespace

void RegisterShopTemplates(Resources& resources) { resources.RegisterTemplate(kShopSlotPath, BuildShopSlot); }

UIShopDlg* BuildShopPage(GameObject* panels) {
    GameObject* page = kit::MakeObject(panels, "shopDlg");
    kit::Panel(page, "panel", {0, -20, 1}, {704, 996})->raycastTarget = false;
    auto* dlg = page->AddComponent<UIShopDlg>();

    // The shopkeeper and the bubble.
    Image* keeper =
        kit::MakeShape(page, "keeperBack", {-284, 404, 0}, {112, 112}, pal::kBackground, ImageShape::Circle);
    keeper->borderWidth = 3;
    keeper->borderColor = pal::kEmber;
    kit::Icon(page, "keeper", "Icon/Logo/anvil", {-284, 404, -0.1f}, 86);
    Image* bubble = kit::MakeShape(page, "talkBack", {60, 404, 0}, {540, 108}, pal::kBackground);
    bubble->borderWidth = 2;
    bubble->borderColor = pal::kEmber;
    Text* talk = Label(page, "talkText", {64, 404, -0.1f}, {510, 96}, 24, pal::kText);
    dlg->talkText = talk->gameObject()->AddComponent<UITalkText>();
    dlg->talkText->textTalk = talk;

    dlg->shopListDlg = BuildShopList(page);
    dlg->invenDlg = BuildStorage(page);

    // The three large buttons: Dice, Rank (with the online services), Dragons.
    auto big = [&](GameObject* parent, const char* name, int32_t text, float x, const char* icon) {
        Button* b = kit::CaptionButton(parent, name, text, {x, -458, 0}, {220, 96}, pal::kEmber, 30);
        Text* caption = kit::CaptionOf(b);
        caption->gameObject()->localPosition = {30, 0, 0};
        caption->size = {140, 44};
        kit::Icon(b->gameObject(), "icon", icon, {-64, 0, -0.1f}, 56);
        return b;
    };
    // Until signed in the rank button is hidden and its neighbours close up.
    const float pitch = UIShopDlg::kBigButtonPitch;
    ANVIL_BUILD(dlg->btnDice, big, page, 1457, -pitch / 2, "Icon/Dice/5");
    dlg->btnDice->gameObject()->AddComponent<UIBtnSceneLoad>()->loadSceneName = "DiceScene";
    ANVIL_BUILD(dlg->btnRank, big, page, 1478, 0, "Icon/Button/rank");
    dlg->btnRank->gameObject()->SetActive(false);
    ANVIL_BUILD(dlg->btnDragon, big, page, 1441, pitch / 2, "Icon/Dragon/fire");

    dlg->dragonDlg = BuildDragonDlg(page);
    // Shown by its tab; until then it neither draws nor counts.
    page->SetActive(false);
    return dlg;
}

}  // namespace anvil
