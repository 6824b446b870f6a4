// The decisions of a processing run that need no window: which button is
// pressed by itself, which drives get their free space wiped, the caption
// of the selection, and the messages for refused objects and drives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runs/RunFigures.h"

class C_LANGUAGE;
class C_MVT_INI_DATA;
class cMvtScanObjectData;
class cMvtScanDriveData;

// 0 ask, 1 encrypt, 2 decrypt. A small selection of local files that are
// all plain or all encrypted starts at once when the size threshold is set;
// "/V" and "/E" (mode 1 and 2) force the direction. A text handed over by
// another process never starts by itself (mayStartByItself false): the
// user presses the button.
int DecideRunMode(bool allFiles, bool allNetwork, std::int32_t viewStatusMb, const RunTotals& totals,
                  std::int32_t selectionMode, bool mayStartByItself);

struct DriveScanRules {
    bool usbAdfs = false;
    std::wstring programDrive;  // "E:"
    std::int32_t wipeAfterEncryptHd = 0, wipeAfterEncryptHdPasses = 0;
};
// Sets the drives' wipe marks and returns the selection caption.
std::wstring EvaluateDriveScan(const cMvtScanObjectData& objects, cMvtScanDriveData& drives,
                               const DriveScanRules& rules, const C_LANGUAGE& texts);

// The drives of a finished run in the settings' list for the next start:
// with the program's end due, those where deleted sources stayed readable
// are added (the end closes the report that tells them at once); those
// whose free space the run wiped go in any case. True when the list changed.
bool NoteUnwipedDrives(const cMvtScanDriveData& drives, bool endDue, C_MVT_INI_DATA& settings);
// The drives of a finished run where deleted sources stayed readable,
// added to unkept (each once): neither its report nor mvt.ini could keep
// them, so the program names them before it ends.
void NoteUnkeptDrives(const cMvtScanDriveData& drives, std::vector<std::wstring>& unkept);
// That message: each drive as the end report names it, then the report's
// text for them. Empty without drives.
std::wstring UnkeptDrivesMessage(const std::vector<std::wstring>& unkept, const C_LANGUAGE& texts);

void FillRefusalMessages(cMvtScanObjectData& objects, cMvtScanDriveData& drives, const C_LANGUAGE& texts);

// The message of the first refused object, else of the first refused drive.
struct RefusalMessage {
    bool found = false;
    std::wstring text;
    std::int32_t style = 0;  // message-box style: 0x10 or 0x30
};
RefusalMessage FirstRefusal(const cMvtScanObjectData& objects, const cMvtScanDriveData& drives,
                            const C_LANGUAGE& texts);
