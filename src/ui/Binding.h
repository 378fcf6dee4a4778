// Binding a screen to the widgets its builder gave it: presses and toggles that reach the screen
// through a weak handle and play the click, other callbacks that reach it the same way, and the
// check, once as the screen wakes, that every bound field is there.
#pragma once

#include <functional>
#include <initializer_list>
#include <ranges>
#include <utility>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace anvil {

// The sound of a press: the usual click ("Sound/button"), the forge's heavier one
// ("Sound/button_1"), or none for presses that make their own sound.
enum class Click { normal, heavy, none };

void PlayClick(Click click);

// A callable that runs `handler` (a member function of Screen, or a callable taking Screen& first)
// on `screen` with the call's arguments while the screen exists, and does nothing once it is gone:
// for callbacks that are not presses (a tween's end, a list entry's event, a message box's answer).
template <class Screen, class Handler>
auto WeakCall(Screen* screen, Handler handler) {
    return [self = platform::Weak<Screen>(screen), handler = std::move(handler)](auto&&... args) {
        if (Screen* s = self.Get()) std::invoke(handler, *s, std::forward<decltype(args)>(args)...);
    };
}

// Each press of `button` runs `handler` on `screen`, then plays `click`; once the screen is gone a
// press does nothing. No button binds nothing, so optional buttons need no test.
template <class Screen, class Handler>
void OnClick(platform::Button* button, Screen* screen, Handler handler, Click click = Click::normal) {
    if (!button) return;
    button->onClick.AddListener([self = platform::Weak<Screen>(screen), handler = std::move(handler), click] {
        Screen* s = self.Get();
        if (!s) return;
        std::invoke(handler, *s);
        PlayClick(click);
    });
}

// Each change of `toggle` runs `handler(on)` on `screen`, then plays `click`: at every change of a
// toggle on its own; in a group only for the toggle turning on (the one pressed), so a press that
// turns another off clicks once.
template <class Screen, class Handler>
void OnToggle(platform::Toggle* toggle, Screen* screen, Handler handler, Click click = Click::normal) {
    if (!toggle) return;
    toggle->onValueChanged.AddListener(
        [self = platform::Weak<Screen>(screen), handler = std::move(handler), toggle, click](bool on) {
            Screen* s = self.Get();
            if (!s) return;
            std::invoke(handler, *s, on);
            if (on || !toggle->group) PlayClick(click);
        });
}

// ---- the check of the bound fields

// A field as the check sees it: its name, and whether it is there (a list: every entry is).
struct BoundField {
    const char* name;
    bool bound;
};

inline bool IsBound(const void* p) { return p != nullptr; }
template <std::ranges::range List>
bool IsBound(const List& list) {
    for (const auto& entry : list)
        if (!IsBound(entry)) return false;
    return true;
}

// The field and its own name, so the log line cannot name another.
#define ANVIL_BOUND(field) \
    ::anvil::BoundField { #field, ::anvil::IsBound(field) }

// The check a screen makes first thing as it wakes, of the fields its code relies on (optional
// ones are not listed). Each missing field is one error line "<where>[ field not bound : <name>".
// A screen missing any switches itself off and gets false: it wires nothing and does not register
// itself, so none of its handlers can run; its component is disabled (no Start, no Update) and its
// object hidden, so nothing of it can be pressed. Whoever makes it from a template and finds it
// switched off throws it away (a message box, the shop dialog, a list entry); operations other
// screens call on one they hold begin with `if (!enabled()) return;`, so it stays shut when asked
// to open. A part that a screen opens while it wakes (a page's slots) is added to the template
// before that screen, so it has checked itself first. With every field there, the handlers state
// their rules without testing the fields again.
bool FieldsBound(platform::Component& screen, const char* where, std::initializer_list<BoundField> fields);

}  // namespace anvil
