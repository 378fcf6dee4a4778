// The shop dialog's frame: cover, panel, page toggles, close button and the three page roots.
#include "scenes/Builders.h"

#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/WidgetKit.h"
#include "store/UIDayCheckDlg.h"
#include "store/UIInappDlg.h"
#include "store/UIShopPages.h"
#include "store/UIStorePieces.h"

namespace anvil {

using namespace platform;

namespace {

Toggle* MakePageToggle(GameObject* parent, const std::string& name, ToggleGroup* group, const char* icon,
                       float x) {
    Image* bg = kit::MakeImage(parent, name, {x, 0, 0}, {164, 96}, kit::palette::kBorder);
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    t->group = group;
    t->graphic = kit::MakeShape(bg->gameObject(), "lit", {}, {164, 96}, kit::palette::kEmber)->gameObject();
    kit::Icon(bg->gameObject(), "icon", icon, {}, 64);
    return t;
}

// The pages open their slots as they wake, so each page's component is added after its slots'.

// The cash page: its title, one advertisement slot and a note line. `host` carries the page
// component, `content` its widgets.
void BuildCashPage(GameObject* host, GameObject* content, Button* close) {
    Text* title = kit::MakeText(content, "textTitle", "", {0, 390, 0}, {560, 60}, 40, kit::palette::kCash);
    title->bold = true;
    GameObject* list = kit::MakeObject(content, "slotList", {0, 190, 0});
    GameObject* c = kit::Card(list, "item0", {}, {580, 300})->gameObject();
    auto* slot = c->AddComponent<UICashShopSlot>();
    kit::Icon(c, "icon", "Icon/Money/cash", {-170, 36, 0}, 140);
    ANVIL_BUILD(slot->textCash, kit::MakeText, c, "", {90, 60, 0}, {300, 80}, 64, kit::palette::kCash);
    slot->textCash->bold = true;
    ANVIL_BUILD(slot->textDest, kit::MakeText, c, "", {90, -4, 0}, {300, 50}, 22, kit::palette::kMuted);
    ANVIL_BUILD(slot->btnBuy, kit::MakeButton, c, "", {0, -94, 0}, {520, 88}, kit::palette::kEmber);
    slot->textCost = kit::CaptionOf(slot->btnBuy);
    slot->textCost->bold = true;

    // The store's gem packs below the advertisement, one row each, the price on the button.
    GameObject* packs = kit::MakeObject(content, "packList", {0, -10, 0});
    std::vector<UICashPackSlot*> packSlots;
    for (size_t i = 0; i < std::size(UICashShopDlg::kPackSkus); ++i) {
        GameObject* row =
            kit::Card(packs, "item" + std::to_string(i), {0, -90.0f * static_cast<float>(i), 0}, {580, 82})
                ->gameObject();
        auto* pack = row->AddComponent<UICashPackSlot>();
        pack->sku = UICashShopDlg::kPackSkus[i];
        kit::Icon(row, "icon", "Icon/Money/cash", {-246, 0, 0}, 56);
        ANVIL_BUILD(pack->textCash, kit::MakeText, row, "", {-62, 14, 0}, {306, 40}, 32, kit::palette::kCash);
        pack->textCash->bold = true;
        pack->textCash->alignment = TextAlign::Left;
        // Up to the button, so the longest kind line keeps its 22 px.
        ANVIL_BUILD(pack->textDest, kit::MakeText, row, "", {-62, -20, 0}, {306, 30}, 22,
                    kit::palette::kMuted);
        pack->textDest->alignment = TextAlign::Left;
        ANVIL_BUILD(pack->btnBuy, kit::MakeButton, row, "", {190, 0, 0}, {176, 68}, kit::palette::kCash);
        pack->textPrice = kit::CaptionOf(pack->btnBuy);
        pack->textPrice->bold = true;
        pack->textPrice->color = kit::palette::kBackground;
        pack->textPrice->gameObject()->SetName("textPrice");
        packSlots.push_back(pack);
    }
    Text* note = kit::MakeText(content, "textDest", "", {0, -470, 0}, {560, 60}, 22, kit::palette::kMuted);
    auto* page = host->AddComponent<UICashShopDlg>();
    page->packList = packSlots;
    page->btnClose = close;
    page->textTitle = title;
    page->slotList.push_back(slot);
    page->textDest = note;
}

// The gold page: four slots, gold amount on the left, the cash price on the buy button.
void BuildGoldPage(GameObject* host, GameObject* content, Button* close) {
    Text* title = kit::MakeText(content, "textTitle", "", {0, 390, 0}, {560, 60}, 40, kit::palette::kGold);
    title->bold = true;
    GameObject* list = kit::MakeObject(content, "slotList", {0, 250, 0});
    std::vector<UIGoldShopSlot*> slots;
    for (int i = 0; i < 4; ++i) {
        GameObject* c =
            kit::Card(list, "item" + std::to_string(i), {0, -180.0f * static_cast<float>(i), 0}, {580, 160})
                ->gameObject();
        auto* slot = c->AddComponent<UIGoldShopSlot>();
        kit::Icon(c, "icon", "Icon/Money/gold", {-230, 0, 0}, 88);
        // The amount ends 10 px before the button: written with separators it can be 14
        // characters long, and shrinks to its box rather than run under the price.
        ANVIL_BUILD(slot->textCash, kit::MakeText, c, "", {-55, 0, 0}, {250, 70}, 40, kit::palette::kGold);
        slot->textCash->bold = true;
        slot->textCash->alignment = TextAlign::Left;
        ANVIL_BUILD(slot->btnBuy, kit::MakeButton, c, "", {180, 0, 0}, {200, 96}, kit::palette::kSteel);
        Text* caption = kit::CaptionOf(slot->btnBuy);
        caption->gameObject()->SetName("textCost");
        caption->gameObject()->localPosition = {20, 0, 0};
        caption->size = {130, 80};
        slot->textCost = caption;
        slot->textCost->bold = true;
        kit::Icon(slot->btnBuy->gameObject(), "iconCash", "Icon/Money/cash", {-65, 0, 0}, 44);
        slots.push_back(slot);
    }
    Text* note = kit::MakeText(content, "textDest", "", {0, -420, 0}, {560, 40}, 22, kit::palette::kMuted);
    auto* page = host->AddComponent<UIGoldShopDlg>();
    page->btnClose = close;
    page->textTitle = title;
    page->slotList = std::move(slots);
    page->textDest = note;
}

// The third page: the rewarded advertisement with its reward (or why none can be shown), and the
// owned periodic products, listed in a card below when their button is pressed.
void BuildEtcPage(GameObject* page) {
    auto* etc = page->AddComponent<UIInappEtcDlg>();
    auto bigButton = [](GameObject* parent, const char* name, int32_t caption, float y, Color color,
                        const char* icon) {
        Button* b = kit::CaptionButton(parent, name, caption, {0, y, 0}, {520, 120}, color, 28);
        Text* t = kit::CaptionOf(b);
        t->gameObject()->localPosition = {40, 0, 0};
        t->size = {400, 100};
        kit::Icon(b->gameObject(), "icon", icon, {-200, 0, 0}, 72);
        return b;
    };
    ANVIL_BUILD(etc->btnAdd, bigButton, page, 1485, 330, kit::palette::kEmber, "Icon/Button/play");
    etc->textAd = kit::CaptionOf(etc->btnAdd);
    ANVIL_BUILD(etc->textAdNote, kit::MakeText, page, "", {0, 245, 0}, {520, 40}, 22, kit::palette::kCash);
    ANVIL_BUILD(etc->btnPassive, bigButton, page, 1486, 140, kit::palette::kSteel, "Icon/Button/hourglass");
    etc->textPassive = kit::CaptionOf(etc->btnPassive);
    GameObject* list = kit::Card(page, "passiveList", {0, -175, 0}, {560, 420})->gameObject();
    etc->passiveList = list;
    ANVIL_BUILD(etc->textPassiveList, kit::MakeText, list, "", {}, {520, 390}, 24);
}

GameObject* BuildInappDlg(Engine& engine) {
    auto [dlg, p, popIn] = kit::ModalDialog<UIInappDlg>(engine, "UIInappDlg", {660, 1040});
    dlg->openTween = popIn;

    GameObject* tabs = kit::MakeObject(p, "tabs", {-40, 440, 0});
    auto* group = tabs->AddComponent<ToggleGroup>();
    ANVIL_BUILD(dlg->toggleCash, MakePageToggle, tabs, group, "Icon/Money/cash", -180);
    ANVIL_BUILD(dlg->toggleGold, MakePageToggle, tabs, group, "Icon/Money/gold", -5);
    ANVIL_BUILD(dlg->toggleTime, MakePageToggle, tabs, group, "Icon/Button/hourglass", 170);
    dlg->btnClose = kit::CloseButton(p, {270, 440, 0});

    for (auto [field, name] : {std::pair{&dlg->cashShopDlg, "cashShopDlg"},
                               {&dlg->goldShopDlg, "goldShopDlg"},
                               {&dlg->etcShopDlg, "etcShopDlg"}}) {
        GameObject* page = kit::MakeObject(p, name, {0, -60, 0});
        page->AddComponent<RectTransform>()->size = {620, 880};
        *field = page;
    }
    BuildCashPage(dlg->cashShopDlg, dlg->cashShopDlg, nullptr);
    BuildGoldPage(dlg->goldShopDlg, dlg->goldShopDlg, nullptr);
    BuildEtcPage(dlg->etcShopDlg);
    return dlg->gameObject();
}

// A page as a dialog of its own: cover, panel, its close button, and the page below.
GameObject* BuildStandalonePage(Engine& engine, const char* name,
                                void (*build)(GameObject*, GameObject*, Button*)) {
    GameObject* root = engine.CreateObject(name);
    GameObject* panel = kit::ModalPanel(root, {660, 1000}).panel;
    GameObject* content = kit::MakeObject(panel, "page", {0, -40, 0});
    Button* close = kit::CloseButton(panel, {270, 430, 0});
    build(root, content, close);
    return root;
}

// Seven day cards, four above and three below, each with its reward and a mark once reached.
GameObject* BuildDayCheckDlg(Engine& engine) {
    auto [dlg, p, popIn] = kit::ModalDialog<UIDayCheckDlg>(engine, "UIDayCheckDlg", {660, 760});
    kit::Icon(p, "icon", "Icon/Button/check", {-260, 322, 0}, 64);
    ANVIL_BUILD(dlg->textTitle, kit::MakeText, p, "", {0, 322, 0}, {440, 60}, 40);
    dlg->textTitle->bold = true;
    ANVIL_BUILD(dlg->textReward, kit::MakeText, p, "", {0, 266, 0}, {600, 44}, 28, kit::palette::kGold);
    for (int i = 0; i < 7; ++i) {
        const bool top = i < 4;
        const float x =
            top ? -225.0f + 150.0f * static_cast<float>(i) : -150.0f + 150.0f * static_cast<float>(i - 4);
        const float y = top ? 130.0f : -120.0f;
        GameObject* c = kit::Card(p, "day" + std::to_string(i + 1), {x, y, 0}, {136, 220})->gameObject();
        Image* badge =
            kit::MakeShape(c, "badge", {0, 78, 0}, {52, 52}, kit::palette::kSteel, ImageShape::Circle);
        kit::MakeText(badge->gameObject(), "textDay", std::to_string(i + 1), {}, {52, 52}, 28)->bold = true;
        kit::Icon(c, "icon", i == 6 ? "Icon/Money/cash" : "Icon/Money/gold", {0, 10, 0}, 64);
        dlg->textGiveGold[static_cast<size_t>(i)] =
            kit::MakeText(c, "textGiveGold", "", {0, -62, 0}, {128, 40}, 22,
                          i == 6 ? kit::palette::kCash : kit::palette::kGold);
        // The mark: a green veil with a check over the card.
        Image* mark =
            kit::MakeShape(c, "imageCheckDay", {0, 0, -1}, {136, 220}, {0.27f, 0.65f, 0.35f, 0.45f});
        kit::Icon(mark->gameObject(), "check", "Icon/Button/check", {0, 10, -1}, 96);
        dlg->imageCheckDay[static_cast<size_t>(i)] = mark->gameObject();
    }
    ANVIL_BUILD(dlg->btnClose, kit::MakeButton, p, "OK", {0, -300, 0}, {300, 96}, kit::palette::kEmber);
    return dlg->gameObject();
}

}  // namespace

void RegisterStoreTemplates(Resources& resources) {
    resources.RegisterTemplate("UI/UIInappDlg", BuildInappDlg);
    resources.RegisterTemplate(
        "UI/UICashShopDlg", [](Engine& e) { return BuildStandalonePage(e, "UICashShopDlg", BuildCashPage); });
    resources.RegisterTemplate(
        "UI/UIGoldShopDlg", [](Engine& e) { return BuildStandalonePage(e, "UIGoldShopDlg", BuildGoldPage); });
    resources.RegisterTemplate("UI/UIDayCheckDlg", BuildDayCheckDlg);
}

void AddMainStorePieces(GameObject* uiRoot, GameObject* shopButton, GameObject* presentPage) {
    if (!uiRoot) return;
    // The components wake once every field is bound.
    Engine::Current().BeginBuild();
    // The shop button of the top bar.
    if (shopButton) {
        shopButton->AddComponent<UIInappOpenButton>();
    } else {
        Button* shop =
            kit::MakeButton(uiRoot, "UIInappOpenButton", "", {250, 520, -10}, {88, 88}, kit::palette::kSteel);
        kit::Icon(shop->gameObject(), "icon", "Icon/Button/shop", {}, 60);
        shop->gameObject()->AddComponent<UIInappOpenButton>()->btnInapp = shop;
    }

    // The owned-product indicator: an hourglass and the time to the next payment, in the top
    // bar's lower row beside the cash, before the shop button (the bar leaves it 144 px).
    GameObject* item = kit::MakeObject(uiRoot, "UICashItemDlg", {90, 499, -11});
    auto* indicator = item->AddComponent<UICashItemDlg>();
    Image* chip = kit::Panel(item, "cashItemObject", {}, {144, 38}, kit::palette::kCash);
    chip->raycastTarget = false;
    kit::Icon(chip->gameObject(), "icon", "Icon/Button/hourglass", {-52, 0, 0}, 28);
    indicator->cashItemObject = chip->gameObject();
    ANVIL_BUILD(indicator->textRemainTime, kit::MakeText, chip->gameObject(), "", {14, 0, 0}, {100, 36}, 22,
                kit::palette::kCash);

    // The present: on the forge page, in its free spot at the left between the protection toggle
    // and the sale line, its gift range beside it; floating over the other pages it would cover
    // their rows. The component stays on the root, so its delay runs on every page.
    constexpr Vec3 kPresentPos{-300, -72, 0};
    GameObject* present =
        kit::MakeObject(uiRoot, "UIPresent", presentPage ? Vec3{} : kPresentPos + Vec3{0, 0, -10});
    auto* gift = present->AddComponent<UIPresent>();
    // The bob moves "show" itself, so a holder places it.
    GameObject* holder =
        presentPage ? kit::MakeObject(presentPage, "present", kPresentPos + Vec3{0, 0, -5}) : present;
    GameObject* showObj = kit::MakeObject(holder, "show");
    gift->show = showObj;
    Button* click = kit::MakeButton(showObj, "btnClick", "", {}, {88, 88}, kit::palette::kEmber);
    kit::Icon(click->gameObject(), "icon", "Icon/Button/present", {0, 2, 0}, 64);
    gift->btnClick = click;
    Image* countBg = kit::MakeShape(showObj, "countBg", {90, 0, -1}, {80, 36}, kit::palette::kPanel);
    ANVIL_BUILD(gift->textCount, kit::MakeText, countBg->gameObject(), "", {}, {76, 34}, 22,
                kit::palette::kCash);
    kit::PingPong<TweenPosition>(showObj, {0, -4, 0}, {0, 4, 0}, 1.2f);

    kit::MakeObject(uiRoot, "bannerAds")->AddComponent<UIBannerAds>();
    Engine::Current().EndBuild();
}

}  // namespace anvil
