// The castle page: the store card at the top, the scrolling castle list below; and its entries.
#include "scenes/Builders.h"

#include <string>

#include "castles/UICastleDlg.h"
#include "platform/Resources.h"
#include "scenes/WidgetKit.h"

namespace anvil {

using namespace platform;

namespace {

constexpr Vec2 kEntrySize{672, 120};
constexpr float kEntryStep = 128;
constexpr Vec2 kListSize{680, 636};

// An entry: picture with its level tower, name and level, description, yield now and the next
// step's gain, and the price button. Everything but the button dims while the castle is not owned.
GameObject* BuildCastleSlot(Engine& engine) {
    auto* slot = kit::CardEntry<UICastleSlot>(engine, "UICastleSlot", kEntrySize);
    GameObject* root = slot->gameObject();

    GameObject* body = kit::MakeObject(root, "body", {0, 0, -1});
    slot->ownedLook = body->AddComponent<AlphaGroup>();
    ANVIL_BUILD(slot->icon, kit::Icon, body, "UI/btn_help_gray", {-280, 0, 0}, 88);
    // The tower on the picture's corner fills from the ground up as the castle rises.
    Image* plate =
        kit::MakeShape(body, "towerPlate", {-248, -34, -0.1f}, {46, 46}, pal::kPanel, ImageShape::Circle);
    plate->borderWidth = 2;
    plate->borderColor = pal::kGold;
    kit::Icon(body, "towerBack", "Icon/Castle/tower", {-248, -34, -0.2f}, 34, {1, 1, 1, 0.22f});
    ANVIL_BUILD(slot->levelTower, kit::Icon, body, "Icon/Castle/tower", {-248, -34, -0.3f}, 34, pal::kGold);
    slot->levelTower->fillMethod = FillMethod::Vertical;
    slot->levelTower->fillAmount = 0;

    // Text column from x -220 to 160: name and level, description, yield now and the next gain
    // (the largest yields of both fit side by side at the small size).
    ANVIL_BUILD(slot->textname, kit::Label, body, {-97, 36, 0}, {246, 38}, 28, pal::kText, TextAlign::Left,
                true);
    ANVIL_BUILD(slot->textLevel, kit::Label, body, {96, 36, 0}, {128, 32}, 22, pal::kGold, TextAlign::Right,
                true);
    ANVIL_BUILD(slot->textDest, kit::Label, body, {-30, -2, 0}, {380, 32}, 22, pal::kMuted);
    slot->textDest->wrap = false;
    ANVIL_BUILD(slot->textReward_total, kit::Label, body, {-125, -38, 0}, {190, 32}, 22, pal::kGold,
                TextAlign::Left, true);
    ANVIL_BUILD(slot->textReward, kit::Label, body, {65, -38, 0}, {190, 32}, 22, pal::kGreen,
                TextAlign::Right);

    // The price: one line, or two for a long short form ("6.4 / quadrillion").
    const kit::PriceButton price = kit::MakePriceButton(root, {246, 0, -1}, {156, 96}, 148, "textLevelUpGold",
                                                        "coin", "Icon/Money/gold");
    price.price->fontSize = 22;
    price.price->wrap = true;
    price.price->size = {148, 60};
    price.price->gameObject()->localPosition = {0, -14, 0};
    price.coin->gameObject()->localPosition = {0, 30, 0};
    price.coin->size = {30, 30};
    slot->btnEvent = price.button;
    slot->textLevelUpGold = price.price;
    return root;
}

// Storage on the left (level, step, raise button), yield on the right (total, collect button),
// the store's contents and gauge across the top.
void BuildStoreCard(GameObject* page, UICastleDlg* dlg) {
    GameObject* card = kit::MakeObject(page, "storeCard", {0, 310, 0});
    kit::Card(card, "back", {}, {680, 320});

    kit::Icon(card, "coin", "Icon/Money/gold", {-300, 116, -1}, 56);
    ANVIL_BUILD(dlg->textHaveGold, kit::Label, card, {16, 116, -1}, {560, 64}, 48, pal::kGold,
                TextAlign::Left, true);
    dlg->textHaveGold->wrap = false;
    // A tap on the contents shows the exact figures.
    Image* holdHit = kit::MakeShape(card, "btnHaveGold", {-12, 116, -1.5f}, {640, 64}, {0, 0, 0, 0});
    dlg->btnHaveGold = holdHit->gameObject()->AddComponent<Button>();
    kit::MakeShape(card, "gauge", {0, 58, -1}, {640, 30}, pal::kBorder)->cornerRadius = 15;
    ANVIL_BUILD(dlg->imageHaveGold, kit::MakeShape, card, {0, 58, -2}, {640, 30}, pal::kGold);
    dlg->imageHaveGold->cornerRadius = 15;
    dlg->imageHaveGold->fillAmount = 0;
    // Full: the bar burns ember and the card is ringed in it, as the tab's badge shows.
    GameObject* full = kit::MakeObject(card, "fullFrame");
    kit::MakeShape(full, "bar", {0, 58, -3}, {640, 30}, pal::kEmber)->cornerRadius = 15;
    // A faint ember wash under the ring (a border alone on a clear fill would not draw).
    Image* ring = kit::MakeShape(full, "ring", {0, 0, -0.5f}, {680, 320},
                                 {pal::kEmber.r, pal::kEmber.g, pal::kEmber.b, 0.08f});
    ring->borderWidth = 4;
    ring->borderColor = pal::kEmber;
    full->SetActive(false);
    dlg->fullFrame = full;

    // Storage.
    kit::Caption(card, "storageLabel", 1422, {-170, 12, -1}, {300, 28}, 22, pal::kMuted)->alignment =
        TextAlign::Left;
    ANVIL_BUILD(dlg->textUpGold, kit::Label, card, {-170, -18, -1}, {300, 36}, 32, pal::kText,
                TextAlign::Left, true);
    ANVIL_BUILD(dlg->textLevelup_storage, kit::Label, card, {-170, -50, -1}, {300, 28}, 22, pal::kMuted);
    ANVIL_BUILD(dlg->btnUpGold, kit::CaptionButton, card, 1424, {-170, -112, -1}, {300, 88}, pal::kSteel, 22);
    Text* upCaption = kit::CaptionOf(dlg->btnUpGold);
    upCaption->gameObject()->localPosition = {0, 20, 0};
    upCaption->size = {280, 30};
    GameObject* up = dlg->btnUpGold->gameObject();
    kit::Icon(up, "coin", "Icon/Money/gold", {-112, -16, 0}, 30);
    ANVIL_BUILD(dlg->textNeedUpGold, kit::Label, up, {18, -16, 0}, {220, 32}, 24, pal::kGold, TextAlign::Left,
                true);

    // Yield.
    kit::Caption(card, "totalLabel", 1423, {170, 12, -1}, {300, 28}, 22, pal::kMuted)->alignment =
        TextAlign::Left;
    ANVIL_BUILD(dlg->textTotalGainGold, kit::Label, card, {170, -18, -1}, {300, 36}, 32, pal::kGreen,
                TextAlign::Left, true);
    ANVIL_BUILD(dlg->btnGoldReceive, kit::CaptionButton, card, 1421, {170, -112, -1}, {300, 88}, pal::kEmber,
                36);
}

UICastleList* BuildList(GameObject* page) {
    GameObject* o = kit::MakeObject(page, "castleList", {0, -184, 0});
    return kit::VerticalList<UICastleList>(o, o, kListSize, kEntryStep);
}

}  // namespace

void RegisterCastleTemplates(Resources& resources) {
    resources.RegisterTemplate(UICastleList::kSlotPath, BuildCastleSlot);
}

UICastleDlg* BuildCastlePage(GameObject* panels) {
    GameObject* page = kit::MakeObject(panels, "castleDlg");
    kit::Panel(page, "panel", {0, -20, 1}, {704, 996})->raycastTarget = false;
    auto* dlg = page->AddComponent<UICastleDlg>();
    BuildStoreCard(page, dlg);
    dlg->castleList = BuildList(page);
    // Shown by its tab; until then it neither draws nor counts.
    page->SetActive(false);
    return dlg;
}

}  // namespace anvil
