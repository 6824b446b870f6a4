#include "runs/RunSession.h"

#include "settings/Language.h"

std::wstring RunSession::Text(int id) const { return bound.texts ? bound.texts->GetText(id) : std::wstring(); }

void RunSession::ClearSelection() {
    parameterText.clear();
    origin = RunOrigin::Direct;
    objects.RESET();
    drives.RESET();
    files.RESET();
}

void RunSession::ClearFigures() {
    totals = {};
    stats = {};
    countRefused = false;
}

CryptRun MakeCryptRun(RunSession& s) {
    CryptRun run;
    run.engine = s.bound.engine;
    run.wipe = s.bound.wipe;
    run.freeSpace = s.bound.freeSpace;
    run.settings = s.bound.settings;
    run.texts = s.bound.texts;
    run.files = &s.files;
    run.objects = &s.objects;
    run.drives = &s.drives;
    run.totals = &s.totals;
    run.stats = &s.stats;
    run.countRefused = s.countRefused;
    run.cancel = &s.dialogs.CancelRequested;
    run.idleSeconds = &s.dialogs.IdleSeconds;
    run.programTimerExpired = &s.dialogs.ProgramTimerExpired;
    run.endRequested = &s.dialogs.EndRequested;
    run.usbAdfs = s.usbAdfs;
    run.programDrive = s.bound.programDrive;
    return run;
}
