#include "editor/leave_guard.h"

#include "editor/notice_line.h"
#include "world/world.h"

namespace {
const char* const UnsavedChangesNotice = "UNSAVED CHANGES: Ctrl-S saves, Esc again leaves without saving";
const char* const NotKeptNotice = "NOT KEPT: your unsaved edits - Esc or closing again DISCARDS them";
}

bool LeaveGuard::mayLeave(World& world, NoticeLine& notice)
{
    keptCopies = SaveReport{};
    if (!world.hasUnsavedEdits() || (leaveWarned && keepingFailed))
        return true;
    if (leaveWarned)
        return keepOrWarn(world, notice);
    notice.showUntilReplaced(UnsavedChangesNotice, NoticeWarningColour);
    leaveWarned = true;
    keepingFailed = false;
    return false;
}

bool LeaveGuard::mayClose(World& world, NoticeLine& notice)
{
    keptCopies = SaveReport{};
    if (!world.hasUnsavedEdits() || keepingFailed)
        return true;
    return keepOrWarn(world, notice);
}

bool LeaveGuard::keepOrWarn(World& world, NoticeLine& notice)
{
    keptCopies = world.keepUnsavedEdits();
    if (keptCopies.allSaved())
        return true;
    // Without a recovery copy, leaving would lose the edits: one more warning first, with
    // what is at stake on the first line and why on the second.
    const LevelSaveFailure& first = keptCopies.notSaved.front();
    notice.showUntilReplaced(std::string(NotKeptNotice) + "\n" + first.reason.substr(0, first.reason.find(';')),
                             NoticeWarningColour);
    leaveWarned = true;
    keepingFailed = true;
    return false;
}

void LeaveGuard::withdraw()
{
    leaveWarned = false;
    keepingFailed = false;
}
