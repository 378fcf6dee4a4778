// The shop dialog's frame: cover, panel, page toggles, close button and the three page roots.
#include "scenes/StoreTemplates.h"

#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/UiBuild.h"
#include "store/UIDayCheckDlg.h"
#include "store/UIInappDlg.h"
#include "store/UIShopPages.h"
#include "store/UIStorePieces.h"

namespace anvil {

using namespace platform;

namespace {

Toggle* MakePageToggle(GameObject* parent, ToggleGroup* group, const std::string& name, const char* icon,
                       float x) {
    Image* bg = ui::MakeImage(parent, name, {x, 0, 0}, {164, 96}, ui::palette::kBorder);
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    t->group = group;
    Image* lit = ui::MakeImage(bg->gameObject(), "lit", {}, {164, 96}, ui::palette::kEmber);
    lit->raycastTarget = false;
    t->graphic = lit->gameObject();
    if (icon) {
        auto* img =
            ui::MakeImage(bg->gameObject(), "icon", {}, {64, 64}, Color::White(), ImageShape::Rectangle);
        img->sprite = Engine::Current().resources().FindSprite(icon);
        img->raycastTarget = false;
    }
    return t;
}

void PopIn(GameObject* panel) {
    auto* pop = panel->AddComponent<TweenScale>();
    pop->from = {0.8f, 0.8f, 1};
    pop->to = Vec3::One();
    pop->duration = 0.2f;
    pop->ease = Ease::BackOut;
    panel->localScale = pop->from;
}

Image* Icon(GameObject* parent, const std::string& name, const char* sprite, Vec3 pos, float size) {
    auto* img = ui::MakeImage(parent, name, pos, {size, size}, Color::White(), ImageShape::Rectangle);
    img->sprite = Engine::Current().resources().FindSprite(sprite);
    img->raycastTarget = false;
    return img;
}

Image* Card(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size) {
    Image* card = ui::MakeImage(parent, name, pos, size, ui::palette::kBackground);
    card->borderWidth = 2;
    card->borderColor = ui::palette::kBorder;
    card->raycastTarget = false;
    return card;
}

// A round close button with the close picture (the font has no multiplication cross).
Button* CloseButton(GameObject* parent, Vec3 pos) {
    Button* b = ui::MakeButton(parent, "btnClose", "", pos, {88, 88}, ui::palette::kSteel);
    Icon(b->gameObject(), "icon", "Icon/Button/close", {}, 56);
    return b;
}

// The cash page: its title, one advertisement slot and a note line. `host` carries the page
// component, `content` its widgets.
void BuildCashPage(GameObject* host, GameObject* content, Button* close) {
    auto* page = host->AddComponent<UICashShopDlg>();
    page->btnClose = close;
    page->textTitle = ui::MakeText(content, "textTitle", "", {0, 390, 0}, {560, 60}, 40, ui::palette::kCash);
    page->textTitle->bold = true;
    GameObject* list = ui::MakeObject(content, "slotList", {0, 160, 0});
    Image* card = Card(list, "item0", {}, {580, 360});
    GameObject* c = card->gameObject();
    auto* slot = c->AddComponent<UICashShopSlot>();
    Icon(c, "icon", "Icon/Money/cash", {-170, 40, 0}, 160);
    slot->textCash = ui::MakeText(c, "textCash", "", {90, 70, 0}, {300, 80}, 64, ui::palette::kCash);
    slot->textCash->bold = true;
    slot->textDest = ui::MakeText(c, "textDest", "", {90, 0, 0}, {300, 50}, 22, ui::palette::kMuted);
    slot->btnBuy = ui::MakeButton(c, "btnBuy", "", {0, -115, 0}, {520, 96}, ui::palette::kEmber);
    slot->textCost = slot->btnBuy->gameObject()->FindChild("text")->GetComponent<Text>();
    slot->textCost->bold = true;
    page->slotList.push_back(slot);
    page->textDest = ui::MakeText(content, "textDest", "", {0, -330, 0}, {560, 80}, 22, ui::palette::kMuted);
}

// The gold page: four slots, gold amount on the left, the cash price on the buy button.
void BuildGoldPage(GameObject* host, GameObject* content, Button* close) {
    auto* page = host->AddComponent<UIGoldShopDlg>();
    page->btnClose = close;
    page->textTitle = ui::MakeText(content, "textTitle", "", {0, 390, 0}, {560, 60}, 40, ui::palette::kGold);
    page->textTitle->bold = true;
    GameObject* list = ui::MakeObject(content, "slotList", {0, 250, 0});
    for (int i = 0; i < 4; ++i) {
        Image* card =
            Card(list, "item" + std::to_string(i), {0, -180.0f * static_cast<float>(i), 0}, {580, 160});
        GameObject* c = card->gameObject();
        auto* slot = c->AddComponent<UIGoldShopSlot>();
        Icon(c, "icon", "Icon/Money/gold", {-230, 0, 0}, 88);
        slot->textCash = ui::MakeText(c, "textCash", "", {-60, 0, 0}, {240, 70}, 40, ui::palette::kGold);
        slot->textCash->bold = true;
        slot->textCash->alignment = TextAlign::Left;
        slot->btnBuy = ui::MakeButton(c, "btnBuy", "", {165, 0, 0}, {230, 96}, ui::palette::kSteel);
        Text* caption = slot->btnBuy->gameObject()->FindChild("text")->GetComponent<Text>();
        caption->gameObject()->SetName("textCost");
        caption->gameObject()->localPosition = {25, 0, 0};
        caption->size = {160, 80};
        slot->textCost = caption;
        slot->textCost->bold = true;
        Icon(slot->btnBuy->gameObject(), "iconCash", "Icon/Money/cash", {-80, 0, 0}, 44);
        page->slotList.push_back(slot);
    }
    page->textDest = ui::MakeText(content, "textDest", "", {0, -420, 0}, {560, 40}, 22, ui::palette::kMuted);
}

// The third page: two buttons that only sound.
void BuildEtcPage(GameObject* page) {
    auto* etc = page->AddComponent<UIInappEtcDlg>();
    etc->btnAdd = ui::MakeButton(page, "btnAdd", "", {0, 200, 0}, {520, 140}, ui::palette::kSteel);
    etc->textAd = etc->btnAdd->gameObject()->FindChild("text")->GetComponent<Text>();
    Icon(etc->btnAdd->gameObject(), "icon", "Icon/Button/play", {-200, 0, 0}, 72);
    etc->textAd->text = "AD";
    etc->btnPassive = ui::MakeButton(page, "btnPassive", "", {0, 0, 0}, {520, 140}, ui::palette::kSteel);
    etc->textPassive = etc->btnPassive->gameObject()->FindChild("text")->GetComponent<Text>();
    Icon(etc->btnPassive->gameObject(), "icon", "Icon/Button/hourglass", {-200, 0, 0}, 72);
}

GameObject* BuildInappDlg(Engine& engine) {
    GameObject* root = engine.CreateObject("UIInappDlg");
    ui::MakeImage(root, "cover", {}, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
    Image* panel = ui::MakeImage(root, "panel", {}, {660, 1040}, ui::palette::kPanel);
    panel->borderWidth = 2;
    GameObject* p = panel->gameObject();
    auto* dlg = root->AddComponent<UIInappDlg>();
    dlg->openTween = p->AddComponent<TweenScale>();
    dlg->openTween->from = {0.8f, 0.8f, 1};
    dlg->openTween->to = Vec3::One();
    dlg->openTween->duration = 0.2f;
    dlg->openTween->ease = Ease::BackOut;

    GameObject* tabs = ui::MakeObject(p, "tabs", {-40, 440, 0});
    auto* group = tabs->AddComponent<ToggleGroup>();
    dlg->toggleCash = MakePageToggle(tabs, group, "toggleCash", "Icon/Money/cash", -180);
    dlg->toggleGold = MakePageToggle(tabs, group, "toggleGold", "Icon/Money/gold", -5);
    dlg->toggleTime = MakePageToggle(tabs, group, "toggleTime", "Icon/Button/hourglass", 170);
    dlg->btnClose = CloseButton(p, {270, 440, 0});

    for (auto [field, name] : {std::pair{&dlg->cashShopDlg, "cashShopDlg"},
                               {&dlg->goldShopDlg, "goldShopDlg"},
                               {&dlg->etcShopDlg, "etcShopDlg"}}) {
        GameObject* page = ui::MakeObject(p, name, {0, -60, 0});
        page->AddComponent<RectTransform>()->size = {620, 880};
        *field = page;
    }
    BuildCashPage(dlg->cashShopDlg, dlg->cashShopDlg, nullptr);
    BuildGoldPage(dlg->goldShopDlg, dlg->goldShopDlg, nullptr);
    BuildEtcPage(dlg->etcShopDlg);
    return root;
}

// A page as a dialog of its own: cover, panel, its close button, and the page below.
template <class Page>
GameObject* BuildStandalonePage(Engine& engine, const char* name,
                                void (*build)(GameObject*, GameObject*, Button*)) {
    GameObject* root = engine.CreateObject(name);
    ui::MakeImage(root, "cover", {}, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
    Image* panel = ui::MakeImage(root, "panel", {}, {660, 1000}, ui::palette::kPanel);
    panel->borderWidth = 2;
    PopIn(panel->gameObject());
    GameObject* content = ui::MakeObject(panel->gameObject(), "page", {0, -40, 0});
    Button* close = CloseButton(panel->gameObject(), {270, 430, 0});
    build(root, content, close);
    return root;
}

// Seven day cards, four above and three below, each with its reward and a mark once reached.
GameObject* BuildDayCheckDlg(Engine& engine) {
    GameObject* root = engine.CreateObject("UIDayCheckDlg");
    ui::MakeImage(root, "cover", {}, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
    Image* panel = ui::MakeImage(root, "panel", {}, {660, 760}, ui::palette::kPanel);
    panel->borderWidth = 2;
    GameObject* p = panel->gameObject();
    PopIn(p);
    auto* dlg = root->AddComponent<UIDayCheckDlg>();
    Icon(p, "icon", "Icon/Button/check", {0, 310, 0}, 88);
    for (int i = 0; i < 7; ++i) {
        const bool top = i < 4;
        const float x =
            top ? -225.0f + 150.0f * static_cast<float>(i) : -150.0f + 150.0f * static_cast<float>(i - 4);
        const float y = top ? 130.0f : -120.0f;
        Image* card = Card(p, "day" + std::to_string(i + 1), {x, y, 0}, {136, 220});
        GameObject* c = card->gameObject();
        Image* badge =
            ui::MakeImage(c, "badge", {0, 78, 0}, {52, 52}, ui::palette::kSteel, ImageShape::Circle);
        badge->raycastTarget = false;
        ui::MakeText(badge->gameObject(), "textDay", std::to_string(i + 1), {}, {52, 52}, 28)->bold = true;
        Icon(c, "icon", i == 6 ? "Icon/Money/cash" : "Icon/Money/gold", {0, 10, 0}, 64);
        dlg->textGiveGold[static_cast<size_t>(i)] =
            ui::MakeText(c, "textGiveGold", "", {0, -62, 0}, {128, 40}, 22,
                         i == 6 ? ui::palette::kCash : ui::palette::kGold);
        // The mark: a green veil with a check over the card.
        Image* mark = ui::MakeImage(c, "imageCheckDay", {0, 0, -1}, {136, 220}, {0.27f, 0.65f, 0.35f, 0.45f});
        mark->raycastTarget = false;
        Icon(mark->gameObject(), "check", "Icon/Button/check", {0, 10, -1}, 96);
        dlg->imageCheckDay[static_cast<size_t>(i)] = mark->gameObject();
    }
    dlg->btnClose = ui::MakeButton(p, "btnClose", "OK", {0, -300, 0}, {300, 96}, ui::palette::kEmber);
    return root;
}

}  // namespace

void RegisterStoreTemplates(Resources& resources) {
    resources.RegisterTemplate("UI/UIInappDlg", BuildInappDlg);
    resources.RegisterTemplate("UI/UICashShopDlg", [](Engine& e) {
        return BuildStandalonePage<UICashShopDlg>(e, "UICashShopDlg", BuildCashPage);
    });
    resources.RegisterTemplate("UI/UIGoldShopDlg", [](Engine& e) {
        return BuildStandalonePage<UIGoldShopDlg>(e, "UIGoldShopDlg", BuildGoldPage);
    });
    resources.RegisterTemplate("UI/UIDayCheckDlg", BuildDayCheckDlg);
}

void AddMainStorePieces(GameObject* uiRoot, GameObject* shopButton) {
    if (!uiRoot) return;
    // The components wake once every field is bound.
    Engine::Current().BeginBuild();
    // The shop button of the top bar.
    if (shopButton) {
        shopButton->AddComponent<UIInappOpenButton>();
    } else {
        Button* shop =
            ui::MakeButton(uiRoot, "UIInappOpenButton", "", {250, 520, -10}, {88, 88}, ui::palette::kSteel);
        Icon(shop->gameObject(), "icon", "Icon/Button/shop", {}, 60);
        shop->gameObject()->AddComponent<UIInappOpenButton>()->btnInapp = shop;
    }

    // The owned-product indicator: an hourglass and the time to the next payment.
    GameObject* item = ui::MakeObject(uiRoot, "UICashItemDlg", {262, 455, -10});
    auto* indicator = item->AddComponent<UICashItemDlg>();
    Image* chip = ui::MakeImage(item, "cashItemObject", {}, {160, 56}, ui::palette::kPanel);
    chip->borderWidth = 2;
    chip->borderColor = ui::palette::kCash;
    chip->raycastTarget = false;
    Icon(chip->gameObject(), "icon", "Icon/Button/hourglass", {-55, 0, 0}, 40);
    indicator->cashItemObject = chip->gameObject();
    indicator->textRemainTime =
        ui::MakeText(chip->gameObject(), "textRemainTime", "", {20, 0, 0}, {100, 50}, 28, ui::palette::kCash);

    // The present floating at the right edge.
    GameObject* present = ui::MakeObject(uiRoot, "UIPresent", {-290, 330, -10});
    auto* gift = present->AddComponent<UIPresent>();
    GameObject* showObj = ui::MakeObject(present, "show");
    gift->show = showObj;
    Button* click = ui::MakeButton(showObj, "btnClick", "", {}, {110, 110}, ui::palette::kEmber);
    Icon(click->gameObject(), "icon", "Icon/Button/present", {0, 6, 0}, 76);
    gift->btnClick = click;
    Image* countBg = ui::MakeImage(showObj, "countBg", {0, -70, -1}, {96, 36}, ui::palette::kPanel);
    countBg->raycastTarget = false;
    gift->textCount =
        ui::MakeText(countBg->gameObject(), "textCount", "", {}, {92, 34}, 22, ui::palette::kCash);
    auto* bob = showObj->AddComponent<TweenPosition>();
    bob->from = {0, -6, 0};
    bob->to = {0, 6, 0};
    bob->duration = 1.2f;
    bob->style = TweenStyle::PingPong;
    bob->ease = Ease::EaseInOut;

    ui::MakeObject(uiRoot, "bannerAds")->AddComponent<UIBannerAds>();
    Engine::Current().EndBuild();
}

}  // namespace anvil
