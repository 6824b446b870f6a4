// The secure deletion on Windows: the dialog that chooses the erase cycles
// and asks for confirmation, and the run on a worker thread that writes its
// progress into that dialog. The template is runs/SecDelete.rc.
#pragma once
#include <windows.h>

#include "platform/Outcome.h"
#include "runs/RunSession.h"
#include "runs/SecDelete.h"
#include "ui/DialogEndWin.h"

// The run's worker object: set the session, the dialog, the route and the
// run's hold, then launch.
class SecDelete_class {
  public:
    explicit SecDelete_class(RunSession& session) : s_(session) {}
    void P_DLG(HWND dialog) { dialog_ = dialog; }
    void P_FWIPEFREESPACE(int flag) { freeSpace_ = flag; }
    // The dialog's hold that keeps RunInProgress up, lent to the run, which
    // ends it before it tells the user anything. May be null.
    void P_RUNHOLD(DialogState::RunHold* hold) { hold_ = hold; }
    // Runs the deletion while this thread pumps; returns when it has ended,
    // with how it ended. Every failure has been told by then.
    platform::Outcome Launch();

  private:
    RunSession& s_;
    HWND dialog_ = nullptr;
    int freeSpace_ = 0;
    DialogState::RunHold* hold_ = nullptr;
};

platform::Outcome RunSecDelete(RunSession& session, HWND dialog, int wipeFreeSpace,
                               DialogState::RunHold* hold = nullptr);

// The dialog for the session's scanned selection; returns when it has
// closed or failed. With freeSpaceAtOnce a drive's free space is wiped at
// once, without the buttons and the security question.
DialogEnd ShowSecDeleteDialog(HWND owner, RunSession& session, bool freeSpaceAtOnce = false);

// The secure deletion of the session's parameter text: the parameter scan
// (a selected link is deleted by itself, so the scan lets it through), then
// the dialog, or the first refusal. The caller clears the selection. Refused
// or WorkerFailed by the scan (both told), else how the dialog ended.
platform::Outcome DeleteSelection(HWND owner, RunSession& session, bool freeSpaceAtOnce = false);

// For each drive that the settings keep because a run the program's end
// broke off left deleted sources readable there, and that is there now:
// the question whether to wipe its free space now. Yes wipes it through
// the secure deletion (a wipe that succeeded forgets the drive); No keeps
// it for the next start.
void OfferUnwipedDriveWipes(HWND owner, RunSession& session);
