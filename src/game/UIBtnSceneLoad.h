// UIBtnSceneLoad: a button that loads the scene named in its data.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Widgets.h"

namespace anvil {

class UIBtnSceneLoad : public platform::Component {
public:
    platform::Button* btnAction = nullptr;  // default: the button on the same object
    std::string loadSceneName;

    void Awake() override;
    void OnClickAction();
};

}  // namespace anvil
