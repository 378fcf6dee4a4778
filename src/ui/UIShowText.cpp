// Text labels bound to the text table.
#include "ui/UIShowText.h"

#include "platform/GameObject.h"
#include "tables/TableMgr.h"

namespace anvil {

void UIShowText::Awake() {
    if (!textDest) textDest = gameObject()->GetComponent<platform::Text>();
}

void UIShowText::ResetText() {
    if (platform::Text* label = textDest.Get())
        label->text = TableMgr::Instance()->stringTable.GetText(tableIdx);
}

}  // namespace anvil
