// The shown dialogs in the order they were shown.
#include "ui/UIBackAction.h"

#include <algorithm>
#include <vector>

#include "platform/GameObject.h"

namespace anvil {

namespace {
// Keeps weak references to the enabled back actions, oldest first, and offers the back key from
// the newest down. The list is a function-local static, so it exists from its first use whatever
// the order of static initialisation.
std::vector<platform::Weak<UIBackAction>>& Shown() {
    static std::vector<platform::Weak<UIBackAction>> shown;
    return shown;
}
}  // namespace

void UIBackAction::OnEnable() {
    // Removes an earlier entry of this dialog first, so showing it again moves it to the end and
    // never lists it twice.
    OnDisable();
    Shown().emplace_back(this);
}

void UIBackAction::OnDisable() {
    auto& shown = Shown();
    // Entries whose dialog is gone are swept out in the same pass.
    shown.erase(
        std::remove_if(shown.begin(), shown.end(),
                       [this](const platform::Weak<UIBackAction>& w) { return !w || w.Get() == this; }),
        shown.end());
}

bool UIBackAction::Answer() {
    auto& shown = Shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        UIBackAction* a = it->Get();
        // A dialog hidden through a parent may still be listed; the key passes to the one shown
        // before it.
        if (!a || !a->enabled() || !a->gameObject()->activeInHierarchy()) continue;
        platform::Button* b = a->button;
        if (b && b->gameObject()->activeInHierarchy() && b->interactable()) b->Click();
        // The key counts as taken even when no button could be pressed, so dialogs underneath do
        // not react. Leaving here also matters because a click may close the dialog and change the
        // list being walked.
        return true;
    }
    return false;
}

}  // namespace anvil
