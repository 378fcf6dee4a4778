// Layout of the main scene and its strengthening page.
#include "scenes/MainScene.h"
#include <string>
#include "weapons/UIEventEquipListDlg.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/CoreTemplates.h"
#include "scenes/MisstionTemplates.h"
#include "scenes/StoreTemplates.h"
#include "scenes/UiBuild.h"
#include "scenes/WorkTemplates.h"
#include "ui/UIHaveMoneyShow.h"
#include "game/UIMainDlg.h"
#include "ui/UIShowText.h"
#include "weapons/UIStrengthenDlg.h"
#include "ui/EffectSystem.h"

namespace anvil {
using namespace platform;
namespace pal = ui::palette;

namespace {

Image* Picture(GameObject* parent, const std::string& name, const char* sprite, Vec3 pos, float size) {
    Image* img = ui::MakeImage(parent, name, pos, {size, size}, Color::White(), ImageShape::Rectangle);
    img->sprite = Engine::Current().resources().FindSprite(sprite);
    img->raycastTarget = false;
    return img;
}

// A label that reads its text from the table (and again after a language change).
Text* Caption(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size, int fontSize,
              Color color = pal::kText) {
    Text* t = ui::MakeText(parent, name, "", pos, size, fontSize, color);
    t->gameObject()->AddComponent<UIShowText>()->tableIdx = text;
    return t;
}

Button* CaptionButton(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size, Color color,
                      int fontSize) {
    Button* b = ui::MakeButton(parent, name, "", pos, size, color);
    Text* t = b->gameObject()->FindChild("text")->GetComponent<Text>();
    t->fontSize = fontSize;
    t->bold = true;
    t->gameObject()->AddComponent<UIShowText>()->tableIdx = text;
    return b;
}

void PopIn(GameObject* o, float from = 0.8f) {
    auto* pop = o->AddComponent<TweenScale>();
    pop->from = {from, from, 1};
    pop->to = Vec3::One();
    pop->duration = 0.2f;
    pop->ease = Ease::BackOut;
}

// An item toggle of the page: icon, caption, count badge, and the lit ring shown while it is on.
struct ItemToggle {
    Toggle* toggle;
    GameObject* lit;
    Text* count;
};
ItemToggle MakeItemToggle(GameObject* panel, const char* toggleName, const char* litName, const char* icon,
                          int32_t caption, Color accent) {
    Image* bg = ui::MakeImage(panel, toggleName, {}, {150, 150}, pal::kBorder);
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    Picture(bg->gameObject(), "icon", icon, {0, 16, 0}, 84);
    Caption(bg->gameObject(), "caption", caption, {0, -52, 0}, {140, 32}, 22, pal::kText);
    // While on, the toggle is tinted and ringed in its colour.
    Image* lit = ui::MakeImage(panel, litName, {0, 0, -0.1f}, {162, 162}, {accent.r, accent.g, accent.b, 0.2f});
    lit->borderWidth = 5;
    lit->borderColor = accent;
    lit->raycastTarget = false;
    PopIn(lit->gameObject(), 0.85f);
    Text* count = ui::MakeText(panel, "textCount", "", {52, 56, -0.2f}, {60, 32}, 24, pal::kGold);
    count->bold = true;
    count->alignment = TextAlign::Right;
    lit->gameObject()->SetActive(false);
    return {t, lit->gameObject(), count};
}

UIStrengthenDestroyDlg* BuildDestroyDlg(GameObject* page) {
    // In front of everything on the main screen (the mission panel rests at -800), behind
    // message boxes and the shop (-1000).
    GameObject* root = ui::MakeObject(page, "destoryDlg", {0, 0, -900});
    // Modal: the cover takes every touch meant for the page, the top bar and the tabs.
    ui::MakeImage(root, "cover", {0, 20, 0}, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
    Image* panel = ui::MakeImage(root, "panel", {0, 60, -1}, {600, 540}, pal::kPanel);
    panel->borderWidth = 2;
    panel->borderColor = pal::kRed;
    GameObject* p = panel->gameObject();
    auto* dlg = root->AddComponent<UIStrengthenDestroyDlg>();
    dlg->tweenScale = p->AddComponent<TweenScale>();
    dlg->tweenScale->from = {0.8f, 0.8f, 1};
    dlg->tweenScale->to = Vec3::One();
    dlg->tweenScale->duration = 0.2f;
    dlg->tweenScale->ease = Ease::BackOut;
    dlg->textTitle = ui::MakeText(p, "textTitle", "", {0, 215, 0}, {540, 60}, 40, pal::kRed);
    dlg->textTitle->bold = true;
    Picture(p, "shield", "Icon/Item/shield", {0, 105, 0}, 110);
    dlg->textRevivalHaveCount = ui::MakeText(p, "textRevivalHaveCount", "", {0, -40, 0}, {540, 150}, 28);
    dlg->btnRevival = CaptionButton(p, "btnRevival", 1404, {-140, -190, 0}, {260, 96}, pal::kEmber, 28);
    dlg->btnClose = CaptionButton(p, "btnClose", 1405, {140, -190, 0}, {260, 96}, pal::kSteel, 28);
    root->SetActive(false);
    return dlg;
}

UIEventEquipListDlg* BuildPicker(GameObject* page) {
    Image* strip = ui::MakeImage(page, "pickerBack", {0, -440, 0.5f}, {700, 140}, pal::kBackground);
    strip->raycastTarget = false;
    GameObject* o = ui::MakeObject(page, "equipListDlg", {0, -440, 0});
    auto* area = o->AddComponent<ScrollArea>();
    area->size = {690, 130};
    area->color = {0, 0, 0, 0};
    area->vertical = false;
    // The list lays its entries out from the left edge of the strip.
    GameObject* viewport = ui::MakeObject(o, "viewport", {-345, 0, 0});
    GameObject* content = ui::MakeObject(viewport, "content");
    auto* rect = content->AddComponent<RectTransform>();
    rect->size = {690, 130};
    GameObject* entries = ui::MakeObject(content, "attach");
    area->content = viewport;
    area->contentRect = rect;
    auto* list = o->AddComponent<UIEventEquipListDlg>();
    list->invenState = UIEventEquipListDlg::eINVEN_STATE::strengthen;
    list->listRectTras = rect;
    list->attachRectTras = entries;
    list->width = 122;
    list->minWidth = 690;
    list->createSlotName = "UI/UIInvenSlot";
    list->rectAxis = UIList::eAxis::horizontal;
    return list;
}

UIStrengthenDlg* BuildStrengthenPage(GameObject* parent) {
    GameObject* page = ui::MakeObject(parent, "strengthenDlg");
    auto* dlg = page->AddComponent<UIStrengthenDlg>();
    Image* back = ui::MakeImage(page, "panel", {0, -20, 1}, {704, 996}, pal::kPanel);
    back->borderWidth = 2;
    back->raycastTarget = false;

    dlg->textGrade = ui::MakeText(page, "textGrade", "", {0, 428, 0}, {680, 70}, 48, pal::kText);
    dlg->textGrade->bold = true;
    dlg->textGradePercent = ui::MakeText(page, "textGradePercent", "", {0, 374, 0}, {640, 40}, 28, pal::kGreen);
    dlg->textMaxStgGrade = ui::MakeText(page, "textMaxStgGrade", "", {0, 338, 0}, {400, 30}, 22, pal::kMuted);
    dlg->attach = ui::MakeObject(page, "attach", {0, 142, 0});

    // Left column: the rate-up and protection toggles; right column: the start items.
    GameObject* rate = ui::MakeObject(page, "rateUpDlg", {-268, 232, 0});
    dlg->rateUpDlg = rate->AddComponent<UIStrengthen_rate>();
    ItemToggle r = MakeItemToggle(rate, "btnStrengtehnRateUp", "imageShowRate", "Icon/Item/rate_up", 1409, pal::kGreen);
    dlg->rateUpDlg->btnStrengtehnRateUp = r.toggle;
    dlg->rateUpDlg->imageShowRate = r.lit;
    dlg->rateUpDlg->textCount = r.count;

    GameObject* prevent = ui::MakeObject(page, "preventDlg", {-268, 58, 0});
    dlg->preventDlg = prevent->AddComponent<UIStrengthen_Prevent>();
    ItemToggle s = MakeItemToggle(prevent, "btnCheck", "imageShowPrevent", "Icon/Item/shield", 1410, pal::kSteel);
    dlg->preventDlg->btnCheck = s.toggle;
    dlg->preventDlg->imageShowPrevent = s.lit;
    dlg->preventDlg->textCount = s.count;

    dlg->btnStrengthenSpped = CaptionButton(page, "btnStrengthenSpped", 1403, {268, 232, 0}, {150, 150}, pal::kSteel, 22);
    {
        GameObject* b = dlg->btnStrengthenSpped->gameObject();
        Text* t = b->FindChild("text")->GetComponent<Text>();
        t->gameObject()->localPosition = {0, -52, 0};
        t->size = {140, 32};
        Picture(b, "icon", "Icon/Item/strengthen_start", {0, 16, 0}, 84);
    }
    dlg->textHaveStartStrengthenGrade = ui::MakeText(page, "textHaveStartStrengthenGrade", "", {262, 116, 0}, {176, 64}, 22, pal::kMuted);

    // Price of the next attempt and the sale value.
    Caption(page, "costLabel", 1407, {0, -46, 0}, {300, 30}, 22, pal::kMuted);
    Picture(page, "coin", "Icon/Money/gold", {-130, -90, 0}, 48);
    dlg->textCurStrengthenCost = ui::MakeText(page, "textCurStrengthenCost", "", {40, -90, 0}, {280, 56}, 44, pal::kGold);
    dlg->textCurStrengthenCost->bold = true;
    dlg->textCurStrengthenCost->alignment = TextAlign::Left;
    Text* sellLabel = Caption(page, "sellLabel", 1408, {-170, -146, 0}, {180, 36}, 22, pal::kMuted);
    sellLabel->alignment = TextAlign::Right;
    dlg->textSellCost = ui::MakeText(page, "textSellCost", "", {10, -146, 0}, {170, 36}, 28, pal::kGold);
    dlg->textStrengthenCost = ui::MakeText(page, "textStrengthenCost", "", {190, -146, 0}, {190, 36}, 24, pal::kGreen);
    dlg->textStrengthenCost->alignment = TextAlign::Left;

    dlg->btnSell = CaptionButton(page, "btnSell", 1401, {-262, -272, 0}, {160, 112}, pal::kSteel, 28);
    dlg->btnStrengthen = CaptionButton(page, "btnStrengthen", 1400, {0, -272, 0}, {320, 140}, pal::kEmber, 40);
    dlg->btnInven = CaptionButton(page, "btnInven", 1402, {262, -272, 0}, {160, 112}, pal::kSteel, 28);

    dlg->equipListDlg = BuildPicker(page);

    // Effects play over the weapon: one attempt burst per band colour, repeating, and the break.
    GameObject* fx = ui::MakeObject(page, "effects", {0, 142, -2});
    for (int i = 1; i <= 25; ++i)
        dlg->strengthenEffects.push_back(
            MakeAttemptEffect(fx, ("strengthenEffect" + std::to_string(i)).c_str(), EffectSystem::BandColor(i)));
    dlg->brokeEffect = MakeBrokeEffect(fx);

    dlg->destoryDlg = BuildDestroyDlg(page);
    return dlg;
}

}  // namespace

void BuildMainScene(Engine& engine) {
    GameObject* root = ui::MakeUiRoot(engine);
    GameObject* mainObj = ui::MakeObject(root, "mainDlg");
    auto* main = mainObj->AddComponent<UIMainDlg>();

    // The panel area slides in from the left whenever the tab changes.
    GameObject* panels = ui::MakeObject(mainObj, "tabPosition");
    main->tabPosition = panels->AddComponent<TweenPosition>();
    main->tabPosition->duration = 0.25f;
    main->tabPosition->from = main->startPosition;
    main->tabPosition->to = main->endPosition;
    main->strengthenDlg = BuildStrengthenPage(panels);
    main->workDlg = BuildWorkPage(panels);

    // Top bar: gold, cash and the shop button.
    GameObject* top = ui::MakeObject(mainObj, "topBar", {0, 520, -10});  // below the banner strip
    Image* bar = ui::MakeImage(top, "back", {}, {720, 88}, pal::kPanel, ImageShape::Rectangle);
    bar->raycastTarget = false;
    Picture(top, "gold", "Icon/Money/gold", {-318, 0, 0}, 48);
    GameObject* gold = ui::MakeObject(top, "goldShow", {-170, 0, 0});
    Text* goldText = ui::MakeText(gold, "textShow", "", {}, {240, 56}, 32, pal::kGold);
    goldText->alignment = TextAlign::Left;
    goldText->bold = true;
    gold->AddComponent<UIHaveGoldShow>()->textShow = goldText;
    Picture(top, "cash", "Icon/Money/cash", {40, 0, 0}, 44);
    GameObject* cash = ui::MakeObject(top, "cashShow", {150, 0, 0});
    Text* cashText = ui::MakeText(cash, "textShow", "", {}, {170, 56}, 32, pal::kCash);
    cashText->alignment = TextAlign::Left;
    cashText->bold = true;
    cash->AddComponent<UIHaveCashShow>()->textShow = cashText;
    Image* shop = ui::MakeImage(top, "btnInapp", {306, 0, 0}, {88, 88}, pal::kSteel);
    main->btnInapp = shop->gameObject()->AddComponent<Button>();
    Picture(shop->gameObject(), "icon", "Icon/Button/shop", {}, 60);

    // Tab strip: the forge tab (more tabs join as their panels are built).
    GameObject* tabs = ui::MakeObject(mainObj, "toggleTabList", {0, -582, -10});
    Image* strip = ui::MakeImage(tabs, "back", {}, {720, 116}, pal::kPanel, ImageShape::Rectangle);
    strip->raycastTarget = false;
    auto* group = tabs->AddComponent<ToggleGroup>();
    Image* forgeBg = ui::MakeImage(tabs, "tabForge", {-288, 0, 0}, {140, 108}, pal::kBorder);
    auto* forge = forgeBg->gameObject()->AddComponent<Toggle>();
    forge->group = group;
    Image* lit = ui::MakeImage(forgeBg->gameObject(), "lit", {0, 0, -0.1f}, {140, 108}, pal::kEmber);
    lit->raycastTarget = false;
    forge->graphic = lit->gameObject();
    Picture(forgeBg->gameObject(), "icon", "Icon/Tab/forge", {0, 14, -0.2f}, 60)->gameObject();
    Caption(forgeBg->gameObject(), "caption", 1406, {0, -36, -0.2f}, {136, 30}, 22);
    forge->SetIsOn(true, false);
    main->toggleTabList.push_back(forge);
    // The work tab is the fourth, whichever tabs before it exist yet.
    if (main->toggleTabList.size() < 4) main->toggleTabList.resize(4, nullptr);
    main->toggleTabList[3] = BuildWorkTab(tabs, group);
    // Badges of the castle and events tabs; hidden until those tabs exist.
    main->imageCastleAlarm = ui::MakeImage(tabs, "imageCastleAlarm", {-90, 40, -0.3f}, {24, 24}, pal::kRed, ImageShape::Circle)->gameObject();
    main->imageEventAlarm = ui::MakeImage(tabs, "imageEventAlarm", {54, 40, -0.3f}, {24, 24}, pal::kRed, ImageShape::Circle)->gameObject();
    for (GameObject* badge : {main->imageCastleAlarm, main->imageEventAlarm}) {
        badge->GetComponent<Image>()->borderWidth = 3;
        badge->GetComponent<Image>()->borderColor = Color::White();
        badge->GetComponent<Image>()->raycastTarget = false;
        badge->SetActive(false);
    }

    // The store's pieces (the top bar's shop button opens the shop through them, the owned-product
    // indicator, the present, the banner) and the mission panel sliding in from the right.
    AddMainStorePieces(root, shop->gameObject());
    AddMisstionPanel(root);
}

}  // namespace anvil
