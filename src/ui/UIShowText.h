// UIShowText: the one way a label gets its text. A label shows a text number, or a text made by a
// source from the values it stands for; either is made again in the language in effect at every
// language switch, so no label keeps the language it was written in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace platform {
class Engine;
}

namespace anvil {

// Makes a label's text in the language in effect. It holds the values shown, not references to
// screens: it may run again long after the screen that wrote it moved on.
using TextSource = std::function<std::string()>;

class UIShowText : public platform::Component {
public:
    platform::Weak<platform::Text> textDest;  // none set: the label on this object
    int32_t tableIdx = 0;

    void Awake() override;
    void Start() override { ResetText(); }
    // Shows `source()` now and again at every language switch, in place of text `tableIdx`.
    void SetSource(TextSource source);
    // Shows text number `index` from now on (a source set before is dropped).
    void SetTableIdx(int32_t index);
    // Makes the label's text again: its source's, else text `tableIdx`, when there is a label.
    void ResetText();
    bool hasSource() const { return static_cast<bool>(m_source); }

    // Every label of the scene and of the objects kept across scenes, hidden ones too, made again
    // in the language now in effect.
    static void ResetAll(const platform::Engine& engine);

private:
    TextSource m_source;
};

// Writes `label` through its UIShowText (added when it has none); `label` may be null.
void ShowText(platform::Text* label, TextSource source);
void ShowText(platform::Text* label, int32_t tableIdx);
// A text that reads the same in every language: a name the player gave, a number, a sign.
void ShowPlain(platform::Text* label, std::string text);

}  // namespace anvil
