// The working weapon in the preferences.
#include "weapons/WorkingWeapon.h"

#include "platform/Prefs.h"

namespace anvil {

// Moves three integers between the preferences and the struct; each fallback in Load equals that
// field's own initializer, so the two have to change together.
WorkingWeapon WorkingWeapon::Load(platform::Prefs& prefs) {
    WorkingWeapon w;
    w.grade = prefs.GetInt(kGradeKey, 1);
    w.slot = prefs.GetInt(kSlotKey, -1);
    w.breakNeed = prefs.GetInt(kBreakKey, 0);
    return w;
}

void WorkingWeapon::Keep(platform::Prefs& prefs) const {
    prefs.SetInt(kGradeKey, grade);
    prefs.SetInt(kSlotKey, slot);
    prefs.SetInt(kBreakKey, breakNeed);
    prefs.Save();
}

}  // namespace anvil
