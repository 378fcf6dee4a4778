// Scene button wiring.
#include "game/UIBtnSceneLoad.h"

#include "game/GameBaseMgr.h"
#include "platform/GameObject.h"
#include "ui/Binding.h"

namespace anvil {

// Ties a button click to a scene change: Awake wires the button, falling back to one on the same
// object, and the click hands loadSceneName to GameBaseMgr.
void UIBtnSceneLoad::Awake() {
    if (!btnAction) btnAction = gameObject()->GetComponent<platform::Button>();
    if (!FieldsBound(*this, "UIBtnSceneLoad::Awake()", {ANVIL_BOUND(btnAction)})) return;
    OnClick(btnAction, this, &UIBtnSceneLoad::OnClickAction);
}

void UIBtnSceneLoad::OnClickAction() { GameBaseMgr::Instance()->OpenScene(loadSceneName); }

}  // namespace anvil
