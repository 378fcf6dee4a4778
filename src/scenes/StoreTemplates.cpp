// The shop dialog's frame: cover, panel, page toggles, close button and the three page roots.
#include "scenes/StoreTemplates.h"

#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/UiBuild.h"
#include "store/UIInappDlg.h"

namespace anvil {

using namespace platform;

namespace {

Toggle* MakePageToggle(GameObject* parent, ToggleGroup* group, const std::string& name, const char* icon,
                       float x) {
    Image* bg = ui::MakeImage(parent, name, {x, 0, 0}, {180, 96}, ui::palette::kBorder);
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    t->group = group;
    Image* lit = ui::MakeImage(bg->gameObject(), "lit", {}, {180, 96}, ui::palette::kEmber);
    lit->raycastTarget = false;
    t->graphic = lit->gameObject();
    if (icon) {
        auto* img = ui::MakeImage(bg->gameObject(), "icon", {}, {64, 64}, Color::White(), ImageShape::Rectangle);
        img->sprite = Engine::Current().resources().FindSprite(icon);
        img->raycastTarget = false;
    }
    return t;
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
    dlg->toggleCash = MakePageToggle(tabs, group, "toggleCash", "Icon/Money/cash", -190);
    dlg->toggleGold = MakePageToggle(tabs, group, "toggleGold", "Icon/Money/gold", 0);
    dlg->toggleTime = MakePageToggle(tabs, group, "toggleTime", "Icon/Button/hourglass", 190);
    dlg->btnClose = ui::MakeButton(p, "btnClose", "✕", {270, 440, 0}, {88, 88}, ui::palette::kSteel);

    for (auto [field, name] : {std::pair{&dlg->cashShopDlg, "cashShopDlg"}, {&dlg->goldShopDlg, "goldShopDlg"},
                               {&dlg->etcShopDlg, "etcShopDlg"}}) {
        GameObject* page = ui::MakeObject(p, name, {0, -60, 0});
        page->AddComponent<RectTransform>()->size = {620, 880};
        *field = page;
    }
    return root;
}

}  // namespace

void RegisterStoreTemplates(Resources& resources) { resources.RegisterTemplate("UI/UIInappDlg", BuildInappDlg); }

}  // namespace anvil
