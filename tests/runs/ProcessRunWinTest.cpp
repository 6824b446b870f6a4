// The processing run as a person uses it: the stand-in host opens the real
// progress dialog on a selection; the test reads what it shows, presses
// Encrypt or Decrypt, answers its messages and reads the end report.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "CryptLoopTestUtil.h"
#include "ReportWinTestUtil.h"
#include "ScanWinTestUtil.h"
#include "platform/File.h"
#include "runs/EndReportIds.h"
#include "runs/ProgressDialogIds.h"
#include "ui/UiDriver.h"
#include "util/TestStrings.h"

using namespace looptest;

namespace {

constexpr ui::Millis kRunTimeout{30000};

std::wstring HostPath() { return ui::ProgramFolder() + L"runs_host.exe"; }
std::wstring Quoted(const std::wstring& p) { return L"\"" + p + L"\""; }

void WriteIni(const std::wstring& folder, const std::wstring& lines) {
    std::wstring text = L"\xFEFF[Morvantide]\r\n" + lines;
    Bytes b;
    for (wchar_t ch : text) {
        b.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        b.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    WriteBytes(folder + L"\\mvt.ini", b);
}

class HostRun {
  public:
    explicit HostRun(const std::wstring& data) : data_(data) {}
    void Start(const std::wstring& parameters, const std::wstring& phrase = L"correct horse",
               bool handedOver = false, bool german = false) {
        std::vector<std::wstring> args{data_, phrase, handedOver ? L"handover" : L"direct", parameters};
        if (german) args.push_back(L"de");
        ASSERT_EQ(host_.Start(HostPath(), args), 0u);
    }
    // As if the program had been started by this name: its data folder and
    // the files no run may touch come from it.
    void StartAs(const std::wstring& programFile, const std::wstring& parameters) {
        ASSERT_EQ(host_.Start(HostPath(), {L"", L"correct horse", L"direct", parameters, programFile}), 0u);
    }
    // The dialog once the scans are done and the buttons wait.
    HWND WaitForChoice() {
        HWND d = nullptr;
        ui::WaitUntil([&] {
            d = ui::FindTopWindow({L"#32770", L"Morvantide", host_.Id()});
            return d && ui::FindControl(d, IDT_RUN_COUNT) &&
                   (IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) ||
                    IsWindowEnabled(ui::FindControl(d, IDB_RUN_DECRYPT)));
        });
        return d;
    }
    bool Ended() { return host_.WaitExit(kRunTimeout).has_value(); }
    DWORD Id() const { return host_.Id(); }
    ui::ChildProcess& Host() { return host_; }

  private:
    std::wstring data_;
    ui::ChildProcess host_;
};

struct Folders {
    std::wstring root = platform::MakeTempDirectory(L"mvt_run_");
    std::wstring data = root + L"\\data";
    std::wstring tree = root + L"\\tree";
    Folders() {
        CreateDirectoryW(data.c_str(), nullptr);
        CreateDirectoryW(tree.c_str(), nullptr);
    }
    ~Folders() { platform::RemoveTree(root); }
};

bool StaysUnpressed(HWND dialog) {
    // A short bounded poll: an automatic press would hide the buttons.
    return !ui::WaitUntil([&] { return !IsWindowVisible(ui::FindControl(dialog, IDB_RUN_ENCRYPT)); }, ui::Millis(600));
}

TEST(ProcessRunWin, EncryptsAFolderTreeThroughTheDialogAndDecryptsItBack) {
    Folders f;
    CreateDirectoryW((f.tree + L"\\sub folder").c_str(), nullptr);
    const std::vector<std::pair<std::wstring, std::size_t>> sample = {
        {L"empty.txt", 0}, {L"one.bin", 1}, {L"big.dat", 3 * 1048576}, {L"Gr\u00fc\u00dfe \u00e4\u00f6\u00fc.txt", 777},
        {L"sub folder\\with spaces.doc", 4096}};
    std::vector<Bytes> content;
    for (std::size_t k = 0; k < sample.size(); ++k) {
        content.push_back(PatternBytes(sample[k].second, static_cast<std::uint32_t>(k + 11)));
        WriteBytes(f.tree + L"\\" + sample[k].first, content.back());
    }
    WriteIni(f.data, L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=1\r\nSaveDelAfterDecrypt=1\r\n"
                     L"SaveDelAfterDecryptRound=0\r\nViewMsgReady=0\r\nViewStatusMB=0\r\n");

    HostRun enc(f.data);
    enc.Start(Quoted(f.tree));
    HWND d = enc.WaitForChoice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_RUN_COUNT)), L"5");
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_RUN_PATH)), f.tree);
    EXPECT_EQ(ui::GetText(ui::FindControl(d, IDT_RUN_CHANNEL)), L"Channel A");
    ui::Screenshot(d, L"runs_progress_choice");
    ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    ASSERT_TRUE(enc.Ended());
    for (const auto& [name, size] : sample) {
        EXPECT_TRUE(Exists(f.tree + L"\\" + name + L".mvt")) << size;
        EXPECT_FALSE(Exists(f.tree + L"\\" + name));
    }

    HostRun dec(f.data);
    dec.Start(Quoted(f.tree));
    d = dec.WaitForChoice();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::ClickById(d, IDB_RUN_DECRYPT));
    ASSERT_TRUE(dec.Ended());
    for (std::size_t k = 0; k < sample.size(); ++k) {
        EXPECT_EQ(ReadBytes(f.tree + L"\\" + sample[k].first), content[k]);
        EXPECT_FALSE(Exists(f.tree + L"\\" + sample[k].first + L".mvt"));
    }
}

TEST(ProcessRunWin, OnlyTheUserOrTheirOwnSwitchStartsARun) {
    Folders f;
    const std::wstring plain = f.tree + L"\\plain.txt", other = f.tree + L"\\other.txt";
    WriteBytes(plain, PatternBytes(100, 1));
    WriteBytes(other, PatternBytes(200, 2));
    WriteIni(f.data, L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=0\r\nViewMsgReady=0\r\nViewStatusMB=5\r\n");

    // "/V" on a command line the user started: encrypts at once.
    HostRun direct(f.data);
    direct.Start(Quoted(other) + L" /V");
    ASSERT_TRUE(direct.Ended());
    EXPECT_TRUE(Exists(other + L".mvt"));

    // A mixed selection offers both buttons and waits.
    HostRun mixed(f.data);
    mixed.Start(Quoted(plain) + L" " + Quoted(other + L".mvt"));
    HWND d = mixed.WaitForChoice();
    ASSERT_NE(d, nullptr);
    // The dialog's thread turns them on one after the other.
    EXPECT_TRUE(ui::WaitUntil([&] {
        return IsWindowEnabled(ui::FindControl(d, IDB_RUN_ENCRYPT)) &&
               IsWindowEnabled(ui::FindControl(d, IDB_RUN_DECRYPT));
    }));
    EXPECT_TRUE(StaysUnpressed(d));
    ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));  // Escape while waiting closes it
    ASSERT_TRUE(mixed.Ended());
    EXPECT_TRUE(Exists(plain));

    // The same switch handed over by another process: the user must press.
    // A small plain file under the size threshold waits as well.
    for (const std::wstring& text : {Quoted(plain) + L" /V", Quoted(plain)}) {
        HostRun handed(f.data);
        handed.Start(text, L"correct horse", true);
        d = handed.WaitForChoice();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(StaysUnpressed(d));
        EXPECT_TRUE(Exists(plain));
        ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
        ASSERT_TRUE(handed.Ended());
    }
}

TEST(ProcessRunWin, ForeignFilesEndInTheReport) {
    Folders f;
    WriteIni(f.data, L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=0\r\nSaveDelAfterDecrypt=1\r\n"
                     L"ViewMsgReady=0\r\nViewStatusMB=0\r\n");
    const std::wstring mine = f.tree + L"\\mine.txt", theirs = f.tree + L"\\theirs.txt";
    WriteBytes(mine, PatternBytes(300, 3));
    WriteBytes(theirs, PatternBytes(300, 4));
    for (const auto& [file, phrase] : {std::pair{mine, L"correct horse"}, std::pair{theirs, L"another phrase"}}) {
        HostRun r(f.data);
        r.Start(Quoted(file) + L" /V", phrase);
        ASSERT_TRUE(r.Ended());
    }
    std::remove(platform::ToNativePath(f.data + L"\\mvt.phr").c_str());

    HostRun dec(f.data);
    dec.Start(Quoted(f.tree) + L" /E");
    const HWND report = reportwin::WaitFilledReport({L"#32770", L"Morvantide", dec.Id()}, kRunTimeout);
    ASSERT_TRUE(report);
    EXPECT_EQ(ui::GetText(ui::FindControl(report, IDT_REPORT_TOTAL)), L"2");
    EXPECT_EQ(ui::GetText(ui::FindControl(report, IDT_REPORT_DONE)), L"1");
    EXPECT_EQ(ui::GetText(ui::FindControl(report, IDT_REPORT_NOT)), L"1");
    const auto rows = ui::ListViewRows(ui::FindControl(report, IDC_REPORT_LIST));
    ASSERT_TRUE(rows);
    std::vector<std::wstring> first;
    for (const auto& r : *rows) first.push_back(r.cells.empty() ? L"" : r.cells[0]);
    EXPECT_EQ(first, (std::vector<std::wstring>{L"With other passphrase encrypted:", theirs + L".mvt", L"", L""}));
    ui::Screenshot(report, L"runs_end_report");
    ASSERT_TRUE(ui::ClickById(report, IDB_REPORT_OK));
    ASSERT_TRUE(dec.Ended());
    EXPECT_EQ(ReadBytes(mine), PatternBytes(300, 3));
    EXPECT_TRUE(Exists(theirs + L".mvt"));
}

TEST(ProcessRunWin, ARefusedSelectionShowsItsReasonAndCloses) {
    Folders f;
    const std::wstring missing = f.tree + L"\\missing.txt";
    HostRun r(f.data);
    r.Start(Quoted(missing));
    HWND box = ui::WaitForMessageBox(r.Id(), L"Note");
    ASSERT_NE(box, nullptr);
    const auto info = ui::ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_NE(info->text.find(L"Selection not possible."), std::wstring::npos);
    EXPECT_NE(info->text.find(L"missing.txt"), std::wstring::npos);
    ASSERT_TRUE(ui::ClickById(box, IDOK));
    ASSERT_TRUE(r.Ended());
}

TEST(ProcessRunWin, CancelHalfWayLeavesTheFileInWorkWhole) {
    Folders f;
    const std::wstring big = f.tree + L"\\big.dat";
    // A picture of the working dialog takes a moment: its run must outlast it.
    const std::size_t mib = std::getenv("MVT_SCREENSHOT_DIR") ? 1024 : 160;
    const Bytes content = PatternBytes(mib * 1048576, 21);
    WriteBytes(big, content);
    WriteIni(f.data, L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=1\r\nViewMsgReady=0\r\nViewStatusMB=0\r\n");
    HostRun r(f.data);
    r.Start(Quoted(big));
    HWND d = r.WaitForChoice();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(ui::FindControl(d, IDC_RUN_FILEBAR)) != FALSE; }));
    ui::Screenshot(d, L"runs_progress_work");
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = ui::WaitForMessageBox(r.Id(), L"Encrypt");
    ASSERT_NE(box, nullptr);
    const auto info = ui::ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_NE(info->text.find(L"Process stopped."), std::wstring::npos);
    ASSERT_TRUE(ui::ClickById(box, IDOK));
    ASSERT_TRUE(r.Ended());
    EXPECT_FALSE(Exists(big + L".mvt"));
    EXPECT_TRUE(ReadBytes(big) == content);
}

// The key line takes the width of its text in the dialog's font: in German
// "(1-fach)" ends it, and a fixed width wrapped the line and cut it off
// where the font ran wider.
TEST(ProcessRunWin, TheKeyLineFitsItsTextInBothLanguages) {
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "de" : "en");
        Folders f;
        const std::wstring big = f.tree + L"\\big.dat";
        WriteBytes(big, PatternBytes(160 * 1048576, 23));
        WriteIni(f.data, L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=1\r\nViewMsgReady=0\r\nViewStatusMB=0\r\n");
        HostRun r(f.data);
        r.Start(Quoted(big), L"correct horse", false, german);
        HWND d = r.WaitForChoice();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ui::ClickById(d, IDB_RUN_ENCRYPT));
        const HWND keyLine = ui::FindControl(d, IDT_RUN_KEYLINE);
        std::wstring text;
        ASSERT_TRUE(ui::WaitUntil([&] {
            text = ui::GetText(keyLine).value_or(L"");
            return IsWindowVisible(keyLine) && text.find(L")") != std::wstring::npos;
        }));
        EXPECT_NE(text.find(german ? L"(1-fach)" : L"(1-pass)"), std::wstring::npos) << text;
        // The dialog's font, 8-point MS Shell Dlg, measured here.
        const HDC dc = GetDC(d);
        const HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE,
                                       FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
        const HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(d, dc);
        RECT line{}, client{};
        GetWindowRect(keyLine, &line);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&line), 2);
        GetClientRect(d, &client);
        // Its text's width, not a width of its own that a longer line
        // outgrows under other font metrics.
        EXPECT_GE(line.right - line.left, extent.cx);
        EXPECT_LE(line.right - line.left, extent.cx + 4);
        EXPECT_LE(line.right, client.right);
        // Taken while the run works: its bars never settle.
        if (german) ui::Screenshot(d, L"runs_progress_work_de", ui::Millis(600));
        // The run is stopped if it still works: a fast disk may have ended
        // it meanwhile, and then the dialog has closed by itself.
        PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        HWND box = nullptr;
        ASSERT_TRUE(ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"", r.Id()}))
                if (w != d) box = w;
            return box != nullptr || !IsWindow(d);
        }));
        if (box) {
            ASSERT_TRUE(ui::ClickById(box, IDOK));
        }
        ASSERT_TRUE(r.Ended());
        // Whatever phase the close met, the file is there in one form.
        EXPECT_TRUE(Exists(big) || Exists(big + L".mvt"));
    }
}

bool ScratchDriveU() { return GetDriveTypeW(L"U:\\") == DRIVE_FIXED && std::getenv("MVT_DRIVE_U") != nullptr; }

TEST(ProcessRunWin, AFullDiskIsReportedAndTheSourceSurvives) {
    if (!ScratchDriveU()) GTEST_SKIP() << "drive U: (8 MiB tmpfs, MVT_DRIVE_U) is not mapped in this Wine prefix";
    Folders f;
    const std::wstring dir = L"U:\\runfull", big = dir + L"\\big.dat";
    CreateDirectoryW(dir.c_str(), nullptr);
    const Bytes content = PatternBytes(5 * 1048576, 22);
    WriteBytes(big, content);
    WriteIni(f.data, L"SaveDelAfterEncrypt=1\r\nViewMsgReady=0\r\nViewStatusMB=0\r\n");
    HostRun r(f.data);
    r.Start(Quoted(big) + L" /V");
    const HWND report = reportwin::WaitFilledReport({L"#32770", L"Morvantide", r.Id()}, kRunTimeout);
    const bool shown = report != nullptr;
    if (shown) {
        const auto rows = ui::ListViewRows(ui::FindControl(report, IDC_REPORT_LIST));
        ASSERT_TRUE(rows && rows->size() >= 2);
        EXPECT_EQ((*rows)[0].cells[0], L"Not enough free space on the drive.");
        EXPECT_EQ((*rows)[1].cells[0], big);
        ui::ClickById(report, IDB_REPORT_OK);
    }
    EXPECT_TRUE(shown);
    ASSERT_TRUE(r.Ended());
    EXPECT_TRUE(ReadBytes(big) == content);
    EXPECT_FALSE(Exists(big + L".mvt"));
    std::uint32_t err = 0;
    platform::RemoveFile(big, err);
    RemoveDirectoryW(dir.c_str());
}

}  // namespace

namespace {

// A suite folder with Greek and Cyrillic letters under an ASCII base, the
// names it can be reached by, and its own files.
struct OwnSuite {
    scanwin::TempTree tree;
    std::wstring base = tree / L"base";
    std::wstring name = L"Suite \u0416\u0443\u03bb";
    std::wstring suite = base + L"\\" + name;
    std::wstring otherCase = base + L"\\SUITE \u0436\u0423\u039b";
    std::wstring shortName, linked, drive;
    std::vector<std::wstring> files = {L"PAD", L"mvt.phr", L"mvt.ini", L"mvt.exe", L"init.exe"};
    std::vector<Bytes> saved;

    OwnSuite() {
        CreateDirectoryW(base.c_str(), nullptr);
        CreateDirectoryW(suite.c_str(), nullptr);
        wchar_t buf[MAX_PATH] = {};
        if (GetShortPathNameW(suite.c_str(), buf, MAX_PATH) && std::wstring(buf) != suite) shortName = buf;
        if (scanwin::MakeSiblingLink(tree.Root(), L"lnk", L"base")) linked = tree / L"lnk\\" + name;
        MapSecondDrive();
    }
    ~OwnSuite() {
        if (drive.empty()) return;
        const std::string link = DeviceLink();
        scanwin::HostCommand(L"Z:\\bin\\rm", "-f \"" + link + "\"",
                             [&] { return GetFileAttributesW((drive + L"\\").c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
    std::string DeviceLink() const {
        char prefix[MAX_PATH] = {};
        if (!GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH)) return {};
        return std::string(prefix) + "/dosdevices/" + static_cast<char>(std::tolower(drive[0])) + ":";
    }
    // A second drive letter for the tree, as "subst" makes one: under Wine a
    // link among the prefix's devices, read on each open.
    void MapSecondDrive() {
        const std::string host = scanwin::HostPath(tree.Root());
        if (host.empty()) return;
        const DWORD used = GetLogicalDrives();
        for (wchar_t c = L'Q'; c <= L'Y' && drive.empty(); ++c)
            if (!(used & (1u << (c - L'A')))) drive = std::wstring(1, c) + L":";
        if (drive.empty() || DeviceLink().empty()) {
            drive.clear();
            return;
        }
        const std::wstring mapped = drive + L"\\base";
        if (!scanwin::HostCommand(L"Z:\\bin\\ln", "-sfn \"" + host + "\" \"" + DeviceLink() + "\"",
                                  [&] { return GetFileAttributesW(mapped.c_str()) != INVALID_FILE_ATTRIBUTES; }))
            drive.clear();
    }
    std::wstring OnDrive() const { return drive.empty() ? L"" : drive + L"\\base\\" + name; }
    // The files as they were, but the channel file, which is the program's
    // to write at each start: it must stay there, the same size, not
    // encrypted away.
    void ExpectUnchanged() const {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(testutil::Narrow(files[i]));
            const Bytes now = ReadBytes(suite + L"\\" + files[i]);
            if (files[i] == L"mvt.phr")
                EXPECT_EQ(now.size(), saved[i].size());
            else
                EXPECT_EQ(now, saved[i]);
            EXPECT_FALSE(Exists(suite + L"\\" + files[i] + L".mvt"));
        }
    }
    // The suite's files, and the channel file its first start writes.
    void Prepare() {
        WriteIni(suite, L"SaveDelAfterEncrypt=1\r\nSaveDelAfterEncryptRound=0\r\nViewMsgReady=0\r\nViewStatusMB=0\r\n");
        WriteBytes(suite + L"\\PAD", PatternBytes(4096, 7));
        WriteBytes(suite + L"\\mvt.exe", PatternBytes(3000, 8));
        WriteBytes(suite + L"\\init.exe", PatternBytes(2000, 9));
        HostRun first(L"");
        first.StartAs(suite + L"\\mvt.exe", Quoted(suite + L"\\missing.txt"));
        HWND box = ui::WaitForMessageBox(first.Id(), L"Note");
        ASSERT_NE(box, nullptr);
        ui::ClickById(box, IDOK);
        ASSERT_TRUE(first.Ended());
        for (const auto& f : files) saved.push_back(ReadBytes(suite + L"\\" + f));
        ASSERT_FALSE(saved[1].empty());
    }
    // Every file back as it was before a case ran, and nothing beside it.
    void Restore() {
        for (std::size_t i = 0; i < files.size(); ++i) WriteBytes(suite + L"\\" + files[i], saved[i]);
        for (const auto& f : files) DeleteFileW((suite + L"\\" + f + L".mvt").c_str());
    }
};

// The stand-in program refuses its selection with "Selection not possible.";
// the note is answered so that the program can end.
void ExpectRefused(HostRun& r) {
    HWND box = nullptr;
    ui::WaitUntil(
        [&] {
            box = ui::FindTopWindow({L"#32770", L"Note", r.Id()});
            return box || !r.Host().Running();
        },
        kRunTimeout);
    EXPECT_NE(box, nullptr) << "not refused";
    if (!box) return;
    const auto info = ui::ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_NE(info->text.find(L"Selection not possible."), std::wstring::npos);
    ui::ClickById(box, IDOK);
}

}  // namespace

// The program's own files are refused by what they are, whatever the name:
// handed in by another spelling of the suite's folder, or with the program
// itself started by one. Each is refused, and each file stays as it was.
TEST(ProcessRunWin, TheProgramsOwnFilesAreRefusedWhateverTheSpelling) {
    OwnSuite s;
    ASSERT_NO_FATAL_FAILURE(s.Prepare());

    // Each spelling of the suite's folder, with the program started from
    // the plain one and handed this spelling, or started from this one and
    // handed the plain one; an empty file name hands in the folder itself.
    const struct {
        const char* spelling;
        std::wstring folder;
        bool startedBy;
        const wchar_t* file;
    } cases[] = {
        {"plain", s.suite, false, L"mvt.phr"},
        {"other case", s.otherCase, false, L"MVT.PHR"},
        {"other case", s.otherCase, false, L""},
        {"second drive", s.OnDrive(), false, L"PAD"},
        {"second drive", s.OnDrive(), false, L""},
        {"8.3 name", s.shortName, false, L"mvt.ini"},
        {"link", s.linked, false, L"init.exe"},
        {"other case", s.otherCase, true, L"mvt.phr"},
        {"other case", s.otherCase, true, L""},
        {"second drive", s.OnDrive(), true, L"PAD"},
        {"second drive", s.OnDrive(), true, L""},
        {"8.3 name", s.shortName, true, L"mvt.ini"},
        {"link", s.linked, true, L"mvt.phr"},
    };
    std::vector<std::string> skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.startedBy ? "started by: " : "handed in: ") + c.spelling + " " +
                     testutil::Narrow(c.file));
        if (c.folder.empty()) {
            skipped.push_back(c.spelling);
            continue;
        }
        const std::wstring started = (c.startedBy ? c.folder : s.suite) + L"\\mvt.exe";
        const std::wstring handed = c.startedBy ? s.suite : c.folder;
        const std::wstring object = *c.file ? handed + L"\\" + c.file : handed;
        s.Restore();
        HostRun r(L"");
        r.StartAs(started, Quoted(object) + L" /V");
        ExpectRefused(r);
        ASSERT_TRUE(r.Ended());
        s.ExpectUnchanged();
    }
    if (!skipped.empty()) {
        std::string list;
        for (const auto& k : skipped) list += std::string(list.empty() ? "" : ", ") + k;
        GTEST_SKIP() << "this system could not make: " << list;
    }
}

// A file below either Program Files folder, the native one and the 32-bit
// one, is another program's: refused, and left as it was.
TEST(ProcessRunWin, AFileBelowEitherProgramFilesFolderIsRefused) {
    OwnSuite s;
    ASSERT_NO_FATAL_FAILURE(s.Prepare());
    for (const int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        SCOPED_TRACE(csidl);
        wchar_t folder[MAX_PATH] = {};
        ASSERT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
        const std::wstring app = std::wstring(folder) + L"\\MvtRunRefusal";
        const std::wstring file = app + L"\\tool.dll";
        CreateDirectoryW(app.c_str(), nullptr);
        const Bytes content = PatternBytes(700, 3);
        WriteBytes(file, content);
        HostRun r(L"");
        r.StartAs(s.suite + L"\\mvt.exe", Quoted(file) + L" /V");
        ExpectRefused(r);
        ASSERT_TRUE(r.Ended());
        EXPECT_EQ(ReadBytes(file), content);
        EXPECT_FALSE(Exists(file + L".mvt"));
        DeleteFileW(file.c_str());
        DeleteFileW((file + L".mvt").c_str());
        RemoveDirectoryW(app.c_str());
    }
}

// A folder above the suite's, under another name than the program's: the
// walk meets the suite's folder on its way and leaves it as it is; the
// other file of that folder is encrypted.
TEST(ProcessRunWin, AWalkFromAboveLeavesTheProgramsFolderAlone) {
    OwnSuite s;
    if (s.drive.empty()) GTEST_SKIP() << "no second drive letter could be mapped here";
    ASSERT_NO_FATAL_FAILURE(s.Prepare());
    const std::wstring other = s.base + L"\\other.txt";
    const std::wstring onDrive = s.drive + L"\\base";
    const struct {
        const char* spelling;
        std::wstring started, handed;
    } cases[] = {
        {"handed in by the second drive", s.suite, onDrive},
        {"started from the second drive", s.OnDrive(), s.base},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        s.Restore();
        WriteBytes(other, PatternBytes(500, 5));
        DeleteFileW((other + L".mvt").c_str());
        HostRun r(L"");
        r.StartAs(c.started + L"\\mvt.exe", Quoted(c.handed) + L" /V");
        const HWND report = reportwin::WaitFilledReport({L"#32770", L"Morvantide", r.Id()}, kRunTimeout,
                                                        [&] { return !r.Host().Running(); });
        if (report) ui::ClickById(report, IDB_REPORT_OK);
        ASSERT_TRUE(r.Ended());
        s.ExpectUnchanged();
        EXPECT_TRUE(Exists(other + L".mvt"));
    }
}
