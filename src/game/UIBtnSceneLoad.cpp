// Scene button wiring.
#include "game/UIBtnSceneLoad.h"

#include "game/GameBaseMgr.h"
#include "core/SoundMgr.h"
#include "platform/GameObject.h"

namespace anvil {

void UIBtnSceneLoad::Awake() {
    if (!btnAction) btnAction = gameObject()->GetComponent<platform::Button>();
    if (!btnAction) return;
    platform::Weak<UIBtnSceneLoad> self(this);
    btnAction->onClick.AddListener([self] {
        if (self) self->OnClickAction();
    });
    btnAction->onClick.AddListener([] { SoundMgr::Instance()->PlayBtnSound(); });
}

void UIBtnSceneLoad::OnClickAction() { GameBaseMgr::Instance()->OpenScene(loadSceneName); }

}  // namespace anvil
