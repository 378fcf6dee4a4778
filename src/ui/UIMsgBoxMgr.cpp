// The loading overlay.
#include "ui/UIMsgBoxMgr.h"

#include "base/ResUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// Opens a new dialog for each message, while a single loading overlay is shared. Notice looks up
// and fills a numbered text, then goes through OpenMsgBox. The overlay is held weakly:
// OpenLoadingImg builds it when there is none and otherwise shows the existing one again, until
// CloseLoadingImg destroys it.
UIMsgBox* UIMsgBoxMgr::OpenMsgBox(UIMsgBox::eBTN_TYPE type, const std::string& title, const std::string& text,
                                  UIMsgBox::Action onOk, UIMsgBox::Action onCancel) {
    auto* box =
        ResUtil::OpenDialog<UIMsgBox>("UI/MsgBox", "UIMsgBoxMgr::OpenMsgBox()[ null == attachUI ]", -1000,
                                      "UIMsgBoxMgr::OpenMsgBox()[null == msgBox] : UI/MsgBox ");
    // When no box could be made, the actions are dropped unrun and the caller gets null.
    if (box) box->Open(type, title, text, std::move(onOk), std::move(onCancel));
    return box;
}

UIMsgBox* UIMsgBoxMgr::Notice(int32_t index, std::initializer_list<FormatArg> args) {
    return OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "",
                      StringFormat::Format(Tables::Get<StringTable>().GetText(index), args));
}

void UIMsgBoxMgr::CloseMsgBox(UIMsgBox* box) {
    if (box && box->IsAlive()) platform::Engine::Current().Destroy(box->gameObject());
}

void UIMsgBoxMgr::OpenLoadingImg() {
    auto& engine = platform::Engine::Current();
    if (!loadingImg) {
        // The root is looked up only to build the overlay; one that still exists is reused without
        // it.
        platform::GameObject* attach = engine.FindWithTag("AttachUI");
        if (!attach) {
            platform::Log::Error("UIMsgBoxMgr::OpenLoadingImg()[ null == attachUI ]");
            return;
        }
        loadingImg = ResUtil::CreateObject("UI/LoadingImg", attach);
    }
    if (!loadingImg) {
        platform::Log::Error("UIMsgBoxMgr::OpenLoadingImg()] null == loadingImg ]");
        return;
    }
    // Set at every opening, so a reused overlay also returns to its place.
    loadingImg->localPosition = {0, 0, -1000};
    loadingImg->SetActive(true);
}

void UIMsgBoxMgr::CloseLoadingImg() {
    if (loadingImg) platform::Engine::Current().Destroy(loadingImg.Get());
}

void UILoadingImgDlg::Update(float seconds) {
    m_fRot += seconds * 100;
    gameObject()->localRotation = platform::Quat::FromEuler({0, 0, m_fRot});
    // At 100 degrees a second a turn takes 3.6 seconds. Taking off a full turn leaves the picture
    // unchanged and keeps the float small, so the small steps of each frame are not lost to
    // rounding.
    if (m_fRot > 360) m_fRot -= 360;
}

}  // namespace anvil
