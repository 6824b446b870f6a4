/*
 * Builds the end report's rows and texts from a run's records. A fixed table of groups ties each
 * statistics counter to a heading and to the outcome text that entries carry. The table is walked
 * in order, and each group whose counter is above zero and whose condition fits the run adds a
 * heading and one row per matching file or drive entry. Each row carries colours and a key: a
 * file's index, or for a drive the negated index minus one. The Info message, the Open folder
 * location item and the Properties item later resolve that key back to a path. The total text and
 * the summary icon come from the statistics alone.
 */
#include "runs/EndReport.h"

#include "runs/RunTexts.h"
#include "platform/Path.h"
#include "runs/ScanRecords.h"
#include "settings/DialogHelpers.h"
#include "settings/Language.h"

namespace {

using S = RunStatistics;

// condition selects when the group applies (see Applies). heading titles the group, and outcome is
// the text id an entry must carry to be listed under it.
struct Group {
    int condition;  // 0 always, 1 encrypt, 2 decrypt, 3 counted refusals, 4 all+encrypt, 5 all+decrypt, 6 drives
    std::int32_t S::*counter;
    txt::RunText heading, outcome;
};

// Table order is the order of groups in the report. Encrypt and decrypt errors share cryptErrors
// and are told apart by conditions 1 and 2. Condition 6 groups list drives instead of files.
constexpr Group kGroups[] = {
    {1, &S::cryptErrors, txt::kListEncryptErrors, txt::kEncryptError},
    {2, &S::cryptErrors, txt::kListDecryptErrors, txt::kDecryptError},
    {0, &S::writeFailed, txt::kListWriteFailed, txt::kWriteFailed},
    {0, &S::corruptFiles, txt::kListCorrupt, txt::kCorruptFile},
    {0, &S::accessDenied, txt::kListAccessDenied, txt::kAccessDenied},
    {0, &S::notFullyRead, txt::kListFoldersNotFullyRead, txt::kFolderNotFullyRead},
    {0, &S::deleteFailed, txt::kListDeleteFailed, txt::kDeleteFailed},
    {0, &S::wipeFailed, txt::kListWipeErrors, txt::kWipeError},
    {0, &S::overwrittenNotDeleted, txt::kListOverwrittenNotDeleted, txt::kOverwrittenNotDeleted},
    {0, &S::hiddenFiles, txt::kListHiddenFiles, txt::kHiddenFile},
    {0, &S::readOnlyFiles, txt::kListReadOnly, txt::kReadOnly},
    {0, &S::hardLinked, txt::kHardLinkKept, txt::kHardLinkKept},
    {6, &S::plaintextLeft, txt::kPlaintextLeftOnDrive, txt::kPlaintextLeftOnDrive},
    {0, &S::noSpace, txt::kListNoSpace, txt::kNoSpace},
    {0, &S::invalidExtension, txt::kListInvalidExtension, txt::kInvalidExtension},
    {0, &S::pathTooLong, txt::kListPathTooLong, txt::kPathTooLong},
    {0, &S::notFound, txt::kListNotFound, txt::kFileDoesNotExist},
    {0, &S::targetExists, txt::kListNameExists, txt::kNameExists},
    {2, &S::otherVersion, txt::kListOtherVersion, txt::kOtherVersion},
    {2, &S::otherPad, txt::kListOtherPad, txt::kOtherPad},
    {2, &S::otherPassphrase, txt::kListOtherPassphrase, txt::kOtherPassphrase},
    {6, &S::freeSpaceWipeFailed, txt::kListFreeSpaceWipeError, txt::kFreeSpaceWipeError},
    {3, &S::systemFolders, txt::kListSystemFolders, txt::kSystemFolder},
    {3, &S::systemFiles, txt::kListSystemFiles, txt::kSystemFile},
    {3, &S::excludedFolders, txt::kListExcludedFolders, txt::kExcludedFolder},
    {3, &S::excludedFiles, txt::kListExcludedFiles, txt::kExcludedFile},
    {4, &S::alreadyEncrypted, txt::kListAlreadyEncrypted, txt::kAlreadyEncrypted},
    {5, &S::alreadyDecrypted, txt::kListAlreadyDecrypted, txt::kAlreadyDecrypted},
};

// Drive groups (6) apply only to encrypt runs, like condition 1. Conditions 0 and any other value
// apply always. A run whose action is neither 1 nor 2 therefore shows only groups of condition 0,
// plus condition 3 when refusals are counted.
bool Applies(const Group& g, const ReportInput& in) {
    switch (g.condition) {
        case 1: case 6: return in.action == 1;
        case 2: return in.action == 2;
        case 3: return in.countRefused;
        case 4: return in.all && in.action == 1;
        case 5: return in.all && in.action == 2;
        default: return true;
    }
}

// Warning headings are orange-red, fatal headings red, all others blue. The spacers before a
// heading take the heading's colour.
std::uint32_t HeadingColor(OutcomeIcon icon) {
    switch (icon) {
        case OutcomeIcon::Warning: return reportcolor::kOrangeRed;
        case OutcomeIcon::Fatal: return reportcolor::kRed;
        default: return reportcolor::kBlue;
    }
}

// The folder of a listed path as the report shows it: without its closing "\".
std::wstring ReportFolder(const std::wstring& p) {
    // pop_back drops the last character, the closing backslash that FolderOf leaves on the folder.
    std::wstring folder = FolderOf(StripTrailingBackslashes(p));
    if (!folder.empty()) folder.pop_back();
    return folder;
}
// Trailing backslashes are stripped first, as in ReportFolder, so both split a path the same way.
std::wstring ReportName(const std::wstring& p) { return NameOf(StripTrailingBackslashes(p)); }

// Collects rows group by group into one vector. The row cap therefore counts every row added so
// far, not only the current group's.
class Builder {
  public:
    explicit Builder(const ReportInput& in) : in_(in) {}
    // A heading is written only on the group's first matching entry, with that entry's icon. A
    // group whose counter is positive but whose entries carry no matching text adds nothing.
    void Add(const Group& g, bool drives) {
        bool started = false;
        const auto head = [&](OutcomeIcon icon) {
            // Two spacer rows in the new heading's colour separate it from the previous group. The
            // first heading gets none.
            if (!rows_.empty()) Spacers(HeadingColor(icon));
            ReportRow r;
            r.kind = ReportRowKind::Heading;
            r.icon = icon;
            r.text = T(g.heading);
            // A fatal heading adds the process-cancelled text, since a fatal outcome stops the
            // run.
            if (icon == OutcomeIcon::Fatal) r.text += L" " + T(txt::kProcessCancelled);
            r.background = reportcolor::kRowBack;
            r.textColor = HeadingColor(icon);
            rows_.push_back(r);
            lastColor_ = r.textColor;
            started = true;
        };
        if (!drives) {
            const cMvtScanObjectsData& f = *in_.files;
            // The cap is checked before each entry, so a pass can still add spacers, a heading and
            // a row beyond 400. Once the cap is passed, later groups add nothing. Entries with an
            // empty path are skipped.
            for (std::int32_t i = f.P_LBOUND(); i <= f.P_UBOUND() && rows_.size() <= kReportRowCap; ++i) {
                if (f.GETMSGID(i) != g.outcome || f.GETPATH(i).empty()) continue;
                if (!started) head(static_cast<OutcomeIcon>(f.GETICON(i)));
                ReportRow r;
                r.kind = ReportRowKind::File;
                r.iconPath = f.GETMSGEXTRA(i);
                // Kind 3 entries are drives and get the drive word in front. Every file row shows
                // its extra text, the path that its outcome names.
                r.text = f.GETKIND(i) == 3 ? T(txt::kDrive) + L" " + f.GETMSGEXTRA(i) : f.GETMSGEXTRA(i);
                r.background = reportcolor::kRowBack;
                r.key = i;
                rows_.push_back(r);
            }
        } else if (in_.drives) {
            const cMvtScanDriveData& d = *in_.drives;
            for (std::int32_t k = d.P_LBOUND(); k <= d.P_UBOUND() && rows_.size() <= kReportRowCap; ++k) {
                if (d.GETMSGID(k) != g.outcome) continue;
                if (!started) head(static_cast<OutcomeIcon>(d.GETMSGSTYLE(k)));
                ReportRow r;
                r.kind = ReportRowKind::Drive;
                r.iconPath = d.GETROOTPATH(k);
                r.text = T(txt::kDrive) + L" " + d.GETROOT(k);
                r.background = reportcolor::kRowBack;
                // Drive keys are -(k + 1): drive 0 gets -1, so no drive key collides with file
                // index 0.
                r.key = -(k + 1);
                rows_.push_back(r);
            }
        }
    }
    // The closing spacers take the last heading's colour, or black when no group was added. An
    // empty report still has these two rows.
    std::vector<ReportRow> Finish() {
        Spacers(lastColor_);
        return std::move(rows_);
    }

  private:
    void Spacers(std::uint32_t color) {
        for (int n = 0; n < 2; ++n) {
            ReportRow r;
            r.textColor = color;
            rows_.push_back(r);
        }
    }
    std::wstring T(int id) const { return in_.texts->GetText(id); }
    const ReportInput& in_;
    std::vector<ReportRow> rows_;
    std::uint32_t lastColor_ = reportcolor::kBlack;
};

}  // namespace

// Only groups with a positive counter that also apply to the run reach the builder, and they are
// visited in table order.
std::vector<ReportRow> BuildReportRows(const ReportInput& in) {
    Builder b(in);
    for (const Group& g : kGroups)
        if ((in.stats->*g.counter) > 0 && Applies(g, in)) b.Add(g, g.condition == 6);
    return b.Finish();
}

// Failures outrank skips. A run with neither gets AlreadyOrForeign, which StockIcon shows as
// information.
OutcomeIcon ReportSummaryIcon(const RunStatistics& s) {
    if (s.failed > 0) return OutcomeIcon::Fatal;
    if (s.skipped > 0) return OutcomeIcon::Warning;
    return OutcomeIcon::AlreadyOrForeign;
}

std::wstring ReportTotalText(const ReportInput& in) {
    const RunStatistics& s = *in.stats;
    std::wstring t = std::to_wstring(s.entries);
    // Only encrypt and decrypt runs with already-done entries get the note. Example: 10 entries
    // with 3 already done shows 10, then the already-encrypted text with 3 filled in, in
    // parentheses.
    if ((in.action == 1 || in.action == 2) && s.alreadyDone > 0) {
        const int id = in.action == 1 ? txt::kThereofAlreadyEncrypted : txt::kThereofAlreadyDecrypted;
        t += L"   ( " + FillPlaceholders(in.texts->GetText(id), std::to_wstring(s.alreadyDone)) + L" )";
    }
    return t;
}

std::wstring ReportKeyPath(const ReportInput& in, std::int32_t key, bool folder) {
    // A key within the file list resolves to that entry's extra text. folder asks for its
    // containing folder instead.
    if (key >= 0 && in.files && key >= in.files->P_LBOUND() && key <= in.files->P_UBOUND()) {
        const std::wstring p = StripTrailingBackslashes(in.files->GETMSGEXTRA(key));
        return folder ? ReportFolder(p) : p;
    }
    if (key < 0 && in.drives) {
        // Undoes the drive key: -1 gives drive 0, -3 gives drive 2. A key that fits neither list
        // yields an empty path.
        const std::int32_t d = -key - 1;
        if (d >= in.drives->P_LBOUND() && d <= in.drives->P_UBOUND()) return in.drives->GETROOT(d);
    }
    return {};
}

std::wstring ReportSelectPath(const ReportInput& in, std::int32_t key) {
    const std::wstring p = ReportKeyPath(in, key, false);
    // A path of 256 characters or more is replaced by its folder.
    return p.size() >= 256 ? ReportFolder(p) : p;
}

std::optional<ReportInfo> ReportInfoMessage(const ReportInput& in, std::int32_t key) {
    const C_LANGUAGE& t = *in.texts;
    // Chooses the message-box style for the row's icon: fatal, warning, or any other.
    const auto styleOf = [](OutcomeIcon icon) -> std::uint32_t {
        return icon == OutcomeIcon::Fatal ? 0x10 : icon == OutcomeIcon::Warning ? 0x30 : 0x40;
    };
    if (key >= 0 && in.files && key >= in.files->P_LBOUND() && key <= in.files->P_UBOUND()) {
        const cMvtScanObjectsData& f = *in.files;
        const auto icon = static_cast<OutcomeIcon>(f.GETICON(key));
        const std::int32_t kind = f.GETKIND(key);
        std::wstring base = t.GetText(f.GETMSGID(key));
        if (icon == OutcomeIcon::Fatal) base += L" " + t.GetText(txt::kProcessCancelled);
        // Access denied appends a list of possible reasons. The first reason is a locked folder
        // for kind 2 and a file in use otherwise.
        if (f.GETMSGID(key) == txt::kAccessDenied)
            base += L"\r\r" + t.GetText(txt::kPossibleReasons) + L"\r" +
                    t.GetText(kind == 2 ? txt::kReasonFolderLocked : txt::kReasonFileInUse) + L"\r" +
                    t.GetText(txt::kReasonAdminRights) + L"\r" + t.GetText(txt::kReasonDiskDamaged);
        const std::wstring extra = f.GETMSGEXTRA(key);
        std::wstring text;
        // A drive shows its root, then the outcome. A file or folder shows its location and name
        // on separate lines, with three line breaks before the outcome.
        if (kind == 3)
            text = t.GetText(txt::kDrive) + L" " + extra + L"\r\r" + base;
        else
            text = t.GetText(txt::kLocation) + L":\r" + ReportFolder(extra) + L"\r\r" +
                   t.GetText(kind == 2 ? txt::kFolder : txt::kFile) + L":\r" + ReportName(extra) + L"\r\r\r" + base;
        return ReportInfo{text, styleOf(icon)};
    }
    if (key < 0 && in.drives) {
        const std::int32_t d = -key - 1;
        // A drive key outside the drive list gives no message, as does a file key outside the file
        // list.
        if (d < in.drives->P_LBOUND() || d > in.drives->P_UBOUND()) return std::nullopt;
        const auto icon = static_cast<OutcomeIcon>(in.drives->GETMSGSTYLE(d));
        std::wstring base = t.GetText(in.drives->GETMSGID(d));
        if (icon == OutcomeIcon::Fatal) base += L" " + t.GetText(txt::kProcessCancelled);
        return ReportInfo{t.GetText(txt::kDrive) + L" " + in.drives->GETROOT(d) + L"\r\r" + base, styleOf(icon)};
    }
    return std::nullopt;
}
