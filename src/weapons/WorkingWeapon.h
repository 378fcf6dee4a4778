// WorkingWeapon: the weapon on the anvil as the preferences keep it, so that a restart (or a
// return to the main scene) finds it where the player left it: its grade, the stored slot it is
// (if it is one) and a break still waiting for the player's answer. The preferences are saved in
// the same save point as the files of the action that changed them, so they never disagree with
// the purse or the inventory on disk.
#pragma once

#include <cstdint>

namespace platform {
class Prefs;
}

namespace anvil {

struct WorkingWeapon {
    static constexpr const char* kGradeKey = "workingGrade";
    static constexpr const char* kSlotKey = "workingSlot";
    static constexpr const char* kBreakKey = "pendingBreak";

    int32_t grade = 1;      // the grade of a new weapon (a stored one's grade is in its slot)
    int32_t slot = -1;      // the inventory slot of a stored weapon; -1 for a new one
    int32_t breakNeed = 0;  // shields a waiting break dialog asks for; 0 when none waits

    bool operator==(const WorkingWeapon&) const = default;

    // What the preferences hold (a fresh weapon when they hold nothing).
    static WorkingWeapon Load(platform::Prefs& prefs);
    // Puts it into the preferences and their save into this frame's save point.
    void Keep(platform::Prefs& prefs) const;
};

}  // namespace anvil
