// UIMsgBoxMgr: message boxes and the loading overlay, created under the scene's "AttachUI" root.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/StringFormat.h"

#include "base/XcSingleton.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "ui/UIMsgBox.h"

namespace anvil {

class UIMsgBoxMgr : public XcSingleton<UIMsgBoxMgr> {
public:
    // The current overlay, or none (never made, or gone with its scene).
    platform::Weak<platform::GameObject> loadingImg;

    // A new box under the scene's "AttachUI" root, in front of the screen; nothing on failure.
    UIMsgBox* OpenMsgBox(UIMsgBox::eBTN_TYPE type, const std::string& title, const std::string& text,
                         UIMsgBox::Action onOk = {}, UIMsgBox::Action onCancel = {});
    void CloseMsgBox(UIMsgBox* box);
    // The game's usual notice: one button, no title, text `index` of the text table filled with `args`.
    UIMsgBox* Notice(int32_t index, std::initializer_list<FormatArg> args = {});

    void OpenLoadingImg();
    void CloseLoadingImg();

private:
    friend class XcSingleton<UIMsgBoxMgr>;
    UIMsgBoxMgr() = default;
};

// The overlay's spinning image.
class UILoadingImgDlg : public platform::Component {
public:
    float m_fRot = 0;
    void Update(float seconds) override;
};

}  // namespace anvil
