// The click of a press and the check of a screen's bound fields.
#include "ui/Binding.h"

#include <string>

#include "core/SoundMgr.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace anvil {

// Plays the sound of a press, which OnClick and OnToggle ask for after their handler has run, and
// switches off a screen that lacks a bound field.
void PlayClick(Click click) {
    switch (click) {
        case Click::normal: SoundMgr::Instance()->PlayBtnSound(); break;
        case Click::heavy: SoundMgr::Instance()->PlayBtnSound_1(); break;
        case Click::none: break;
    }
}

bool FieldsBound(platform::Component& screen, const char* where, std::initializer_list<BoundField> fields) {
    bool all = true;
    for (const BoundField& f : fields) {
        // The loop goes on past a missing field, so one run logs all of them.
        if (f.bound) continue;
        platform::Log::Error(std::string(where) + "[ field not bound : " + f.name);
        all = false;
    }
    if (all) return true;
    screen.SetEnabled(false);
    screen.gameObject()->SetActive(false);
    return false;
}

}  // namespace anvil
