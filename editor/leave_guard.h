#pragma once

#include "world/level_saver.h"

class NoticeLine;
class World;

// The unsaved-edits guard: the editor is not left over unsaved edits before the designer
// has been warned once, and not before the edits are kept as recovery copies, unless
// keeping them failed and the designer was warned about that too. A window close asks
// without the first warning: it keeps the copies and closes, or warns that they could not
// be kept.
class LeaveGuard {
public:
    // True when the editor may be left now; the unsaved edits, if any, are then in the
    // recovery folder (or could not be, after a second warning). False after a warning
    // on the notice line.
    bool mayLeave(World& world, NoticeLine& notice);
    // The same for a window close request: true when the game may end now.
    bool mayClose(World& world, NoticeLine& notice);
    // Something new happened in the editor: the next leave key warns afresh.
    void withdraw();
    // A warning shows, and the next leave key leaves.
    bool warned() const { return leaveWarned; }
    // The recovery copies written by the last mayLeave or mayClose.
    const SaveReport& kept() const { return keptCopies; }

private:
    // Keeps the copies; true when every one was written, else the second warning.
    bool keepOrWarn(World& world, NoticeLine& notice);

    bool leaveWarned = false;   // the unsaved-edits warning shows: the next leave key leaves
    bool keepingFailed = false; // the recovery copies could not be written: the next leave key leaves anyway
    SaveReport keptCopies;
};
