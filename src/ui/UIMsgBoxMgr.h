// UIMsgBoxMgr: message boxes and the loading overlay, created under the scene's "AttachUI" root.
#pragma once

#include "core/XcSingleton.h"
#include "platform/Component.h"
#include "platform/Object.h"

namespace anvil {

class UIMsgBoxMgr : public XcSingleton<UIMsgBoxMgr> {
public:
    // The current overlay, or none (never made, or gone with its scene).
    platform::Weak<platform::GameObject> loadingImg;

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
