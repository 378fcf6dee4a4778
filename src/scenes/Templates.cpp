// Message box and loading overlay templates.
#include "scenes/Templates.h"

#include "scenes/StoreTemplates.h"

#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/CoreTemplates.h"
#include "scenes/MisstionTemplates.h"
#include "scenes/UiBuild.h"
#include "scenes/WorkTemplates.h"
#include "ui/UIMsgBox.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

using namespace platform;

namespace {

// Black at 60%, over the whole canvas: it takes every touch meant for what lies below.
Image* MakeCover(GameObject* parent) {
    return ui::MakeImage(parent, "cover", {0, 0, 0}, {720, 1280}, {0, 0, 0, 0.6f}, ImageShape::Rectangle);
}

void PopIn(GameObject* panel) {
    auto* pop = panel->AddComponent<TweenScale>();
    pop->from = {0.8f, 0.8f, 1};
    pop->to = Vec3::One();
    pop->duration = 0.2f;
    pop->ease = Ease::BackOut;
    panel->localScale = pop->from;
}

GameObject* BuildMsgBox(Engine& engine) {
    GameObject* root = engine.CreateObject("MsgBox");
    MakeCover(root);
    Image* panel = ui::MakeImage(root, "panel", {0, 0, 0}, {600, 460}, ui::palette::kPanel);
    panel->borderWidth = 2;
    panel->borderColor = ui::palette::kBorder;
    GameObject* p = panel->gameObject();
    PopIn(p);
    auto* box = root->AddComponent<UIMsgBox>();
    box->title = ui::MakeText(p, "title", "", {0, 170, 0}, {540, 60}, 40, ui::palette::kGold);
    box->title->bold = true;
    box->text = ui::MakeText(p, "text", "", {0, 30, 0}, {540, 200}, 28);
    box->btnOk = ui::MakeButton(p, "btnOk", "", {-135, -150, 0}, {250, 96}, ui::palette::kEmber);
    box->btnCancel = ui::MakeButton(p, "btnCancel", "", {135, -150, 0}, {250, 96}, ui::palette::kSteel);
    box->btnCenterOk = ui::MakeButton(p, "btnCenterOk", "", {0, -150, 0}, {300, 96}, ui::palette::kEmber);
    box->textBtnOk = box->btnOk->gameObject()->FindChild("text")->GetComponent<Text>();
    box->textBtnCancel = box->btnCancel->gameObject()->FindChild("text")->GetComponent<Text>();
    box->textBtnCenter = box->btnCenterOk->gameObject()->FindChild("text")->GetComponent<Text>();
    return root;
}

GameObject* BuildLoadingImg(Engine& engine) {
    GameObject* root = engine.CreateObject("LoadingImg");
    MakeCover(root);
    Image* ring = ui::MakeImage(root, "spinner", {0, 0, 0}, {120, 120}, ui::palette::kEmber, ImageShape::Circle);
    ring->fillMethod = FillMethod::Radial360;
    ring->fillAmount = 0.75f;
    ring->raycastTarget = false;
    ring->gameObject()->AddComponent<UILoadingImgDlg>();
    // A dark core turns the three-quarter disc into an arc that spins.
    Image* core = ui::MakeImage(ring->gameObject(), "core", {}, {84, 84}, Color::FromHex("#0B0A0D"), ImageShape::Circle);
    core->raycastTarget = false;
    return root;
}

}  // namespace

void RegisterTemplates(Resources& resources) {
    resources.RegisterTemplate("UI/MsgBox", BuildMsgBox);
    resources.RegisterTemplate("UI/LoadingImg", BuildLoadingImg);
    RegisterStoreTemplates(resources);
    RegisterMisstionTemplates(resources);
    RegisterCoreTemplates(resources);
    RegisterWorkTemplates(resources);
}

}  // namespace anvil
