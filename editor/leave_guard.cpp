/*
 * Decides whether the editor may be left while levels have unsaved edits. The first press warns.
 * The second press writes recovery copies and lets the editor go if they were kept. If they were
 * not kept, it warns again, and a third press leaves anyway. withdraw resets the sequence.
 */
#include "editor/leave_guard.h"

#include "editor/notice_line.h"
#include "world/world.h"

namespace {
const char* const UnsavedChangesNotice = "UNSAVED CHANGES: Ctrl-S saves, Esc again leaves without saving";
}

bool LeaveGuard::mayLeave(World& world, NoticeLine& notice)
{
    // Cleared on every call, so kept() reports copies only from the call that let the editor go.
    keptCopies = SaveReport{};
    if (!world.hasUnsavedEdits())
        return true;
    // The designer was already told that the copies could not be kept.
    if (leaveWarned && keepingFailed)
        return true;
    if (leaveWarned) {
        keptCopies = world.keepUnsavedEdits();
        if (keptCopies.allSaved())
            return true;
        // Without a recovery copy, leaving would lose the edits: one more warning first.
        const LevelSaveFailure& first = keptCopies.notSaved.front();
        notice.showUntilReplaced("NOT KEPT: " + first.fileName + " " + first.reason.substr(0, first.reason.find(';')) +
                                     "; Esc again leaves anyway",
                                 NoticeWarningColour);
        leaveWarned = true;
        keepingFailed = true;
        return false;
    }
    notice.showUntilReplaced(UnsavedChangesNotice, NoticeWarningColour);
    leaveWarned = true;
    keepingFailed = false;
    return false;
}

void LeaveGuard::withdraw()
{
    leaveWarned = false;
    keepingFailed = false;
}
