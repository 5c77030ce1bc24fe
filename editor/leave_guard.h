#pragma once

#include "world/level_saver.h"

class NoticeLine;
class World;

// The unsaved-edits guard: the editor is not left over unsaved edits before the designer
// has been warned once, and not before the edits are kept as recovery copies, unless
// keeping them failed and the designer was warned about that too.
class LeaveGuard {
public:
    // True when the editor may be left now; the unsaved edits, if any, are then in the
    // recovery folder (or could not be, after a second warning). False after a warning
    // on the notice line.
    bool mayLeave(World& world, NoticeLine& notice);
    // Something new happened in the editor: the next leave key warns afresh.
    void withdraw();
    // A warning shows, and the next leave key leaves.
    bool warned() const { return leaveWarned; }
    // The recovery copies written by the last mayLeave that let the editor go.
    const SaveReport& kept() const { return keptCopies; }

private:
    bool leaveWarned = false;   // the unsaved-edits warning shows: the next leave key leaves
    bool keepingFailed = false; // the recovery copies could not be written: the next leave key leaves anyway
    SaveReport keptCopies;
};
