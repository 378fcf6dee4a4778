// Message box and loading overlay templates.
#include "scenes/Builders.h"

#include "platform/Resources.h"
#include "scenes/WidgetKit.h"
#include "ui/UIMsgBox.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

using namespace platform;

namespace {

// The three buttons share one row at y -150. OK spans -260 to -10 and Cancel 10 to 260, a gap of
// 20, while the centre OK spans -150 to 150 and overlaps both, so show either the pair or the
// single button.
GameObject* BuildMsgBox(Engine& engine) {
    auto [box, p, popIn] = kit::ModalDialog<UIMsgBox>(engine, "MsgBox", {600, 460});
    ANVIL_BUILD(box->title, kit::MakeText, p, "", {0, 170, 0}, {540, 60}, 40, kit::palette::kGold);
    box->title->bold = true;
    ANVIL_BUILD(box->text, kit::MakeText, p, "", {0, 30, 0}, {540, 200}, 28);
    ANVIL_BUILD(box->btnOk, kit::MakeButton, p, "", {-135, -150, 0}, {250, 96}, kit::palette::kEmber);
    ANVIL_BUILD(box->btnCancel, kit::MakeButton, p, "", {135, -150, 0}, {250, 96}, kit::palette::kSteel);
    ANVIL_BUILD(box->btnCenterOk, kit::MakeButton, p, "", {0, -150, 0}, {300, 96}, kit::palette::kEmber);
    // The labels are read out of the buttons, so all three buttons must be built before this.
    box->textBtnOk = kit::CaptionOf(box->btnOk);
    box->textBtnCancel = kit::CaptionOf(box->btnCancel);
    box->textBtnCenter = kit::CaptionOf(box->btnCenterOk);
    return box->gameObject();
}

GameObject* BuildLoadingImg(Engine& engine) {
    GameObject* root = engine.CreateObject("LoadingImg");
    // The cover goes in first, beneath the spinner, and takes touches while the overlay is up.
    kit::Cover(root);
    Image* ring =
        kit::MakeShape(root, "spinner", {0, 0, 0}, {120, 120}, kit::palette::kEmber, ImageShape::Circle);
    ring->fillMethod = FillMethod::Radial360;
    // Three quarters of the circle is 270 degrees; with the 84 core over the 120 disc, a band 18
    // wide stays visible.
    ring->fillAmount = 0.75f;
    ring->gameObject()->AddComponent<UILoadingImgDlg>();
    // A dark core turns the three-quarter disc into an arc that spins.
    kit::MakeShape(ring->gameObject(), "core", {}, {84, 84}, Color::FromHex("#0B0A0D"), ImageShape::Circle);
    return root;
}

}  // namespace

// Passes builder functions, not built objects; each group call adds its own paths, such as
// "Actor/Hero" from the work templates.
void RegisterTemplates(Resources& resources) {
    resources.RegisterTemplate("UI/MsgBox", BuildMsgBox);
    resources.RegisterTemplate("UI/LoadingImg", BuildLoadingImg);
    RegisterStoreTemplates(resources);
    RegisterMisstionTemplates(resources);
    RegisterCoreTemplates(resources);
    RegisterCastleTemplates(resources);
    RegisterEventTemplates(resources);
    RegisterWorkTemplates(resources);
    RegisterShopTemplates(resources);
    RegisterOptionTemplates(resources);
    RegisterOnlineTemplates(resources);
}

}  // namespace anvil
