// The rows and texts of the end report: which groups appear for a run, the
// rows under each heading with their colours and keys, the Info message of
// a row and the paths its menu opens. Portable; the window is in
// EndReport_win.cpp.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runs/RunFigures.h"
#include "ui/DialogState.h"

class C_LANGUAGE;
class cMvtScanObjectsData;
class cMvtScanDriveData;

// COLORREF values (0x00BBGGRR).
namespace reportcolor {
constexpr std::uint32_t kWhite = 0xFFFFFF, kRowBack = 0xFBFBFB, kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0xFF0000, kOrangeRed = 0x0045FF, kRed = 0x0000FF;
}  // namespace reportcolor

enum class ReportRowKind { Spacer, Heading, File, Drive };

struct ReportRow {
    ReportRowKind kind = ReportRowKind::Spacer;
    OutcomeIcon icon = OutcomeIcon::None;  // of a heading
    std::wstring text;
    std::wstring iconPath;  // a file or drive row: whose shell icon it shows
    std::uint32_t background = reportcolor::kWhite, textColor = reportcolor::kBlack;
    std::optional<std::int32_t> key;  // file index, or -(drive index + 1)
};

// A group that a long list stops adding beyond this many rows.
constexpr std::size_t kReportRowCap = 400;

struct ReportInput {
    const cMvtScanObjectsData* files = nullptr;
    const cMvtScanDriveData* drives = nullptr;
    const RunStatistics* stats = nullptr;
    const C_LANGUAGE* texts = nullptr;
    int action = 1;  // 1 encrypt, 2 decrypt, other secure deletion
    bool all = false;
    bool countRefused = false;
};

std::vector<ReportRow> BuildReportRows(const ReportInput& in);

// What the end report dialog is shown with (EndReportWin.h).
struct EndReportDialog {
    ReportInput input;
    DialogState* dialogs = nullptr;  // the program's; the report is the current dialog while it shows
};

// The big icon: fatal when something failed, else warning when something
// was skipped, else information.
OutcomeIcon ReportSummaryIcon(const RunStatistics& s);
// Entries, done and not processed, as the labels show them.
std::wstring ReportTotalText(const ReportInput& in);

std::wstring ReportKeyPath(const ReportInput& in, std::int32_t key, bool folder);
std::wstring ReportSelectPath(const ReportInput& in, std::int32_t key);

struct ReportInfo {
    std::wstring text;
    std::uint32_t style = 0;  // message-box icon
};
std::optional<ReportInfo> ReportInfoMessage(const ReportInput& in, std::int32_t key);
