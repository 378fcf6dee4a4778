// Layout of the main scene and its strengthening page (the other pages have files of their own).
#include "scenes/MainScene.h"
#include <string>
#include <tuple>
#include <utility>
#include "castles/UICastleDlg.h"
#include "game/UIMainDlg.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/Builders.h"
#include "scenes/WidgetKit.h"
#include "ui/EffectSystem.h"
#include "ui/UIHaveMoneyShow.h"
#include "ui/UIList.h"
#include "weapons/UIEventEquipListDlg.h"
#include "weapons/UIStrengthenDlg.h"

namespace anvil {
using namespace platform;

namespace {

// The tab strip: five tabs from the left edge, the missions button at the right end.
constexpr float kTabWidth = 116;
constexpr float kTabPitch = 120;
constexpr float kFirstTabX = -360 + 4 + kTabWidth / 2;

// An item toggle of the page: icon, caption, count badge, and the lit ring shown while it is on.
struct ItemToggle {
    GameObject* panel;
    Toggle* toggle;
    GameObject* lit;
    Text* count;

    // The panel's component `P`, given the toggle, the ring and the count in its own fields.
    template <class P>
    P* Panel(Toggle* P::*toggleField, GameObject* P::*litField) const {
        P* p = panel->AddComponent<P>();
        p->*toggleField = toggle;
        p->*litField = lit;
        p->textCount = count;
        return p;
    }
};
ItemToggle MakeItemToggle(GameObject* panel, const char* toggleName, const char* litName, const char* icon,
                          int32_t caption, Color accent) {
    Image* bg = kit::MakeImage(panel, toggleName, {}, {150, 150}, pal::kBorder);
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    kit::Icon(bg->gameObject(), "icon", icon, {0, 4, 0}, 72);
    kit::Caption(bg->gameObject(), "caption", caption, {0, -52, 0}, {140, 32}, 22, pal::kText);
    // While on, the toggle is tinted and ringed in its colour.
    Image* lit =
        kit::MakeShape(panel, litName, {0, 0, -0.1f}, {162, 162}, {accent.r, accent.g, accent.b, 0.2f});
    lit->borderWidth = 5;
    lit->borderColor = accent;
    kit::PopIn(lit->gameObject(), {.from = 0.85f});
    // The count held takes the toggle's top row: "1,000,000" stays at the smallest type size.
    Text* count = kit::MakeText(panel, "textCount", "", {0, 58, -0.2f}, {136, 30}, 22, pal::kGold);
    count->bold = true;
    count->alignment = TextAlign::Right;
    lit->gameObject()->SetActive(false);
    return {panel, t, lit->gameObject(), count};
}

UIStrengthenDestroyDlg* BuildDestroyDlg(GameObject* page) {
    // In front of everything on the main screen (the mission panel rests at -800), behind
    // message boxes and the shop (-1000).
    GameObject* root = kit::MakeObject(page, "destoryDlg", {0, 0, -900});
    // Modal: the cover takes every touch meant for the page, the top bar and the tabs.
    const kit::Modal modal = kit::ModalPanel(
        root, {600, 540}, {.panelPos = {0, 60, -1}, .coverPos = {0, 20, 0}, .border = pal::kRed});
    GameObject* p = modal.panel;
    auto* dlg = root->AddComponent<UIStrengthenDestroyDlg>();
    dlg->tweenScale = modal.popIn;
    ANVIL_BUILD(dlg->textTitle, kit::MakeText, p, "", {0, 215, 0}, {540, 60}, 40, pal::kRed);
    dlg->textTitle->bold = true;
    kit::Icon(p, "shield", "Icon/Item/shield", {0, 105, 0}, 110);
    ANVIL_BUILD(dlg->textRevivalHaveCount, kit::MakeText, p, "", {0, -40, 0}, {540, 150}, 28);
    ANVIL_BUILD(dlg->btnRevival, kit::CaptionButton, p, 1404, {-140, -190, 0}, {260, 96}, pal::kEmber, 28);
    ANVIL_BUILD(dlg->btnClose, kit::CaptionButton, p, 1405, {140, -190, 0}, {260, 96}, pal::kSteel, 28);
    root->SetActive(false);
    return dlg;
}

UIStrengthenDlg* BuildStrengthenPage(GameObject* parent) {
    GameObject* page = kit::MakeObject(parent, "strengthenDlg");
    auto* dlg = page->AddComponent<UIStrengthenDlg>();
    kit::Panel(page, "panel", {0, -20, 1}, {704, 996})->raycastTarget = false;

    ANVIL_BUILD(dlg->textGrade, kit::MakeText, page, "", {0, 428, 0}, {680, 70}, 48, pal::kText);
    dlg->textGrade->bold = true;
    ANVIL_BUILD(dlg->textGradePercent, kit::MakeText, page, "", {0, 374, 0}, {640, 40}, 28, pal::kGreen);
    ANVIL_BUILD(dlg->textMaxStgGrade, kit::MakeText, page, "", {0, 338, 0}, {400, 30}, 22, pal::kMuted);
    ANVIL_BUILD(dlg->attach, kit::MakeObject, page, {0, 142, 0});

    // Left column: the rate-up and protection toggles; right column: the start items.
    ItemToggle r = MakeItemToggle(kit::MakeObject(page, "rateUpDlg", {-268, 232, 0}), "btnStrengtehnRateUp",
                                  "imageShowRate", "Icon/Item/rate_up", 1409, pal::kGreen);
    dlg->rateUpDlg = r.Panel<UIStrengthen_rate>(&UIStrengthen_rate::btnStrengtehnRateUp,
                                                &UIStrengthen_rate::imageShowRate);
    ItemToggle s = MakeItemToggle(kit::MakeObject(page, "preventDlg", {-268, 58, 0}), "btnCheck",
                                  "imageShowPrevent", "Icon/Item/shield", 1410, pal::kSteel);
    dlg->preventDlg = s.Panel<UIStrengthen_Prevent>(&UIStrengthen_Prevent::btnCheck,
                                                    &UIStrengthen_Prevent::imageShowPrevent);

    ANVIL_BUILD(dlg->btnStrengthenSpped, kit::CaptionButton, page, 1403, {268, 232, 0}, {150, 150},
                pal::kSteel, 22);
    {
        Text* t = kit::CaptionOf(dlg->btnStrengthenSpped);
        t->gameObject()->localPosition = {0, -52, 0};
        t->size = {140, 32};
        kit::Icon(dlg->btnStrengthenSpped->gameObject(), "icon", "Icon/Item/strengthen_start", {0, 16, 0},
                  84);
    }
    ANVIL_BUILD(dlg->textHaveStartStrengthenGrade, kit::MakeText, page, "", {262, 116, 0}, {176, 64}, 22,
                pal::kMuted);

    // Price of the next attempt and the sale value.
    kit::Caption(page, "costLabel", 1407, {0, -46, 0}, {300, 30}, 22, pal::kMuted);
    kit::Icon(page, "coin", "Icon/Money/gold", {-130, -90, 0}, 48);
    ANVIL_BUILD(dlg->textCurStrengthenCost, kit::MakeText, page, "", {40, -90, 0}, {280, 56}, 44, pal::kGold);
    dlg->textCurStrengthenCost->bold = true;
    dlg->textCurStrengthenCost->alignment = TextAlign::Left;
    // The sale line: caption, value and profit across the panel; a tap shows the exact figures.
    Text* sellLabel = kit::Caption(page, "sellLabel", 1408, {-250, -146, 0}, {160, 36}, 22, pal::kMuted);
    sellLabel->alignment = TextAlign::Right;
    ANVIL_BUILD(dlg->textSellCost, kit::MakeText, page, "", {-35, -146, 0}, {260, 36}, 28, pal::kGold);
    dlg->textSellCost->wrap = false;
    ANVIL_BUILD(dlg->textStrengthenCost, kit::MakeText, page, "", {215, -146, 0}, {230, 36}, 24, pal::kGreen);
    dlg->textStrengthenCost->alignment = TextAlign::Left;
    dlg->textStrengthenCost->wrap = false;
    Image* sellHit = kit::MakeShape(page, "btnSellCost", {0, -146, 0}, {660, 40}, {0, 0, 0, 0});
    dlg->btnSellCost = sellHit->gameObject()->AddComponent<Button>();

    ANVIL_BUILD(dlg->btnSell, kit::CaptionButton, page, 1401, {-262, -272, 0}, {160, 112}, pal::kSteel, 28);
    ANVIL_BUILD(dlg->btnStrengthen, kit::CaptionButton, page, 1400, {0, -272, 0}, {320, 140}, pal::kEmber,
                40);
    ANVIL_BUILD(dlg->btnInven, kit::CaptionButton, page, 1402, {262, -272, 0}, {160, 112}, pal::kSteel, 28);

    dlg->equipListDlg = BuildWeaponPicker(page, -440, 130, UIEventEquipListDlg::eINVEN_STATE::strengthen);

    // Effects play over the weapon: one attempt burst per band colour, repeating, and the break.
    GameObject* fx = kit::MakeObject(page, "effects", {0, 142, -2});
    for (int i = 1; i <= 25; ++i)
        dlg->strengthenEffects.push_back(MakeAttemptEffect(
            fx, ("strengthenEffect" + std::to_string(i)).c_str(), EffectSystem::BandColor(i)));
    dlg->brokeEffect = MakeBrokeEffect(fx);

    dlg->destoryDlg = BuildDestroyDlg(page);
    return dlg;
}

}  // namespace

const std::vector<MainTab>& MainTabs() {
    static const std::vector<MainTab> tabs = {
        {"tabForge", 0, "Icon/Tab/forge", 1406},   {"tabCastle", 1, "Icon/Tab/castle", 1420},
        {"tabEvents", 2, "Icon/Tab/events", 2681}, {"tabWork", 3, "Icon/Tab/work", 1324},
        {"tabShop", 4, "Icon/Tab/shop", 1440},
    };
    return tabs;
}

void BuildMainScene(Engine& engine) {
    GameObject* root = kit::MakeUiRoot(engine);
    // The scene's lists (inventory, shop, missions, castles, events) scroll after a press has
    // moved a few pixels, more on a wider screen.
    root->AddComponent<UIDragThreshold>();
    GameObject* mainObj = kit::MakeObject(root, "mainDlg");
    auto* main = mainObj->AddComponent<UIMainDlg>();

    // The panel area slides in from the left whenever the tab changes.
    GameObject* panels = kit::MakeObject(mainObj, "tabPosition");
    main->tabPosition = panels->AddComponent<TweenPosition>();
    main->tabPosition->duration = 0.25f;
    main->tabPosition->from = main->startPosition;
    main->tabPosition->to = main->endPosition;
    main->strengthenDlg = BuildStrengthenPage(panels);
    main->castleDlg = BuildCastlePage(panels);
    main->eventDlg = BuildEventPage(panels);
    main->workDlg = BuildWorkPage(panels);
    main->shopDlg = BuildShopPage(panels);

    // Top bar: gold, cash, the shop and the options buttons.
    GameObject* top = kit::MakeObject(mainObj, "topBar", {0, 520, -10});  // below the banner strip
    kit::MakeShape(top, "back", {}, {720, 88}, pal::kPanel, ImageShape::Rectangle);
    // Gold above cash on the left, so that the largest balances fit whole at body size (no
    // shrinking); the owned product's time (UICashItemDlg, placed by the store's pieces) beside the
    // cash; the shop and the options on the right. Nothing of the bar reaches the panels.
    // A balance: its coin "<money>", then its amount "textShow" on "<money>Show", a button over
    // the row that shows the exact figure.
    auto balance = [top](const std::string& money, float iconSize, float y, float right, Color color) {
        kit::Icon(top, money, ("Icon/Money/" + money).c_str(), {-334, y, 0}, iconSize);
        constexpr float kLeft = -312;
        const Vec2 box{right - kLeft, 40};
        GameObject* o = kit::MakeObject(top, money + "Show", {(kLeft + right) / 2, y, 0});
        kit::MakeShape(o, "hit", {-22, 0, 0}, {box.x + 44, box.y}, {0, 0, 0, 0});
        Text* amount = kit::MakeText(o, "textShow", "", {}, box, 28, color);
        amount->alignment = TextAlign::Left;
        amount->wrap = false;
        amount->bold = true;
        return std::tuple{o, amount, o->AddComponent<Button>()};
    };
    auto [gold, goldText, goldButton] = balance("gold", 34, 21, 160, pal::kGold);
    main->castleDlg->coinTarget = top->FindChild("gold");  // collected gold flies to the purse
    auto* goldShow = gold->AddComponent<UIHaveGoldShow>();
    goldShow->textShow = goldText;
    goldShow->btnFull = goldButton;
    auto [cash, cashText, cashButton] = balance("cash", 30, -21, 10, pal::kCash);
    auto* cashShow = cash->AddComponent<UIHaveCashShow>();
    cashShow->textShow = cashText;
    cashShow->btnFull = cashButton;
    Image* shop = kit::MakeImage(top, "btnInapp", {212, 0, 0}, {88, 88}, pal::kSteel);
    main->btnInapp = shop->gameObject()->AddComponent<Button>();
    kit::Icon(shop->gameObject(), "icon", "Icon/Button/shop", {}, 60);
    Image* option = kit::MakeImage(top, "btnOption", {310, 0, 0}, {88, 88}, pal::kSteel);
    main->btnOption = option->gameObject()->AddComponent<Button>();
    kit::Icon(option->gameObject(), "icon", "Icon/Button/option", {}, 60);

    // Tab strip: one tab per panel built so far, each in the place of its state.
    GameObject* tabs = kit::MakeObject(mainObj, "toggleTabList", {0, -582, -10});
    kit::MakeShape(tabs, "back", {}, {720, 116}, pal::kPanel, ImageShape::Rectangle);
    auto* group = tabs->AddComponent<ToggleGroup>();
    // In state order, kTabPitch apart from the left: forge, castle, events, work, shop; the right
    // end is the missions button's (UIMisstionDlg::kOpenButtonPos).
    auto tab = [&](const char* name, int slot, const char* icon, int32_t caption) {
        Image* bg = kit::MakeImage(tabs, name, {kFirstTabX + kTabPitch * static_cast<float>(slot), 0, 0},
                                   {kTabWidth, 108}, pal::kBorder);
        auto* t = bg->gameObject()->AddComponent<Toggle>();
        t->group = group;
        t->graphic = kit::MakeShape(bg->gameObject(), "lit", {0, 0, -0.1f}, {kTabWidth, 108}, pal::kEmber)
                         ->gameObject();
        kit::Icon(bg->gameObject(), "icon", icon, {0, 14, -0.2f}, 60);
        kit::Caption(bg->gameObject(), "caption", caption, {0, -36, -0.2f}, {kTabWidth - 4, 30}, 22);
        main->toggleTabList.push_back(t);
        return t;
    };
    for (const MainTab& t : MainTabs()) tab(t.name, t.slot, t.icon, t.caption);
    main->toggleTabList.front()->SetIsOn(true, false);
    // Badges of the castle and events tabs, on their top-right corners.
    auto corner = [](int slot) {
        return Vec3{kFirstTabX + kTabPitch * static_cast<float>(slot) + kTabWidth / 2 - 12, 40, -0.3f};
    };
    ANVIL_BUILD(main->imageCastleAlarm, kit::Badge, tabs, corner(1), 24);
    ANVIL_BUILD(main->imageEventAlarm, kit::Badge, tabs, corner(2), 24);
    for (GameObject* badge : {main->imageCastleAlarm, main->imageEventAlarm}) badge->SetActive(false);

    // The store's pieces (the top bar's shop button opens the shop through them, the owned-product
    // indicator, the present, the banner) and the mission panel sliding in from the right.
    AddMainStorePieces(root, shop->gameObject(), main->strengthenDlg->gameObject());
    AddMisstionPanel(root);
}

}  // namespace anvil
