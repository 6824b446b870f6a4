#include "runs/RunDecisions.h"

#include <algorithm>

#include "runs/RunTexts.h"
#include "platform/Path.h"
#include "runs/ScanRecords.h"
#include "runs/ScanSystem.h"
#include "settings/DialogHelpers.h"
#include "settings/IniData.h"
#include "settings/Language.h"

namespace {
constexpr wchar_t kCr = L'\r';  // line breaks of these messages are a single CR
constexpr std::int32_t kNetwork = static_cast<std::int32_t>(scandrive::kRemote);
}  // namespace

int DecideRunMode(bool allFiles, bool allNetwork, std::int32_t viewStatusMb, const RunTotals& t,
                  std::int32_t selectionMode, bool mayStartByItself) {
    if (!mayStartByItself) return 0;
    int m = 0;
    if (allFiles && !allNetwork && viewStatusMb > 0 &&
        t.totalBytes < static_cast<std::int64_t>(viewStatusMb) * 1048576) {
        if (t.countEncrypted > 0 && t.countPlain < 1) m = 2;
        if (t.countPlain > 0 && t.countEncrypted < 1) m = 1;
    }
    return selectionMode != 0 ? selectionMode : m;
}

std::wstring EvaluateDriveScan(const cMvtScanObjectData& objects, cMvtScanDriveData& drives,
                               const DriveScanRules& rules, const C_LANGUAGE& texts) {
    for (std::int32_t d = drives.P_LBOUND(); d <= drives.P_UBOUND(); ++d) {
        drives.SETWIPEMARK(d, 0);
        if (drives.GETDRIVETYPE(d) != kNetwork && rules.usbAdfs && !rules.programDrive.empty() &&
            UpperPath(drives.GETROOT(d)) == UpperPath(rules.programDrive))
            drives.SETWIPEMARK(d, 1);
    }
    if (rules.wipeAfterEncryptHd == 1) {
        const std::int32_t passes = rules.wipeAfterEncryptHdPasses < 1 ? 1 : rules.wipeAfterEncryptHdPasses;
        for (std::int32_t i = objects.P_LBOUND(); i <= objects.P_UBOUND(); ++i) {
            if (objects.GETTYPE(i) != 3) continue;
            const std::int32_t d = objects.GETDRIVEINDEX(i);
            if (drives.GETDRIVETYPE(d) != kNetwork && drives.GETWIPEMARK(d) == 0) drives.SETWIPEMARK(d, passes);
        }
    }
    std::wstring caption;
    if (objects.P_UBOUND() - objects.P_LBOUND() + 1 < 2) {
        const std::int32_t i = objects.P_LBOUND();
        caption = objects.GETTYPE(i) == 3 ? texts.GetText(txt::kDrive) + L" " + objects.GETPATH(i) : objects.GETPATH(i);
    } else {
        for (std::int32_t i = objects.P_LBOUND(); i <= objects.P_UBOUND(); ++i)
            caption += L"\"" + (objects.GETTYPE(i) == 3 ? objects.GETPATH(i) : NameOf(StripTrailingBackslashes(objects.GETPATH(i)))) +
                       L"\" ";
        while (!caption.empty() && caption.back() == L' ') caption.pop_back();
    }
    return caption;
}

bool NoteUnwipedDrives(const cMvtScanDriveData& drives, bool endDue, C_MVT_INI_DATA& settings) {
    bool changed = false;
    for (std::int32_t d = drives.P_LBOUND(); d <= drives.P_UBOUND(); ++d) {
        if (drives.GETFREESPACEWIPED(d) == 1)
            changed = settings.RemoveUnwipedDrive(drives.GETROOT(d), drives.GETVOLUMESERIAL(d)) || changed;
        else if (endDue && drives.GETMSGID(d) == txt::kPlaintextLeftOnDrive)
            changed = settings.AddUnwipedDrive(drives.GETROOT(d), drives.GETVOLUMESERIAL(d)) || changed;
    }
    return changed;
}

void NoteUnkeptDrives(const cMvtScanDriveData& drives, std::vector<std::wstring>& unkept) {
    for (std::int32_t d = drives.P_LBOUND(); d <= drives.P_UBOUND(); ++d) {
        if (drives.GETFREESPACEWIPED(d) == 1 || drives.GETMSGID(d) != txt::kPlaintextLeftOnDrive) continue;
        const std::wstring root = drives.GETROOT(d);
        if (std::find(unkept.begin(), unkept.end(), root) == unkept.end()) unkept.push_back(root);
    }
}

std::wstring UnkeptDrivesMessage(const std::vector<std::wstring>& unkept, const C_LANGUAGE& texts) {
    if (unkept.empty()) return {};
    std::wstring text;
    for (const std::wstring& root : unkept) text += texts.GetText(txt::kDrive) + L" " + root + kCr;
    return text + kCr + texts.GetText(txt::kPlaintextLeftOnDrive);
}

void FillRefusalMessages(cMvtScanObjectData& o, cMvtScanDriveData& d, const C_LANGUAGE& texts) {
    using namespace txt;
    for (std::int32_t i = o.P_LBOUND(); i <= o.P_UBOUND(); ++i) {
        o.SETMSGID(i, -1);
        const bool folder = o.GETTYPE(i) == 2;
        std::wstring extra;
        int msg = -1, note = -1, style = 0;
        switch (o.GETERROR(i)) {
            case -1: msg = kPathTooLong, note = kSelectionNotPossible, style = 0x10; break;
            case -2: msg = kSelectionNotPossible, style = 0x30; break;
            case -3:
                extra = texts.GetText(kDrive) + L" " + o.GETPATH(i), msg = kSelectionNotPossible, style = 0x30;
                break;
            case -4: msg = kInProgramFolder, note = kSelectionNotPossible, style = 0x30; break;
            case -5: msg = folder ? kExcludedFolder : kExcludedFile, note = kSelectionNotPossible, style = 0x30; break;
            case -6: msg = folder ? kSystemFolder : kSystemFile, note = kSelectionNotPossible, style = 0x30; break;
            case -7: msg = kHiddenFile, note = kSelectionNotPossible, style = 0x30; break;
            case -8: msg = kAccessDenied, style = 0x30; break;
            // A link is refused like an object that cannot be selected.
            case -9: msg = kSelectionNotPossible, style = 0x30; break;
            default: continue;
        }
        o.SETMSGEXTRA(i, extra);
        o.SETMSGID(i, msg);
        o.SETMSGNOTEID(i, note);
        o.SETMSGSTYLE(i, style);
    }
    for (std::int32_t k = d.P_LBOUND(); k <= d.P_UBOUND(); ++k) {
        d.SETMSGID(k, -1);
        const std::wstring root = d.GETROOT(k);
        const std::wstring label = root.rfind(L"\\\\", 0) == 0 ? root : texts.GetText(kDrive) + L" " + root;
        int msg = -1, note = -1, style = 0;
        switch (d.GETERROR(k)) {
            case -1: msg = kSelectionNotPossible, style = 0x30; break;
            case -2: msg = kCdDvdReadOnly, note = kSelectionNotPossible, style = 0x30; break;
            case -4: msg = kNoDriveInfo, style = 0x10; break;
            default: continue;
        }
        d.SETMSGEXTRA(k, label);
        d.SETMSGID(k, msg);
        d.SETMSGNOTEID(k, note);
        d.SETMSGSTYLE(k, style);
    }
}

RefusalMessage FirstRefusal(const cMvtScanObjectData& o, const cMvtScanDriveData& d, const C_LANGUAGE& texts) {
    const std::wstring two = {kCr, kCr};
    RefusalMessage m;
    for (std::int32_t i = o.P_LBOUND(); i <= o.P_UBOUND() && !m.found; ++i) {
        const int id = o.GETMSGID(i);
        if (id == -1 || o.GETERROR(i) == 0) continue;
        const std::wstring head = o.GETMSGEXTRA(i).empty() ? o.GETPATH(i) : o.GETMSGEXTRA(i);
        std::wstring body = texts.GetText(id);
        if (id == txt::kAccessDenied)
            body += two + texts.GetText(txt::kPossibleReasons) + kCr + texts.GetText(txt::kReasonFileInUse) + kCr +
                    texts.GetText(txt::kReasonAdminRights) + kCr + texts.GetText(txt::kReasonDiskDamaged);
        if (o.GETMSGNOTEID(i) != -1) body += two + texts.GetText(o.GETMSGNOTEID(i));
        m = {true, head + two + body, o.GETMSGSTYLE(i)};
    }
    for (std::int32_t k = d.P_LBOUND(); k <= d.P_UBOUND() && !m.found; ++k) {
        if (d.GETERROR(k) == 0 || d.GETMSGID(k) == -1) continue;
        std::wstring body = texts.GetText(d.GETMSGID(k));
        if (d.GETMSGNOTEID(k) != -1) body += two + texts.GetText(d.GETMSGNOTEID(k));
        m = {true, d.GETMSGEXTRA(k) + two + body, d.GETMSGSTYLE(k)};
    }
    return m;
}
