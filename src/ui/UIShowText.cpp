// Text labels bound to the text table.
#include "ui/UIShowText.h"

#include "platform/GameObject.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

void UIShowText::Awake() {
    if (!textDest) textDest = gameObject()->GetComponent<platform::Text>();
}

void UIShowText::ResetText() {
    if (platform::Text* label = textDest.Get()) label->text = Tables::Get<StringTable>().GetText(tableIdx);
}

}  // namespace anvil
