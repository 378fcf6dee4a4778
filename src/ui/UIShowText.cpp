// Text labels bound to the text table.
#include "ui/UIShowText.h"

#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// Each label is written by a UIShowText that remembers how its text is made, from a source or a
// table number, so ResetAll can make it again after a language switch. The free functions find or
// add that component through ShowerOf, then set the source or number, which writes the label at
// once.
void UIShowText::Awake() {
    if (!textDest) textDest = gameObject()->GetComponent<platform::Text>();
}

void UIShowText::SetSource(TextSource source) {
    m_source = std::move(source);
    ResetText();
}

void UIShowText::SetTableIdx(int32_t index) {
    // ResetText prefers a source to the number, so an old source would hide the new index.
    m_source = nullptr;
    tableIdx = index;
    ResetText();
}

void UIShowText::ResetText() {
    platform::Text* label = textDest.Get();
    if (!label) return;
    std::string text = m_source ? m_source() : Tables::Get<StringTable>().GetText(tableIdx);
    // Unchanged text keeps the label's laid-out lines.
    if (label->text != text) label->text = std::move(text);
}

void UIShowText::ResetAll(const platform::Engine& engine) {
    std::vector<UIShowText*> labels;
    engine.ForEachRoot(
        [&labels](platform::GameObject* root) { root->GetComponentsInChildren(labels, true); });
    // Runs after the walk has collected the labels, so no source is called while the tree is being
    // searched.
    for (UIShowText* label : labels) label->ResetText();
}

namespace {

UIShowText* ShowerOf(platform::Text* label) {
    if (!label) return nullptr;
    platform::GameObject* o = label->gameObject();
    for (const auto& c : o->components()) {
        // One not yet awake (in a template being built) will take the label on its object.
        auto* s = dynamic_cast<UIShowText*>(c.get());
        // Matches a component bound to this label, or an unbound one whose Awake would pick it.
        // Without the second case the label would get two writers.
        if (s &&
            (s->textDest.Get() == label || (!s->textDest && o->GetComponent<platform::Text>() == label))) {
            s->textDest = label;
            return s;
        }
    }
    auto* s = o->AddComponent<UIShowText>();
    // Set after adding, so it replaces any other label Awake may have picked on the same object.
    s->textDest = label;
    return s;
}

}  // namespace

void ShowText(platform::Text* label, TextSource source) {
    if (UIShowText* s = ShowerOf(label)) s->SetSource(std::move(source));
}

void ShowText(platform::Text* label, int32_t tableIdx) {
    if (UIShowText* s = ShowerOf(label)) s->SetTableIdx(tableIdx);
}

void ShowPlain(platform::Text* label, std::string text) {
    // The source owns the text and returns a copy each time, so it can run repeatedly.
    ShowText(label, [text = std::move(text)] { return text; });
}

}  // namespace anvil
