// The weapon picker strip of the strengthening and work pages: stored weapons in a row.
#pragma once

#include "platform/GameObject.h"
#include "weapons/UIEventEquipListDlg.h"

namespace anvil {

// A strip `height` high at `y` below the page's centre, picking for `state`.
UIEventEquipListDlg* BuildWeaponPicker(platform::GameObject* page, float y, float height,
                                       UIEventEquipListDlg::eINVEN_STATE state);

}  // namespace anvil
