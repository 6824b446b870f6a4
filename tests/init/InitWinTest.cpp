// The real init.exe under Wine, beside a stand-in mvt.exe that records how
// it was started, driven through its dialog as a person would.
#include <windows.h>
#include <dbt.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/CheckSum.h"
#include "engine/PhrFile.h"
#include "engine/PhraseThreads.h"
#include "engine/ScEngine.h"
#include "engine/Sha256.h"
#include "init/InitIds.h"
#include "init/InitTexts.h"
#include "init/InitWin.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/SingleInstance.h"
#include "settings/FileVersionInfo.h"
#include "settings/Language.h"
#include "ui/BusyGuardWin.h"
#include "ui/DialogHelpersWin.h"
#include "ui/ModalDialogWin.h"
#include "ui/UiDriver.h"
#include "util/TestFiles.h"
#include "util/TestStrings.h"

// The heap as one thread of this test program uses it while a test
// watches: the largest block it takes, and whether a block it frees still
// holds a marker (bytes that should have been wiped first).
namespace heapwatch {
thread_local bool on = false;
thread_local std::size_t largest = 0;
thread_local const std::vector<std::uint8_t>* marker = nullptr;
thread_local bool markerFreed = false;

struct Watch {
    explicit Watch(const std::vector<std::uint8_t>* m) {
        largest = 0, markerFreed = false, marker = m, on = true;
    }
    ~Watch() { on = false; }
};

void Freed(void* p, std::size_t n) {
    if (!p || !marker || marker->empty() || n < marker->size()) return;
    const auto* b = static_cast<const std::uint8_t*>(p);
    if (std::search(b, b + n, marker->begin(), marker->end()) != b + n) markerFreed = true;
}
}  // namespace heapwatch

void* operator new(std::size_t size) {
    if (heapwatch::on) heapwatch::largest = std::max(heapwatch::largest, size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (heapwatch::on && p) heapwatch::Freed(p, _msize(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using testutil::Bytes;

constexpr wchar_t kPassphrase[] = L"first secret 1";
constexpr ui::Millis kRunTimeout{90000};  // the run's pacing takes a few seconds; far more on a busy machine

using testutil::Narrow;

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

void WriteText(const std::wstring& path, const std::string& text) {
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::WriteFileAtomic(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, err))
        << err;
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The texts init shows in a language.
std::wstring InitText(int language, int id) {
    C_LANGUAGE t(kInitLastTextId, InitProgramTexts());
    t.InitLanguages();
    t.LoadBuiltinTexts();
    return t.GetLanguageText(language, id);
}

// The check value of the default PAD and of a passphrase under it, worked
// out here as the main program would.
struct KeyCheck {
    std::array<std::uint8_t, 8> pad{};
    std::array<std::uint8_t, 8> phrase{};
};
std::optional<KeyCheck> ChecksFor(const std::wstring& padPath, std::wstring passphrase) {
    C_MVT_SC_ENGINE engine;
    if (engine.AllocateKeyMemory() != 1) return std::nullopt;
    KeyCheck k;
    if (engine.LoadPad(padPath, k.pad.data()) != 1) return std::nullopt;
    if (RunPhraseCheck(engine, passphrase, nullptr, 0, k.phrase.data()) != 1) return std::nullopt;
    return k;
}

// Channel C of the mvt.phr that belongs to the PAD of check value pad,
// stored through master channel B as the main program does.
void StoreChannelC(const std::wstring& phrPath, const std::array<std::uint8_t, 8>& pad) {
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(phrPath);
    ASSERT_EQ(phr.LoadPhraseFile(pad.data()), 0);
    phr.SetActiveSlot(C_MVT_PHRFILE::PHR_SLOT_B());
    std::array<std::uint8_t, 8> c{};
    c.fill(0x77);
    ASSERT_EQ(phr.StoreSlot(C_MVT_PHRFILE::PHR_SLOT_C(), c.data()), 1);
}

// A text box of init with its top line in view and nothing of it
// selected (a selection of everything also scrolls to its end).
void ExpectNothingSelectedAtTheTop(HWND box) {
    // Both ends in the result: a selection reaching past 65535 gives -1.
    const LRESULT sel = ui::SendBounded(box, EM_GETSEL).value_or(-1);
    EXPECT_NE(sel, -1);
    EXPECT_EQ(LOWORD(sel), HIWORD(sel)) << "selected from " << LOWORD(sel) << " to " << HIWORD(sel);
    EXPECT_EQ(ui::SendBounded(box, EM_GETFIRSTVISIBLELINE).value_or(-1), 0);
}

class InitWin : public testing::Test {
  protected:
    void SetUp() override { Use(dir_.path); }
    void TearDown() override { init_.Kill(); }

    // An init state over this folder as init's start makes it: English
    // texts, key memory, the paths and the settings read.
    void Ready(InitState& s) {
        s.texts.InitLanguages();
        s.texts.LoadBuiltinTexts();
        s.texts.FillMissingTexts();
        s.texts.SetCurrentLanguage(1);
        ASSERT_EQ(s.engine.AllocateKeyMemory(), 1);
        s.Bind(init::BuildInitPaths(In(L"init.exe"), L"C:\\NoAppData", L"C:\\NoProgramFiles", L""));
        ASSERT_TRUE(C_MVT_INIFILE::WasRead(s.ReadSettings()));
    }

    // init.exe and the stand-in mvt.exe in folder.
    void Use(const std::wstring& folder, const wchar_t* mvt = L"" MVT_MVT_PROBE) {
        folder_ = folder;
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::CreateDirectories(folder_, err)) << err;
        ASSERT_TRUE(CopyFileW(L"" MVT_INIT_EXE, (folder_ + L"\\init.exe").c_str(), FALSE)) << GetLastError();
        if (mvt) {
            ASSERT_TRUE(CopyFileW(mvt, (folder_ + L"\\mvt.exe").c_str(), FALSE)) << GetLastError();
        }
    }
    std::wstring In(const std::wstring& name) const { return folder_ + L"\\" + name; }

    void Start(const std::vector<std::wstring>& args = {}) { ASSERT_EQ(init_.Start(In(L"init.exe"), args, folder_), 0u); }

    // The dialog once its preparation is through.
    HWND WaitDialog() {
        HWND d = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(init_.Id()))
                if (ui::FindControl(w, IDE_INIT_AGREEMENT)) d = w;
            return d != nullptr;
        });
        if (!d) return nullptr;
        ui::WaitUntil([&] { return IsWindowEnabled(ui::FindControl(d, IDB_INIT_DECLINE)) != FALSE; });
        return d;
    }
    HWND WaitPassphraseEntry() {
        HWND d = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(init_.Id()))
                if (ui::FindControl(w, IDE_PHRASE_NEW)) d = w;
            return d != nullptr;
        });
        return d;
    }
    void EnterPassphrase(const std::wstring& entry, const std::wstring& confirm) {
        HWND p = WaitPassphraseEntry();
        ASSERT_TRUE(p);
        ASSERT_TRUE(ui::SetText(ui::FindControl(p, IDE_PHRASE_NEW), entry));
        ASSERT_TRUE(ui::SetText(ui::FindControl(p, IDE_PHRASE_CONFIRM), confirm));
        ASSERT_TRUE(ui::ClickById(p, IDOK));
    }
    // A message box with its text and buttons. The closing first-passphrase
    // entry, whose fields are gone before it is, is none.
    std::optional<ui::MessageBoxInfo> WaitBox() {
        std::optional<ui::MessageBoxInfo> box;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindDialogs(init_.Id())) {
                if (ui::FindControl(w, IDE_INIT_AGREEMENT) || ui::FindControl(w, IDE_PHRASE_NEW)) continue;
                auto info = ui::ReadMessageBox(w);
                if (info && !info->text.empty() && !info->buttons.empty()) box = std::move(info);
            }
            return box.has_value();
        }, kRunTimeout);
        return box;
    }
    void Answer(const ui::MessageBoxInfo& box, int id) {
        for (const ui::Control& b : box.buttons)
            if (b.id == id) {
                ASSERT_TRUE(ui::Click(b.hwnd));
                return;
            }
        FAIL() << "no button " << id;
    }
    std::wstring Text(HWND d, int id) { return ui::GetText(ui::FindControl(d, id)).value_or(L"?"); }
    bool Accept(HWND d) { return ui::ClickById(d, IDB_INIT_ACCEPT); }
    // init started and Accept clicked once its dialog is ready: the dialog,
    // or nullptr when it never came or Accept could not be clicked.
    HWND StartAndAccept(const std::vector<std::wstring>& args = {}) {
        Start(args);
        HWND d = WaitDialog();
        return d && Accept(d) ? d : nullptr;
    }
    // Accept clicked, and the message box it brings.
    std::optional<ui::MessageBoxInfo> AcceptForBox(HWND d) {
        if (!Accept(d)) return std::nullopt;
        return WaitBox();
    }
    // Accept enabled again after a refused step. The buttons can come back
    // before a closing message box gives its owner back its input: a click
    // lands only once both are enabled.
    bool WaitIdle(HWND d) {
        return ui::WaitUntil(
            [&] {
                return IsWindowEnabled(d) && IsWindowEnabled(ui::FindControl(d, IDB_INIT_ACCEPT)) &&
                       IsWindowEnabled(ui::FindControl(d, IDB_INIT_DECLINE));
            },
            kRunTimeout);
    }

    std::optional<std::wstring> WaitStarted() {
        const std::wstring path = In(L"started.txt");
        std::optional<std::wstring> line;
        // Until the stand-in has closed its record, a reader may be refused.
        ui::WaitUntil(
            [&] {
                std::vector<std::uint8_t> bytes;
                std::uint32_t err = 0;
                if (!platform::ReadWholeFile(path, bytes, err)) return false;
                const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()),
                                        bytes.size() / sizeof(wchar_t));
                line = text.substr(0, text.find(L'\n'));
                return true;
            },
            kRunTimeout);
        return line;
    }

    // A whole first run in the folder: Language=1 preset, a passphrase.
    void Initialise() {
        WriteText(In(L"mvt.ini"), "Language=1\r\n");
        HWND d = StartAndAccept();
        ASSERT_TRUE(d);
        EnterPassphrase(kPassphrase, kPassphrase);
        ASSERT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
        ASSERT_TRUE(WaitStarted());
        DeleteFileW(In(L"started.txt").c_str());
    }

    // After a run that set mvt.phr aside: the archive holds the old file,
    // byte for byte, and the new mvt.phr holds passphrase in channel B.
    void ExpectPhraseFileSetAsideAndMadeAgain(const Bytes& old, const std::wstring& passphrase) {
        const auto kept = platform::FileNamesStartingWith(In(L"archive"), L"mvt.phr.");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(testutil::ReadBytes(In(L"archive\\" + kept[0])), old);
        const auto k = ChecksFor(In(L"PAD"), passphrase);
        ASSERT_TRUE(k);
        C_MVT_PHRFILE phr;
        phr.SetPhraseFileName(In(L"mvt.phr"));
        ASSERT_EQ(phr.LoadPhraseFile(k->pad.data()), 0);
        EXPECT_EQ(phr.FindSlot(k->phrase.data()), C_MVT_PHRFILE::PHR_SLOT_B());
    }

    testutil::TempDir dir_{L"mvt_init_"};
    std::wstring folder_;
    ui::ChildProcess init_;
};

// The first start in an empty portable folder: the agreement in the
// system's language; Decline writes nothing; Accept with a first
// passphrase writes the settings, the default PAD and mvt.phr whose master
// channel B holds that passphrase, then starts mvt with init's arguments,
// however long they are.
TEST_F(InitWin, FirstStartDeclineWritesNothingAcceptMakesTheDataFilesAndStartsMvt) {
    const int language = StartLanguageFor(UserDefaultUiLanguage());
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(ui::GetText(d), InitText(language, itxt::kCaption));
    EXPECT_EQ(Text(d, IDB_INIT_ACCEPT), InitText(language, itxt::kAccept));
    const std::wstring agreement = Text(d, IDE_INIT_AGREEMENT);
    EXPECT_GE(agreement.size(), 2000u);
    EXPECT_TRUE(Contains(agreement, language == 0 ? L"LIZENZ" : language == 4 ? L"LICENCE" : L"LICENSE"))
        << Narrow(agreement.substr(0, 60));
    ui::Screenshot(d, L"init_agreement");
    // The combo box changes the texts and the agreement: German, then French.
    HWND combo = ui::FindControl(d, IDC_INIT_LANGUAGE);
    // Tab goes by place: from the agreement to the language box left of
    // Accept, then Accept.
    EXPECT_EQ(GetNextDlgTabItem(d, ui::FindControl(d, IDE_INIT_AGREEMENT), FALSE), combo);
    EXPECT_EQ(GetNextDlgTabItem(d, combo, FALSE), ui::FindControl(d, IDB_INIT_ACCEPT));
    ASSERT_TRUE(ui::SelectComboItem(combo, 0));
    EXPECT_TRUE(ui::WaitForText(d, InitText(0, itxt::kCaption)));
    EXPECT_TRUE(Contains(Text(d, IDE_INIT_AGREEMENT), L"LIZENZVERTRAG F\u00DCR ENDBENUTZER"));
    ui::Screenshot(d, L"init_agreement_de");
    ASSERT_TRUE(ui::SelectComboItem(combo, 2));
    EXPECT_TRUE(ui::WaitUntil([&] { return Contains(Text(d, IDE_INIT_AGREEMENT), L"CONTRAT DE LICENCE"); }));
    EXPECT_TRUE(Contains(Text(d, IDE_INIT_AGREEMENT), L"L'\u00E9diteur"));  // the French text is UTF-8
    ASSERT_TRUE(ui::ClickById(d, IDB_INIT_DECLINE));
    EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
    for (const wchar_t* f : {L"mvt.ini", L"PAD", L"mvt.phr", L"archive.log", L"started.txt"})
        EXPECT_FALSE(platform::FileExists(In(f))) << Narrow(f);

    const std::wstring longArg(300, L'x');
    d = StartAndAccept({L"/V", L"a b.txt", longArg});
    ASSERT_TRUE(d);
    // A passphrase the main program could not take is refused here too.
    HWND p = WaitPassphraseEntry();
    ASSERT_TRUE(p);
    ui::Screenshot(p, L"init_first_passphrase");
    ASSERT_TRUE(ui::SetText(ui::FindControl(p, IDE_PHRASE_NEW), L"\u0416\u0416\u0416\u0416\u0416\u0416\u0416"));
    ASSERT_TRUE(ui::SetText(ui::FindControl(p, IDE_PHRASE_CONFIRM), L"\u0416\u0416\u0416\u0416\u0416\u0416\u0416"));
    ASSERT_TRUE(ui::ClickById(p, IDOK));
    EXPECT_TRUE(ui::WaitForText(ui::FindControl(p, IDT_PHRASE_NOTE), InitText(language, itxt::kPassphraseInvalid)));
    EnterPassphrase(kPassphrase, kPassphrase);
    ui::WaitUntil([&] { return IsWindowVisible(ui::FindControl(d, IDP_INIT_PROGRESS)) != FALSE; });
    ui::Screenshot(d, L"init_progress");
    // "Please wait..." is drawn into no other control: those it lies over are hidden.
    EXPECT_EQ(ui::OverlappingControls(d), std::vector<std::string>{});
    // Esc and the close box do nothing while the run works.
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(d, WM_CLOSE, 0, 0);
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));

    const auto started = WaitStarted();
    ASSERT_TRUE(started);
    EXPECT_EQ(*started, L"/V \"a b.txt\" " + longArg);

    const auto k = ChecksFor(In(L"PAD"), kPassphrase);
    ASSERT_TRUE(k);
    EXPECT_EQ(PadFingerprintText(k->pad.data()), kDefaultPadFingerprint);
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(In(L"mvt.phr"));
    ASSERT_EQ(phr.LoadPhraseFile(k->pad.data()), 0);
    EXPECT_EQ(phr.FindSlot(k->phrase.data()), C_MVT_PHRFILE::PHR_SLOT_B());
    EXPECT_EQ(phr.CountUsedSlots(), 1);
    EXPECT_TRUE(platform::FileExists(In(L"mvt.ini")));
    EXPECT_EQ(platform::FileNamesStartingWith(folder_, L"PAD.").size(), 0u);  // no temporary left
}

// The first-passphrase fields are the main program's passphrase fields: a
// paste empties the clipboard, and nothing typed can be copied or cut out.
TEST_F(InitWin, FirstPassphraseFieldsLetNothingOutAndEmptyTheClipboardAfterAPaste) {
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    HWND p = WaitPassphraseEntry();
    ASSERT_TRUE(p);
    for (int id : {IDE_PHRASE_NEW, IDE_PHRASE_CONFIRM}) {
        SCOPED_TRACE(id);
        HWND field = ui::FindControl(p, id);
        ASSERT_TRUE(ui::SetClipboardText(L"marker"));
        ASSERT_TRUE(ui::SetText(field, L"typed secret"));
        ui::SendBounded(field, EM_SETSEL, 0, -1);
        for (UINT msg : {WM_COPY, WM_CUT}) ui::SendBounded(field, msg);
        EXPECT_EQ(ui::ClipboardText(), L"marker");
        EXPECT_EQ(ui::GetText(field), L"typed secret");
        ASSERT_TRUE(ui::SetText(field, L""));
        ASSERT_TRUE(ui::SetClipboardText(L"pasted phrase"));
        ui::SendBounded(field, WM_CHAR, 0x16);  // Ctrl+V
        EXPECT_TRUE(ui::WaitForText(field, L"pasted phrase"));
        EXPECT_TRUE(ui::WaitUntil([] { return !ui::ClipboardText(); }));
    }
    ASSERT_TRUE(ui::ClickById(p, IDCANCEL));
    ASSERT_TRUE(WaitIdle(d));
    ASSERT_TRUE(ui::ClickById(d, IDB_INIT_DECLINE));
    EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
}

// With the PAD and mvt.phr present nothing is asked: the PAD goes into the
// archive under its digest, and mvt.phr keeps its channels.
TEST_F(InitWin, ExistingDataFilesAreArchivedAndKept) {
    Initialise();
    const Bytes phrBefore = testutil::ReadBytes(In(L"mvt.phr"));
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
    EXPECT_TRUE(WaitStarted());
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);

    std::vector<std::wstring> digests;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(In(L"archive\\*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        if (fd.cFileName[0] != L'.') digests.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    ASSERT_EQ(digests.size(), 1u);
    EXPECT_EQ(digests[0].size(), 64u);
    EXPECT_TRUE(testutil::SameFiles(In(L"PAD"), In(L"archive\\" + digests[0] + L"\\PAD")));

    const Bytes log = testutil::ReadBytes(In(L"archive.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_FALSE(log[0] == 0xFF && log[1] == 0xFE);  // no byte-order mark
    const std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / 2);
    // The backup's lines in the order of its steps.
    const std::wstring pad = init::Quoted(In(L"PAD")), copy = init::Quoted(In(L"archive\\" + digests[0] + L"\\PAD"));
    std::size_t at = 0;
    for (const std::wstring& line :
         {L"; MVTINIT; Checksum created; " + pad + L" >> " + digests[0] + L"\r\n",
          L"; MVTINIT; Folder created; " + init::Quoted(In(L"archive")) + L"\r\n",
          L"; MVTINIT; Folder created; " + init::Quoted(In(L"archive\\" + digests[0])) + L"\r\n",
          L"; MVTINIT; File backuped; " + pad + L" >> " + copy + L"\r\n",
          L"; MVTINIT; Checksum created; " + copy + L" >> " + digests[0] + L"\r\n",
          L"; MVTINIT; File comparison successful; " + pad + L" = " + copy + L"\r\n"}) {
        const std::size_t found = text.find(line, at);
        EXPECT_NE(found, std::wstring::npos) << Narrow(line) << "\n" << Narrow(text);
        if (found != std::wstring::npos) at = found + line.size();
    }
}

// An archived PAD that no longer hashes to its folder's name, or that
// cannot be read, stops Accept with its message, and the dialog stays;
// once it is put right, Accept goes through.
TEST_F(InitWin, ArchiveRefusalsKeepTheDialogAndAcceptWorksAgain) {
    Initialise();
    const std::wstring bad = In(L"archive\\" + std::wstring(64, L'a'));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(bad, err));
    testutil::WriteBytes(bad + L"\\PAD", testutil::AsBytes("changed"));
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kInconsistentArchive)));
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kOnlyIfSure)));
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_TRUE(init_.Running());

    ASSERT_TRUE(platform::RemoveTree(bad));

    // An archived PAD that cannot be read: the hashing fails, and once it
    // can be read again the next Accept hashes it (nothing stayed locked).
    const Bytes content = testutil::AsBytes("archived elsewhere");
    const std::string digest = sha256::ToHex(sha256::Of(content.data(), content.size()));
    const std::wstring good = In(L"archive\\" + std::wstring(digest.begin(), digest.end()));
    ASSERT_TRUE(platform::CreateDirectories(good, err));
    testutil::WriteBytes(good + L"\\PAD", content);
    platform::UniqueHandle lock(CreateFileW((good + L"\\PAD").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    box = AcceptForBox(d);
    ASSERT_TRUE(box);
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kNoChecksum)));
    EXPECT_TRUE(Contains(box->text, good + L"\\PAD"));
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    lock.reset();
    ASSERT_TRUE(Accept(d));
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
}

// Broken inputs that the dialog reports and survives: a PAD of the wrong
// size, and a mvt.phr that was read and is faulty (a damaged record, or a
// file longer than any record, which is never read whole). Cancel keeps
// it; OK asks for a new first passphrase, and the run sets the faulty file
// aside in the archive, byte for byte, before the new one takes its name.
// Nothing offers to delete it.
TEST_F(InitWin, WrongPadAndDamagedPhraseFileAreReported) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    testutil::WriteBytes(In(L"PAD"), testutil::PatternBytes(1000, 3));
    testutil::WriteBytes(In(L"mvt.phr"), testutil::PatternBytes(84, 4));
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(Contains(box->text, In(L"PAD")));
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kCantLoad)));
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_EQ(testutil::ReadBytes(In(L"PAD")), testutil::PatternBytes(1000, 3));
    init_.Kill();

    const struct {
        const char* name;
        Bytes phr;
    } cases[] = {
        {"damaged record", testutil::PatternBytes(84, 4)},
        {"longer than a record", testutil::PatternBytes(1u << 20, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir(L"mvt_init_damaged_");
        Use(dir.path);
        Initialise();
        testutil::WriteBytes(In(L"mvt.phr"), c.phr);
        d = StartAndAccept();
        ASSERT_TRUE(d);
        box = WaitBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(Contains(box->text, In(L"mvt.phr") + L"\r\r" + InitText(1, itxt::kCantLoad))) << Narrow(box->text);
        EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kPhraseFileSetAside))) << Narrow(box->text);
        EXPECT_FALSE(Contains(box->text, InitText(1, itxt::kPhraseFileDeleted))) << Narrow(box->text);
        Answer(*box, IDCANCEL);
        ASSERT_TRUE(WaitIdle(d));
        EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), c.phr);

        box = AcceptForBox(d);
        ASSERT_TRUE(box);
        Answer(*box, IDOK);
        EnterPassphrase(L"another secret", L"another secret");
        EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
        ASSERT_NO_FATAL_FAILURE(ExpectPhraseFileSetAsideAndMadeAgain(c.phr, L"another secret"));
        init_.Kill();
    }
}

// A whole installation whose mvt.phr another program holds open for
// reading and writing, sharing even its deletion (a sync tool, a backup
// program): init cannot read it, says so with the system error, and
// offers nothing that would remove it. Once the other program lets go,
// Accept goes through and every channel is still there. A PAD held so
// that it cannot be read is said with the system error as well.
TEST_F(InitWin, AMvtPhrHeldByAnotherProgramIsNeverTakenForAFaultyOne) {
    Initialise();
    const auto own = ChecksFor(In(L"PAD"), kPassphrase);
    ASSERT_TRUE(own);
    StoreChannelC(In(L"mvt.phr"), own->pad);
    const Bytes phrBefore = testutil::ReadBytes(In(L"mvt.phr"));
    platform::UniqueHandle held(CreateFileW(In(L"mvt.phr").c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, In(L"mvt.phr") + L"\r\r" + InitText(1, itxt::kCantLoad) + L"\r\r\r" +
                             InitText(1, itxt::kSystemError) + L"Permission denied");
    for (const ui::Control& b : box->buttons) EXPECT_NE(b.id, IDCANCEL);  // nothing to choose
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_TRUE(init_.Running());
    held.reset();
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
    EXPECT_EQ(platform::FileNamesStartingWith(In(L"archive"), L"mvt.phr.").size(), 0u);

    ASSERT_TRUE(Accept(d));
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
    EXPECT_TRUE(WaitStarted());
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);

    // The PAD held open by another program that shares nothing: its
    // checksum, the first read of it, cannot be made, and that is said with
    // the PAD's name; nothing is changed. (A reader that shares reading
    // stops no read of it.)
    const Bytes padBefore = testutil::ReadBytes(In(L"PAD"));
    held.reset(CreateFileW(In(L"PAD").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    d = StartAndAccept();
    ASSERT_TRUE(d);
    box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, InitText(1, itxt::kNoChecksum) + L"\r\n\r\n" + In(L"PAD"));
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    held.reset();
    EXPECT_EQ(testutil::ReadBytes(In(L"PAD")), padBefore);
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
}

// The PAD swapped for another file of its size: the user's mvt.phr is
// whole and is never deleted. init says what the main program says and
// what OK does; Cancel changes nothing, OK sets the file aside in the
// archive, byte for byte, before a new one is made for the PAD as it is.
// A PAD of zeros gives the new passphrase no check value, so no channel
// could hold it: the run says so before it changes anything, and mvt is
// not started.
TEST_F(InitWin, ASwappedPadKeepsTheUsersPhraseFile) {
    const struct {
        const char* name;
        Bytes pad;
        bool keys;  // zeros give no key that a channel could be stored under
    } cases[] = {
        {"random bytes", testutil::PatternBytes(3293184, 21), true},
        {"zeros", Bytes(3293184, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir(L"mvt_init_swap_");
        Use(dir.path);
        Initialise();
        const auto own = ChecksFor(In(L"PAD"), kPassphrase);
        ASSERT_TRUE(own);
        StoreChannelC(In(L"mvt.phr"), own->pad);
        const Bytes phrBefore = testutil::ReadBytes(In(L"mvt.phr"));
        const Bytes iniBefore = testutil::ReadBytes(In(L"mvt.ini"));
        testutil::WriteBytes(In(L"PAD"), c.pad);

        HWND d = StartAndAccept();
        ASSERT_TRUE(d);
        auto box = WaitBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(Contains(box->text, In(L"mvt.phr"))) << Narrow(box->text);
        EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kPadNotThePhraseFiles))) << Narrow(box->text);
        EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kPhraseFileSetAside))) << Narrow(box->text);
        EXPECT_FALSE(Contains(box->text, InitText(1, itxt::kPhraseFileDeleted))) << Narrow(box->text);
        Answer(*box, IDCANCEL);
        ASSERT_TRUE(WaitIdle(d));
        EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
        EXPECT_EQ(platform::FileNamesStartingWith(In(L"archive"), L"mvt.phr.").size(), 0u);
        // German from here: a run that went on would write mvt.ini.
        ASSERT_TRUE(ui::SelectComboItem(ui::FindControl(d, IDC_INIT_LANGUAGE), 0));
        ASSERT_TRUE(ui::WaitForText(d, InitText(0, itxt::kCaption)));

        box = AcceptForBox(d);
        ASSERT_TRUE(box);
        Answer(*box, IDOK);
        EnterPassphrase(L"another secret", L"another secret");
        if (!c.keys) {
            box = WaitBox();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text, InitText(0, itxt::kNotSuccessful) + L"\r\r\r" + In(L"PAD") + L"\r\r" +
                                     InitText(0, itxt::kPadGivesNoKey));
            Answer(*box, IDOK);
            EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(2));
            EXPECT_FALSE(platform::FileExists(In(L"started.txt")));
            EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
            EXPECT_EQ(testutil::ReadBytes(In(L"mvt.ini")), iniBefore);
            EXPECT_EQ(platform::FileNamesStartingWith(In(L"archive"), L"mvt.phr.").size(), 0u);
            EXPECT_EQ(testutil::ReadBytes(In(L"PAD")), c.pad);
            init_.Kill();
            continue;
        }
        EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
        ASSERT_TRUE(WaitStarted());

        EXPECT_EQ(testutil::ReadBytes(In(L"PAD")), c.pad);
        EXPECT_NE(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
        ASSERT_NO_FATAL_FAILURE(ExpectPhraseFileSetAsideAndMadeAgain(phrBefore, L"another secret"));
        init_.Kill();
    }
}

// The PAD missing beside the mvt.phr of the user's own PAD, and the copy of
// that mvt.phr into the archive fails (a file holds the archive's name):
// the run ends before the default PAD is written, so the next start still
// sees the PAD missing, and mvt.phr stays as it was.
TEST_F(InitWin, AFailedArchiveCopyOfMvtPhrComesBeforeTheDefaultPad) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    std::array<std::uint8_t, 8> ownPad{};
    ownPad.fill(0x5A);  // not the default PAD's
    {
        C_MVT_PHRFILE phr;
        phr.SetPhraseFileName(In(L"mvt.phr"));
        ASSERT_EQ(phr.CreatePhraseFile(ownPad.data(), C_MVT_PHRFILE::PHR_SLOT_B()), 0);
    }
    const Bytes phrBefore = testutil::ReadBytes(In(L"mvt.phr"));
    WriteText(In(L"archive"), "a file, not the archive");
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    EnterPassphrase(kPassphrase, kPassphrase);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kNotSuccessful))) << Narrow(box->text);
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kNoBackup))) << Narrow(box->text);
    EXPECT_TRUE(Contains(box->text, In(L"mvt.phr"))) << Narrow(box->text);
    Answer(*box, IDOK);
    EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
    EXPECT_FALSE(platform::FileExists(In(L"PAD")));
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
    EXPECT_FALSE(platform::FileExists(In(L"started.txt")));
    const Bytes log = testutil::ReadBytes(In(L"archive.log"));
    const std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / 2);
    EXPECT_TRUE(Contains(text, L"; MVTINIT; Can't backup file (")) << Narrow(text);
}

// The default PAD deleted: init makes the same PAD again, and the mvt.phr
// that belongs to it stays as it is, every channel with it; no first
// passphrase is asked.
TEST_F(InitWin, AMissingDefaultPadIsMadeAgainAndMvtPhrKeepsEveryChannel) {
    Initialise();
    const auto k = ChecksFor(In(L"PAD"), kPassphrase);
    ASSERT_TRUE(k);
    StoreChannelC(In(L"mvt.phr"), k->pad);
    const Bytes phrBefore = testutil::ReadBytes(In(L"mvt.phr"));
    const Bytes pad = testutil::ReadBytes(In(L"PAD"));
    ASSERT_TRUE(DeleteFileW(In(L"PAD").c_str()));
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
    EXPECT_TRUE(WaitStarted());
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);
    EXPECT_EQ(testutil::ReadBytes(In(L"PAD")), pad);
    EXPECT_EQ(platform::FileNamesStartingWith(In(L"archive"), L"mvt.phr.").size(), 0u);
}

// The user's own PAD missing while a copy lies in the archive: init says
// where before it makes the default PAD, and Cancel changes nothing. Once
// the user goes on, the old mvt.phr is kept whole in the archive, where it
// still opens with the archived PAD, before a new one takes its place.
TEST_F(InitWin, AMissingOwnPadIsNamedInTheArchiveAndItsMvtPhrIsKept) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    const Bytes own = testutil::PatternBytes(3293184, 9);
    const std::string digest = sha256::ToHex(sha256::Of(own.data(), own.size()));
    const std::wstring copyFolder = In(L"archive\\" + std::wstring(digest.begin(), digest.end()));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(copyFolder, err));
    testutil::WriteBytes(copyFolder + L"\\PAD", own);
    const auto k = ChecksFor(copyFolder + L"\\PAD", kPassphrase);
    ASSERT_TRUE(k);
    {
        C_MVT_PHRFILE phr;
        phr.SetPhraseFileName(In(L"mvt.phr"));
        std::copy(k->phrase.begin(), k->phrase.end(), phr.GetPhraseCheckBuffer());
        ASSERT_EQ(phr.CreatePhraseFile(k->pad.data(), C_MVT_PHRFILE::PHR_SLOT_B()), 0);
    }
    StoreChannelC(In(L"mvt.phr"), k->pad);
    const Bytes phrBefore = testutil::ReadBytes(In(L"mvt.phr"));

    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(Contains(box->text, InitText(1, itxt::kOwnPadInArchive))) << Narrow(box->text);
    EXPECT_TRUE(Contains(box->text, copyFolder + L"\\PAD")) << Narrow(box->text);
    Answer(*box, IDCANCEL);
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_FALSE(platform::FileExists(In(L"PAD")));
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phrBefore);

    box = AcceptForBox(d);
    ASSERT_TRUE(box);
    Answer(*box, IDOK);
    EnterPassphrase(L"another secret", L"another secret");
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));

    const auto kept = platform::FileNamesStartingWith(In(L"archive"), L"mvt.phr.");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testutil::ReadBytes(In(L"archive\\" + kept[0])), phrBefore);
    C_MVT_PHRFILE old;
    old.SetPhraseFileName(In(L"archive\\" + kept[0]));
    ASSERT_EQ(old.LoadPhraseFile(k->pad.data()), 0);
    EXPECT_EQ(old.GetSlotState(C_MVT_PHRFILE::PHR_SLOT_C()), C_MVT_PHRFILE::PHR_SLOT_USED());
    const auto fresh = ChecksFor(In(L"PAD"), L"another secret");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(PadFingerprintText(fresh->pad.data()), kDefaultPadFingerprint);
    C_MVT_PHRFILE phr;
    phr.SetPhraseFileName(In(L"mvt.phr"));
    ASSERT_EQ(phr.LoadPhraseFile(fresh->pad.data()), 0);
    EXPECT_EQ(phr.FindSlot(fresh->phrase.data()), C_MVT_PHRFILE::PHR_SLOT_B());
    const Bytes log = testutil::ReadBytes(In(L"archive.log"));
    const std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / 2);
    EXPECT_TRUE(Contains(text, L"; MVTINIT; File backuped; " + init::Quoted(In(L"mvt.phr")))) << Narrow(text);
}

// A mvt.exe that Windows cannot start once the run is through (here it was
// swapped for another file after the checks): init says so, with the
// program and its arguments, as the starter does, rather than ending
// without a word; the shell adds no box of its own.
TEST_F(InitWin, AMainProgramThatCannotBeStartedIsReported) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    Start({L"/V", L"x.doc"});
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    WriteText(In(L"mvt.exe"), "not a program");
    ASSERT_TRUE(Accept(d));
    EnterPassphrase(kPassphrase, kPassphrase);
    const auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Morvantide");
    EXPECT_EQ(box->text, InitText(1, itxt::kStartFailed) + L"\r\r" + In(L"mvt.exe") + L" /V x.doc");
    EXPECT_EQ(ui::FindDialogs(init_.Id()).size(), 1u);
    ASSERT_FALSE(box->buttons.empty());
    ASSERT_TRUE(ui::Click(box->buttons[0].hwnd));
    EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(1));
    EXPECT_TRUE(platform::FileExists(In(L"mvt.phr")));
}

// A main program that is missing or of another version: the dialog turns
// into a failure notice whose OK ends init without anything written.
TEST_F(InitWin, MissingOrOldMainProgramIsAFailureNotice) {
    const struct {
        const char* name;
        const wchar_t* mvt;
        int text;
        const wchar_t* detail;
    } cases[] = {
        {"missing", nullptr, itxt::kFileNotFound, L"mvt.exe"},
        {"old", L"" MVT_MVT_OLD, itxt::kVersionConflict, L" = v2.4.32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir(L"mvt_init_prep_");
        Use(dir.path, c.mvt);
        WriteText(In(L"mvt.ini"), "Language=1\r\n");
        Start();
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(ui::GetText(d), InitText(1, itxt::kCaptionFailed));
        EXPECT_EQ(Text(d, IDT_INIT_READ), InitText(1, itxt::kNotSuccessful));
        const std::wstring report = Text(d, IDE_INIT_AGREEMENT);
        EXPECT_TRUE(Contains(report, InitText(1, c.text))) << Narrow(report);
        EXPECT_TRUE(Contains(report, c.detail)) << Narrow(report);
        EXPECT_FALSE(IsWindowVisible(ui::FindControl(d, IDB_INIT_ACCEPT)));
        EXPECT_EQ(Text(d, IDB_INIT_DECLINE), L"OK");
        // The report reads from its top with nothing selected, and Enter
        // takes OK, the one thing the notice offers.
        ExpectNothingSelectedAtTheTop(ui::FindControl(d, IDE_INIT_AGREEMENT));
        ui::Screenshot(d, L"init_failure_notice");
        ASSERT_TRUE(ui::PressKey(d, VK_RETURN));
        EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
        EXPECT_FALSE(platform::FileExists(In(L"PAD")));
    }
}

// By keyboard: the focus starts on Accept, Tab goes round Decline, the
// agreement and the language to Accept again, and the agreement takes the
// focus at its top with nothing of it selected.
TEST_F(InitWin, TabGoesRoundAndReachesTheAgreementAtItsTop) {
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(d) == ui::FindControl(d, IDB_INIT_ACCEPT); }));
    std::vector<int> stops;
    for (int i = 0; i < 4; ++i) {
        const HWND from = ui::PressKey(d, VK_TAB);
        ASSERT_TRUE(from);
        ASSERT_TRUE(ui::WaitUntil([&] { return ui::KeyboardFocus(d) && ui::KeyboardFocus(d) != from; }));
        stops.push_back(GetDlgCtrlID(ui::KeyboardFocus(d)));
        if (stops.back() == IDE_INIT_AGREEMENT) ExpectNothingSelectedAtTheTop(ui::KeyboardFocus(d));
    }
    EXPECT_EQ(stops, (std::vector<int>{IDB_INIT_DECLINE, IDE_INIT_AGREEMENT, IDC_INIT_LANGUAGE, IDB_INIT_ACCEPT}));
}

// Accept while the main program runs ends init silently; a second init
// brings the first one's dialog forward and ends at once.
TEST_F(InitWin, RunningMainProgramAndSecondInstance) {
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    ui::ChildProcess second;
    ASSERT_EQ(second.Start(In(L"init.exe"), {}, folder_), 0u);
    EXPECT_EQ(second.WaitExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ui::FindDialogs(second.Id()).size(), 0u);
    EXPECT_TRUE(init_.Running());

    platform::UniqueHandle mvtMutex(CreateMutexW(nullptr, FALSE, instance::kMainMutexName));
    ASSERT_TRUE(mvtMutex);
    ASSERT_TRUE(Accept(d));
    EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
    for (const wchar_t* f : {L"mvt.ini", L"PAD", L"mvt.phr", L"started.txt"})
        EXPECT_FALSE(platform::FileExists(In(f))) << Narrow(f);
}

// A mvt.ini that is there but cannot be read is never replaced by
// defaults; the message gives the system error.
TEST_F(InitWin, UnreadableSettingsFileIsReportedAndKept) {
    WriteText(In(L"mvt.ini"), "Language=1\r\nPhraseMinLen=9\r\n");
    const Bytes before = testutil::ReadBytes(In(L"mvt.ini"));
    platform::UniqueHandle lock(
        CreateFileW(In(L"mvt.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, In(L"mvt.ini") + L"\r\r" + InitText(1, itxt::kCantLoad) + L"\r\r\r" +
                             InitText(1, itxt::kSystemError) + L"Permission denied");
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    ASSERT_TRUE(ui::ClickById(d, IDB_INIT_DECLINE));
    EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
    lock.reset();
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.ini")), before);
}

// A full disk in the run, with the language changed in the dialog so that
// the run writes mvt.ini first: with room for mvt.ini but not for the PAD,
// mvt.ini is whole with the new language and no partial PAD (nor its
// temporary) is left; with no room at all, mvt.ini fails, stays as it was
// byte for byte, and the message names it. Either way mvt is not started.
TEST_F(InitWin, DiskFullInTheRunLeavesEveryFileWholeOrAsItWas) {
    ULARGE_INTEGER total{};
    if (GetDriveTypeW(L"U:\\") != DRIVE_FIXED || !std::getenv("MVT_DRIVE_U") ||
        !GetDiskFreeSpaceExW(L"U:\\", nullptr, &total, nullptr) || total.QuadPart > (64u << 20))
        GTEST_SKIP() << "no small drive U:";
    const struct {
        const char* name;
        std::uint64_t keep;  // room left for the run
        const wchar_t* failed;
    } kCases[] = {
        {"room for mvt.ini only", 1u << 20, L"PAD"},
        {"no room at all", 0, L"mvt.ini"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = L"U:\\initfull";
        Use(folder);
        WriteText(In(L"mvt.ini"), "Language=1\r\n");
        const Bytes ini = testutil::ReadBytes(In(L"mvt.ini"));
        ULARGE_INTEGER free{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(L"U:\\", &free, nullptr, nullptr));
        ASSERT_GT(free.QuadPart, c.keep);
        {
            platform::File filler;
            std::uint32_t err = 0;
            ASSERT_TRUE(filler.Open(In(L"filler.bin"), platform::Access::Write, platform::Disposition::CreateAlways,
                                    platform::kShareNone, platform::kFlagNone, err));
            // Written, not only allocated: a sparse file would take no room.
            // Without a room to keep, written until the disk refuses.
            const std::vector<std::uint8_t> block(65536, 0xEE);
            for (std::uint64_t left = c.keep ? free.QuadPart - c.keep : ~0ull; left > 0;) {
                const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
                std::size_t written = 0;
                const bool ok = filler.Write(block.data(), n, written, err);
                if (!c.keep && (!ok || written == 0)) break;
                ASSERT_TRUE(ok) << err;
                left -= written;
            }
        }
        Start();
        HWND d = WaitDialog();
        ASSERT_TRUE(d);
        ASSERT_TRUE(ui::SelectComboItem(ui::FindControl(d, IDC_INIT_LANGUAGE), 0));  // German
        ASSERT_TRUE(ui::WaitForText(d, InitText(0, itxt::kCaption)));
        ASSERT_TRUE(Accept(d));
        EnterPassphrase(kPassphrase, kPassphrase);
        auto box = WaitBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(Contains(box->text, InitText(0, itxt::kNotSuccessful))) << Narrow(box->text);
        EXPECT_TRUE(Contains(box->text, In(c.failed) + L"\r\r" + InitText(0, itxt::kCantSave))) << Narrow(box->text);
        Answer(*box, IDOK);
        EXPECT_EQ(init_.WaitExit(), std::optional<DWORD>(2));
        if (c.keep) {
            InitState s;
            s.Bind(init::BuildInitPaths(In(L"init.exe"), L"C:\\NoAppData", L"C:\\NoProgramFiles", L""));
            ASSERT_TRUE(C_MVT_INIFILE::WasRead(s.ReadSettings()));
            EXPECT_EQ(s.settings.I_LANGUAGE(), 0);
        } else {
            EXPECT_EQ(testutil::ReadBytes(In(L"mvt.ini")), ini);
        }
        EXPECT_EQ(platform::FileNamesStartingWith(folder, L"mvt.ini.").size(), 0u);
        EXPECT_EQ(platform::FileNamesStartingWith(folder, L"PAD").size(), 0u);
        EXPECT_FALSE(platform::FileExists(In(L"started.txt")));
        EXPECT_FALSE(platform::FileExists(In(L"mvt.phr")));
        init_.Kill();
        EXPECT_TRUE(platform::RemoveTree(folder));
    }
}

// The first-passphrase entry speaks the language chosen in the dialog, its
// OK and Cancel buttons too.
TEST_F(InitWin, FirstPassphraseEntrySpeaksEveryLanguage) {
    const struct {
        int language;
        const wchar_t* ok;
        const wchar_t* cancel;
    } kCases[] = {
        {0, L"OK", L"Abbrechen"},      {1, L"OK", L"Cancel"},           {2, L"OK", L"M\u00E9gse"},
        {3, L"Tamam", L"\u0130ptal"}, {4, L"OK", L"Annuler"}, {5, L"\uD655\uC778", L"\uCDE8\uC18C"},
    };
    Start();
    HWND d = WaitDialog();
    ASSERT_TRUE(d);
    HWND combo = ui::FindControl(d, IDC_INIT_LANGUAGE);
    const auto order = C_LANGUAGE::ComboOrder();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.language);
        const auto at = std::find(order.begin(), order.end(), c.language);
        ASSERT_NE(at, order.end());
        ASSERT_TRUE(WaitIdle(d));
        ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowEnabled(combo) != FALSE; }));
        ASSERT_TRUE(ui::SelectComboItem(combo, static_cast<int>(at - order.begin())));
        ASSERT_TRUE(Accept(d));
        HWND p = WaitPassphraseEntry();
        ASSERT_TRUE(p);
        EXPECT_EQ(Text(p, IDOK), c.ok);
        EXPECT_EQ(Text(p, IDCANCEL), c.cancel);
        ASSERT_TRUE(ui::ClickById(p, IDCANCEL));
        ASSERT_TRUE(ui::WaitForWindowGone(p));
    }
}

// Installed under Program Files: the data folder is made under the user's
// application data; files from the virtual store move in (an older file
// there is kept under a stamped name) and their settings win; a subfolder
// of the virtual store stays and is noted; data files beside the program
// are copied in, never over a data file that is there.
TEST_F(InitWin, InstalledModeMovesTheVirtualStoreAndCopiesDataFiles) {
    const std::wstring name = L"MvtInitTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring program = ShellFolder(CSIDL_PROGRAM_FILES) + L"\\" + name;
    const std::wstring data = ShellFolder(CSIDL_APPDATA) + L"\\" + name;
    const std::wstring store = ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\VirtualStore\\" +
                               NameOf(ShellFolder(CSIDL_PROGRAM_FILES)) + L"\\" + name;
    struct Cleanup {
        std::vector<std::wstring> folders;
        ~Cleanup() {
            for (const auto& f : folders) platform::RemoveTree(f);
        }
    } cleanup{{program, data, store}};
    Use(program);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(store + L"\\sub", err));
    ASSERT_TRUE(platform::CreateDirectories(data, err));
    WriteText(store + L"\\mvt.ini", "Language=0\r\nPhraseMinLen=9\r\n");
    WriteText(store + L"\\sub\\note.txt", "stays");
    WriteText(data + L"\\mvt.ini", "Language=1\r\n");
    WriteText(In(L"mvt.bmp"), "picture");
    WriteText(In(L"mvt.ini"), "Language=1\r\nPhraseMinLen=20\r\n");
    WriteText(In(L"extra.txt"), "not a data file");
    const Bytes movedIni = testutil::ReadBytes(store + L"\\mvt.ini");

    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    // The moved-in settings are in force: German, and their least length.
    HWND p = WaitPassphraseEntry();
    ASSERT_TRUE(p);
    EXPECT_EQ(Text(p, IDT_PHRASE_NEW), InitText(0, itxt::kNewPassphrase));
    ui::Screenshot(p, L"init_first_passphrase_de");
    ASSERT_TRUE(ui::SetText(ui::FindControl(p, IDE_PHRASE_NEW), L"12345678"));
    ASSERT_TRUE(ui::SetText(ui::FindControl(p, IDE_PHRASE_CONFIRM), L"12345678"));
    ASSERT_TRUE(ui::ClickById(p, IDOK));
    EXPECT_TRUE(ui::WaitForText(ui::FindControl(p, IDT_PHRASE_NOTE), L"Die Passphrase muss mindestens 9 Zeichen lang sein!"));
    EnterPassphrase(L"123456789", L"123456789");
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));

    // Used as it is: neither rewritten nor overwritten by the one beside the program.
    EXPECT_EQ(testutil::ReadBytes(data + L"\\mvt.ini"), movedIni);
    EXPECT_EQ(platform::FileNamesStartingWith(data, L"mvt.ini.").size(), 1u);  // the older one, stamped
    EXPECT_EQ(testutil::ReadBytes(data + L"\\mvt.bmp"), testutil::AsBytes("picture"));  // copied in
    EXPECT_TRUE(platform::FileExists(In(L"mvt.bmp")));
    EXPECT_FALSE(platform::FileExists(data + L"\\extra.txt"));
    EXPECT_FALSE(platform::FileExists(store + L"\\mvt.ini"));
    EXPECT_TRUE(platform::FileExists(store + L"\\sub\\note.txt"));
    EXPECT_TRUE(platform::FileExists(data + L"\\PAD"));
    EXPECT_TRUE(platform::FileExists(data + L"\\mvt.phr"));
    EXPECT_FALSE(platform::FileExists(In(L"PAD")));
    const Bytes log = testutil::ReadBytes(data + L"\\archive.log");
    const std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / 2);
    EXPECT_TRUE(Contains(text, store + L"\\sub")) << Narrow(text);
}

// A control of the agreement that looks ready takes the click: at the
// very moment Accept or Decline comes on (at the start, and after the
// first-passphrase entry was cancelled), the dialog and its guard let a
// click through. This test program runs as init.exe beside the stand-in
// mvt.exe, so that its preparation passes, and runs the dialog inside.
TEST_F(InitWin, AControlThatLooksReadyTakesTheClick) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    ASSERT_TRUE(CopyFileW(RunningProgramPath().c_str(), In(L"init.exe").c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(SetEnvironmentVariableW(L"MVT_INIT_READY_INSIDE", L"1"));
    ui::ChildProcess inside;
    const DWORD started = inside.Start(In(L"init.exe"), {L"--gtest_filter=InitReadyInside.*"}, folder_);
    SetEnvironmentVariableW(L"MVT_INIT_READY_INSIDE", nullptr);
    ASSERT_EQ(started, 0u);
    EXPECT_EQ(inside.WaitExit(kRunTimeout), std::optional<DWORD>(0));
    EXPECT_TRUE(platform::FileExists(In(L"ready.txt")));
}

namespace ready {

HWND gDialog = nullptr;
int gPhase = 0;  // 0 start, 1 Accept clicked, 2 entry cancelled, 3 Decline clicked
int gNotReady = 0;
bool gTimedOut = false;

// Every enabling of Accept or Decline, the moment it happens.
LRESULT CALLBACK Watch(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_ENABLE && m->wParam) {
        HWND dialog = GetParent(m->hwnd);
        const int id = GetDlgCtrlID(m->hwnd);
        if (dialog && GetDlgItem(dialog, IDE_INIT_AGREEMENT) && (id == IDB_INIT_ACCEPT || id == IDB_INIT_DECLINE)) {
            gDialog = dialog;
            const auto* d = reinterpret_cast<SuiteDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
            if (!IsWindowEnabled(dialog) || (d && d->Guard().Busy())) ++gNotReady;
            if (gPhase == 0 && id == IDB_INIT_ACCEPT) {
                gPhase = 1;
                PostMessageW(m->hwnd, BM_CLICK, 0, 0);
            } else if (gPhase == 2 && id == IDB_INIT_DECLINE) {
                gPhase = 3;
                PostMessageW(m->hwnd, BM_CLICK, 0, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace ready

TEST(InitReadyInside, AcceptAndDeclineTakeTheClickTheMomentTheyComeOn) {
    if (GetEnvironmentVariableW(L"MVT_INIT_READY_INSIDE", nullptr, 0) == 0)
        GTEST_SKIP() << "runs inside InitWin.AControlThatLooksReadyTakesTheClick";
    InitState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    s.texts.FillMissingTexts();
    ASSERT_EQ(s.engine.AllocateKeyMemory(), 1);
    s.Bind(SystemInitPaths(RunningProgramPath()));
    ASSERT_TRUE(C_MVT_INIFILE::WasRead(s.ReadSettings()));
    s.texts.SetCurrentLanguage(1);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, ready::Watch, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    static std::uint64_t deadline;
    deadline = GetTickCount64() + 20000;
    // Cancels the first-passphrase entry that Accept brings; ends the
    // dialog when a click was lost.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (ready::gPhase == 1) {
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND w, LPARAM) {
                    if (GetDlgItem(w, IDE_PHRASE_NEW) && IsWindowVisible(w)) {
                        ready::gPhase = 2;
                        PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                    }
                    return TRUE;
                },
                0);
        }
        if (GetTickCount64() > deadline && ready::gDialog && !ready::gTimedOut) {
            ready::gTimedOut = true;
            EndDialog(ready::gDialog, kInitDone);
        }
    });
    const init::FileResult r = ShowInitDialog(s);
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(ready::gTimedOut) << "a click was lost in phase " << ready::gPhase;
    EXPECT_EQ(r.Ended().Is(), platform::Ending::Cancelled);
    EXPECT_EQ(ready::gPhase, 3);
    EXPECT_EQ(ready::gNotReady, 0);
    if (!HasFailure()) testutil::WriteBytes(FolderOf(RunningProgramPath()) + L"ready.txt", testutil::AsBytes("ok"));
}

// An end asked for (the program's drive removed) while a check's worker
// runs: no later check and no run starts, and init ends as declined.
TEST_F(InitWin, AnEndThatComesDuringTheChecksStartsNothingMore) {
    Initialise();
    const Bytes phr = testutil::ReadBytes(In(L"mvt.phr")), ini = testutil::ReadBytes(In(L"mvt.ini"));
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    // Accept greyed: its checks are under way. The dialog's thread takes the
    // message when it next pumps, for a check's worker.
    ASSERT_TRUE(ui::WaitUntil([&] { return !IsWindowEnabled(ui::FindControl(d, IDB_INIT_ACCEPT)); }));
    DEV_BROADCAST_VOLUME volume = ui::VolumeOf(folder_[0]);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(d, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume),
                                    SMTO_NORMAL, 10000, &answer));
    // Taken before the checks were through: the run's bar never showed.
    ASSERT_FALSE(IsWindowVisible(ui::FindControl(d, IDP_INIT_PROGRESS)));
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(2));
    EXPECT_FALSE(platform::FileExists(In(L"started.txt")));
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.phr")), phr);
    EXPECT_EQ(testutil::ReadBytes(In(L"mvt.ini")), ini);
}

// From Accept to the end of the run the dialog is held: Decline, Esc and
// the close box that reach it during the checks (here while the first
// passphrase is asked for) or during the run do nothing.
TEST_F(InitWin, TheChecksAndTheRunHoldOffDeclineAndTheCloseBox) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    HWND p = WaitPassphraseEntry();
    ASSERT_TRUE(p);
    const auto knock = [&] {
        PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDB_INIT_DECLINE, BN_CLICKED), 0);
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    knock();
    // The entry's OK is posted after them to the same thread: they come first.
    EnterPassphrase(kPassphrase, kPassphrase);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsWindowVisible(ui::FindControl(d, IDP_INIT_PROGRESS)) != FALSE; },
                              kRunTimeout));
    knock();
    EXPECT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
    EXPECT_TRUE(WaitStarted());
    EXPECT_TRUE(platform::FileExists(In(L"mvt.phr")));
}

// Each PAD and passphrase-file check reads the files as they are now and
// forgets what an earlier Accept loaded: a mvt.phr gone since counts as
// missing, one of another PAD is told apart from a damaged one.
TEST_F(InitWin, EachPadAndPhraseFileCheckForgetsWhatTheLastOneLoaded) {
    Initialise();
    InitState s;
    ASSERT_EQ(s.engine.AllocateKeyMemory(), 1);
    s.Bind(init::BuildInitPaths(In(L"init.exe"), L"C:\\NoAppData", L"C:\\NoProgramFiles", L""));
    BusyGuard guard;
    EXPECT_TRUE(RunPadPhraseCheckStep(s, guard, 0).Ok());
    EXPECT_TRUE(s.phrase.IsPhraseFileLoaded());
    const Bytes phr = testutil::ReadBytes(In(L"mvt.phr"));
    ASSERT_TRUE(DeleteFileW(In(L"mvt.phr").c_str()));
    EXPECT_TRUE(RunPadPhraseCheckStep(s, guard, 0).Ok());
    EXPECT_FALSE(s.phrase.IsPhraseFileLoaded());

    testutil::WriteBytes(In(L"mvt.phr"), phr);
    EXPECT_TRUE(RunPadPhraseCheckStep(s, guard, 0).Ok());
    ASSERT_TRUE(s.phrase.IsPhraseFileLoaded());
    std::array<std::uint8_t, 8> otherPad{};
    otherPad.fill(0x5A);
    {
        C_MVT_PHRFILE other;
        other.SetPhraseFileName(In(L"mvt.phr"));
        ASSERT_EQ(other.CreatePhraseFile(otherPad.data(), C_MVT_PHRFILE::PHR_SLOT_B()), 0);
    }
    const platform::Result<PadPhraseFound> otherPadFound = RunPadPhraseCheckStep(s, guard, 0);
    EXPECT_TRUE(otherPadFound.Value().phraseFileMayBeSetAside);
    EXPECT_EQ(otherPadFound.Ended().Shown(), itxt::kPadNotThePhraseFiles);
    EXPECT_FALSE(s.phrase.IsPhraseFileLoaded());
    EXPECT_EQ(otherPadFound.Ended().Path(), In(L"mvt.phr"));
    EXPECT_EQ(PhraseFilePadCheck(In(L"mvt.phr")), std::optional<init::PadCheck>(otherPad));

    testutil::WriteBytes(In(L"mvt.phr"), testutil::PatternBytes(84, 4));
    const platform::Result<PadPhraseFound> faulty = RunPadPhraseCheckStep(s, guard, 0);
    EXPECT_TRUE(faulty.Value().phraseFileMayBeSetAside);
    EXPECT_EQ(faulty.Value().error, init::FileError());
    EXPECT_EQ(faulty.Ended().Shown(), itxt::kCantLoad);
    EXPECT_FALSE(s.phrase.IsPhraseFileLoaded());
    // Only one whole record is a passphrase file.
    Bytes longer = phr;
    longer.push_back(0);
    for (const Bytes& bytes : {longer, Bytes(phr.begin(), phr.end() - 1), Bytes(1u << 20, 0x41)}) {
        testutil::WriteBytes(In(L"mvt.phr"), bytes);
        EXPECT_EQ(PhraseFilePadCheck(In(L"mvt.phr")), std::nullopt) << bytes.size();
    }
}

// The run loads back the mvt.phr it leaves before it says success: one
// that the main program would refuse (here it changed after the check had
// loaded it and now holds no channel) fails the run, which names it.
TEST_F(InitWin, TheRunLoadsBackTheMvtPhrItLeaves) {
    Initialise();
    InitState s;
    ASSERT_NO_FATAL_FAILURE(Ready(s));
    BusyGuard guard;
    ASSERT_TRUE(RunPadPhraseCheckStep(s, guard, 0).Ok());
    ASSERT_TRUE(s.phrase.IsPhraseFileLoaded());
    {
        C_MVT_PHRFILE emptied;  // the same PAD, no channel in use
        emptied.SetPhraseFileName(In(L"mvt.phr"));
        ASSERT_EQ(emptied.CreatePhraseFile(s.padCheckValue.data(), C_MVT_PHRFILE::PHR_SLOT_B()), 0);
    }
    const init::FileResult r = RunInitialisation(s, nullptr);
    EXPECT_EQ(r.Ended().Is(), platform::Ending::Failed);
    EXPECT_EQ(s.Told(r), In(L"mvt.phr") + L"\r\r" + InitText(1, itxt::kCantLoad));
    EXPECT_FALSE(s.phrase.IsPhraseFileLoaded());
}

// The run sets a mvt.phr that it replaces aside with the size its format
// has: a whole record of another PAD is copied into the archive, a longer
// file is moved there as it is without being read (no heap block as large
// as the file); neither leaves its bytes in freed memory. The new mvt.phr
// holds the new passphrase.
TEST_F(InitWin, TheRunSetsMvtPhrAsideNoFurtherThanItsRecord) {
    Initialise();
    std::array<std::uint8_t, 8> otherPad{};
    otherPad.fill(0x5A);
    {
        C_MVT_PHRFILE other;
        other.SetPhraseFileName(In(L"other.phr"));
        ASSERT_EQ(other.CreatePhraseFile(otherPad.data(), C_MVT_PHRFILE::PHR_SLOT_B()), 0);
    }
    const struct {
        const char* name;
        Bytes phr;
    } kCases[] = {
        {"a record of another PAD", testutil::ReadBytes(In(L"other.phr"))},
        {"longer than a record", testutil::PatternBytes(1u << 20, 9)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::RemoveTree(In(L"archive"));
        testutil::WriteBytes(In(L"mvt.phr"), c.phr);
        InitState s;
        ASSERT_NO_FATAL_FAILURE(Ready(s));
        std::wstring entry = L"another secret";
        s.TakePassphrase(entry);
        const Bytes marker(c.phr.begin(), c.phr.begin() + std::min<std::size_t>(c.phr.size(), 84));
        init::FileResult r = init::FileFailed({}, {}, L"not run");
        std::size_t largest = 0;
        bool markerFreed = true;
        {
            const heapwatch::Watch watch(&marker);
            r = RunInitialisation(s, nullptr);
            largest = heapwatch::largest, markerFreed = heapwatch::markerFreed;
        }
        EXPECT_TRUE(r.Ok()) << Narrow(s.Told(r));
        EXPECT_LT(largest, c.phr.size() > 84 ? c.phr.size() : 65536);
        EXPECT_FALSE(markerFreed);
        ASSERT_NO_FATAL_FAILURE(ExpectPhraseFileSetAsideAndMadeAgain(c.phr, L"another secret"));
    }
}

// A PAD one byte longer than its format is refused by the backup, which
// reads it no further: nothing goes into the archive, and the dialog says
// it cannot load the PAD. A PAD of exactly its size is backed up.
TEST_F(InitWin, APadLongerThanItsFormatIsNeverBackedUp) {
    Initialise();
    const Bytes pad = testutil::ReadBytes(In(L"PAD"));
    ASSERT_EQ(pad.size(), 3293184u);
    ASSERT_TRUE(StartAndAccept());  // the PAD on disk at Accept is backed up
    ASSERT_EQ(init_.WaitExit(kRunTimeout), std::optional<DWORD>(1));
    std::string digest;
    ASSERT_TRUE(FileSha256Hex(In(L"PAD"), digest).Ok());
    const std::wstring archived = In(L"archive\\") + std::wstring(digest.begin(), digest.end()) + L"\\PAD";
    EXPECT_EQ(testutil::ReadBytes(archived), pad);

    Bytes longer = pad;
    longer.push_back(0x42);
    testutil::WriteBytes(In(L"PAD"), longer);
    ASSERT_TRUE(FileSha256Hex(In(L"PAD"), digest).Ok());
    const std::wstring longerFolder = In(L"archive\\") + std::wstring(digest.begin(), digest.end());
    HWND d = StartAndAccept();
    ASSERT_TRUE(d);
    auto box = WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, InitText(1, itxt::kCantLoad) + L"\r\n\r\n" + In(L"PAD"));
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_EQ(testutil::ReadBytes(In(L"PAD")), longer);
    EXPECT_FALSE(platform::FileExists(longerFolder + L"\\PAD"));
    EXPECT_EQ(testutil::ReadBytes(archived), pad);
}

// Where init runs decides where its data lie: a folder under either
// Program Files folder that Windows names (the native one and the 32-bit
// one) is an installation, with its data under the user's application
// data and its virtual store named after that Program Files folder.
TEST(InitPaths, AnInstallationUnderEitherProgramFilesFolderKeepsItsDataInTheProfile) {
    for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        SCOPED_TRACE(csidl);
        const std::wstring programFiles = ShellFolder(csidl);
        ASSERT_FALSE(programFiles.empty());
        const init::InitPaths p = SystemInitPaths(programFiles + L"\\Mvt\\init.exe");
        EXPECT_TRUE(p.isInstalled);
        EXPECT_EQ(p.dataFolder, ShellFolder(CSIDL_APPDATA) + L"\\Mvt\\");
        EXPECT_EQ(p.virtualStoreFolder,
                  ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\VirtualStore\\" + NameOf(programFiles) + L"\\");
    }
    testutil::TempDir dir(L"mvt_init_paths_");
    const init::InitPaths p = SystemInitPaths(dir / L"init.exe");
    EXPECT_FALSE(p.isInstalled);
    EXPECT_EQ(p.dataFolder, dir.path + L"\\");
}

// A data-folder step whose worker does not run to its end (it threw, or
// never started) reports the step under way, never an empty report: the
// folder's creation, the move of the virtual store, the copy of the data
// files beside the program.
TEST(InitSteps, ADataFolderStepThatDoesNotFinishSaysWhatWasUnderWay) {
    testutil::TempDir dir(L"mvt_init_step_");
    const std::wstring data = dir / L"data";
    const struct {
        const char* name;
        const wchar_t* stopAt;  // the step whose start throws; nullptr: the worker never starts
        std::wstring said;
    } kCases[] = {
        {"create", nullptr, L"Create directory " + data},
        {"move", L"move ", L"move " + init::Quoted(dir / L"store\\Mvt") + L" " + init::Quoted(data)},
        {"copy", L"copy ", L"copy " + init::Quoted(dir / L"Mvt\\") + L" " + init::Quoted(data)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        InitState s;
        s.paths.isInstalled = true;
        s.paths.programFolder = dir / L"Mvt\\";
        s.paths.programFolderName = L"Mvt";
        s.paths.virtualStoreFolder = dir / L"store\\";
        s.paths.dataFolder = data + L"\\";
        s.paths.archiveFolder = data + L"\\archive\\";
        s.dataStepBegins = [&](const std::wstring& step) {
            if (c.stopAt && step.rfind(c.stopAt, 0) == 0) throw std::runtime_error("stopped");
        };
        BusyGuard guard;
        init::FileResult r = init::FileDone();
        if (c.stopAt) {
            r = RunDataFolderStep(s, guard);
        } else {
            // Inside another worker of the same guard, the step's worker is refused.
            ASSERT_TRUE(guard.Run([&] { r = RunDataFolderStep(s, guard); }).Ok());
            EXPECT_FALSE(platform::DirectoryExists(data));
        }
        EXPECT_EQ(r.Ended().Is(), platform::Ending::Failed);
        EXPECT_EQ(r.Value(), init::kErrIllegalCall);
        EXPECT_EQ(s.Told(r), c.said + L"\r\rIllegal function call");
    }
}

// A data-folder step that fails says which command failed, with that
// command's own error: the move of the virtual store (here a file there
// that can be read but not deleted, or the folder itself held so that it
// cannot be listed) and the copy of the data files beside the program (one
// that cannot be read). Nothing of the failed file is lost.
TEST(InitSteps, ADataFolderStepThatFailsNamesTheCommand) {
    enum class Held { StoreFile, StoreFolder, ProgramFile };
    const struct {
        const char* name;
        Held held;
        DWORD share;
    } kCases[] = {
        {"move", Held::StoreFile, FILE_SHARE_READ},
        {"list", Held::StoreFolder, 0},
        {"copy", Held::ProgramFile, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir(L"mvt_init_move_");
        InitState s;
        s.texts.InitLanguages();
        s.texts.LoadBuiltinTexts();
        s.texts.SetCurrentLanguage(1);
        s.paths.isInstalled = true;
        s.paths.programFolder = dir / L"Mvt\\";
        s.paths.programFolderName = L"Mvt";
        s.paths.virtualStoreFolder = dir / L"store\\";
        s.paths.dataFolder = dir / L"data\\";
        s.paths.archiveFolder = dir / L"data\\archive\\";
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::CreateDirectories(dir / L"Mvt", err));
        ASSERT_TRUE(platform::CreateDirectories(dir / L"store\\Mvt", err));
        const bool inStore = c.held != Held::ProgramFile;
        const std::wstring source = inStore ? dir / L"store\\Mvt\\mvt.ini" : dir / L"Mvt\\mvt.bmp";
        const std::wstring target = dir / (inStore ? L"data\\mvt.ini" : L"data\\mvt.bmp");
        testutil::WriteBytes(source, testutil::AsBytes("kept"));
        const std::wstring held = c.held == Held::StoreFolder ? dir / L"store\\Mvt" : source;
        platform::UniqueHandle lock(CreateFileW(held.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(lock);
        BusyGuard guard;
        const init::FileResult r = RunDataFolderStep(s, guard);
        EXPECT_EQ(r.Value(), init::FileError(70));  // held by another
        const std::wstring command = c.held == Held::StoreFile     ? L"del " + init::Quoted(source)
                                     : c.held == Held::StoreFolder ? L"dir " + init::Quoted(held)
                                                                   : L"copy " + init::Quoted(source) + L" " + init::Quoted(target);
        // The command is named with why it failed.
        EXPECT_EQ(s.Told(r), command + L"\r\r\r" + InitText(1, itxt::kSystemError) + L"Permission denied");
        lock.reset();
        EXPECT_EQ(testutil::ReadBytes(source), testutil::AsBytes("kept"));
    }
}

// The move of the virtual store is whole or not at all. Another program
// holds one file: a file of the store so that it cannot be read, or can be
// read but not deleted, or the older file of the data folder so that it
// cannot be set aside. Whichever file it is, and whatever was moved before
// it, every file is afterwards under its own name with its own bytes, in
// the store (a read-only one still read-only) and in the data folder, and
// nothing else lies there. Held by nobody, everything moves: each older
// file is kept under a stamped name, the read-only file goes too.
TEST(InitSteps, TheVirtualStoreMovesWholeOrNotAtAll) {
    const std::wstring kNames[] = {L"mvt.ini", L"mvt.phr", L"PAD"};
    enum class Held { Nobody, StoreUnreadable, StoreUndeletable, DataFile };
    struct Case {
        Held held;
        std::wstring file;
    };
    std::vector<Case> cases = {{Held::Nobody, L""}};
    for (const std::wstring& name : kNames)
        for (Held h : {Held::StoreUnreadable, Held::StoreUndeletable, Held::DataFile}) cases.push_back({h, name});
    const auto contentOf = [](const char* where, const std::wstring& name) {
        return testutil::AsBytes(std::string(where) + " " + Narrow(name));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.held) << " " << Narrow(c.file));
        testutil::TempDir dir(L"mvt_init_store_");
        const std::wstring store = dir / L"store\\Mvt", data = dir / L"data";
        InitState s;
        s.paths.isInstalled = true;
        s.paths.programFolder = dir / L"Mvt\\";
        s.paths.programFolderName = L"Mvt";
        s.paths.virtualStoreFolder = dir / L"store\\";
        s.paths.dataFolder = data + L"\\";
        s.paths.archiveFolder = data + L"\\archive\\";
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::CreateDirectories(store, err));
        ASSERT_TRUE(platform::CreateDirectories(data, err));
        for (const std::wstring& name : kNames) {
            testutil::WriteBytes(store + L"\\" + name, contentOf("store", name));
            testutil::WriteBytes(data + L"\\" + name, contentOf("data", name));
        }
        const std::wstring readOnly = store + L"\\mvt.phr";
        ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
        const std::wstring source = store + L"\\" + c.file, target = data + L"\\" + c.file;
        platform::UniqueHandle holder;
        if (c.held != Held::Nobody) {
            const bool inStore = c.held != Held::DataFile;
            holder.reset(CreateFileW((inStore ? source : target).c_str(), GENERIC_READ,
                                     c.held == Held::StoreUnreadable ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     0, nullptr));
            ASSERT_TRUE(holder);
        }
        BusyGuard guard;
        const init::FileResult r = RunDataFolderStep(s, guard);
        holder.reset();
        if (c.held == Held::Nobody) {
            EXPECT_TRUE(r.Ok()) << Narrow(s.Told(r));
            EXPECT_FALSE(platform::DirectoryExists(store));
            for (const std::wstring& name : kNames) {
                SCOPED_TRACE(Narrow(name));
                EXPECT_EQ(testutil::ReadBytes(data + L"\\" + name), contentOf("store", name));
                const auto kept = platform::FileNamesStartingWith(data, name + L".");
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_EQ(testutil::ReadBytes(data + L"\\" + kept[0]), contentOf("data", name));
            }
            continue;
        }
        EXPECT_EQ(r.Ended().Is(), platform::Ending::Failed);
        EXPECT_EQ(r.Value(), init::FileError(70));  // held by another
        const std::wstring command = c.held == Held::StoreUnreadable    ? L"copy " + init::Quoted(source) + L" " + init::Quoted(target)
                                     : c.held == Held::StoreUndeletable ? L"del " + init::Quoted(source)
                                                                        : L"ren " + init::Quoted(target) + L" ";
        const std::wstring named = r.Ended().Path();
        EXPECT_EQ(named.rfind(command, 0), 0u) << Narrow(named);
        EXPECT_EQ(named.find(L"\r"), std::wstring::npos) << Narrow(named);  // nothing left set aside
        for (const std::wstring& name : kNames) {
            SCOPED_TRACE(Narrow(name));
            EXPECT_EQ(testutil::ReadBytes(store + L"\\" + name), contentOf("store", name));
            EXPECT_EQ(testutil::ReadBytes(data + L"\\" + name), contentOf("data", name));
        }
        EXPECT_EQ(platform::FileNamesStartingWith(store, L"").size(), std::size(kNames));
        EXPECT_EQ(platform::FileNamesStartingWith(data, L"").size(), std::size(kNames));
        EXPECT_TRUE(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The small file routines: a file where a folder should be is an error,
// never taken for the folder; an existing target is never copied over.
TEST(InitFiles, FoldersAndCopiesNeverTakeAFileForSomethingElse) {
    testutil::TempDir dir(L"mvt_init_files_");
    using init::FileError;
    const auto ended = [](const init::FileResult& r) { return std::make_pair(r.Ended().Is(), r.Value()); };
    using platform::Ending;
    EXPECT_EQ(ended(EnsureFolder(dir / L"new")), std::make_pair(Ending::Done, FileError()));
    EXPECT_EQ(ended(EnsureFolder(dir / L"new")), std::make_pair(Ending::Done, init::kErrExists));
    testutil::WriteBytes(dir / L"file", testutil::AsBytes("x"));
    EXPECT_EQ(ended(EnsureFolder(dir / L"file")), std::make_pair(Ending::Failed, init::kErrAccess));
    // Only the last level is made.
    EXPECT_EQ(ended(EnsureFolder(dir / L"missing\\deeper")), std::make_pair(Ending::Failed, FileError(76)));

    testutil::WriteBytes(dir / L"target", testutil::AsBytes("old"));
    EXPECT_EQ(ended(CopyFileIfAbsent(dir / L"file", dir / L"target", 100)), std::make_pair(Ending::Refused, init::kErrExists));
    EXPECT_EQ(testutil::ReadBytes(dir / L"target"), testutil::AsBytes("old"));
    EXPECT_EQ(ended(CopyFileIfAbsent(dir / L"file", dir / L"copy", 100)), std::make_pair(Ending::Done, FileError()));
    EXPECT_EQ(testutil::ReadBytes(dir / L"copy"), testutil::AsBytes("x"));
    const init::FileResult missing = CopyFileIfAbsent(dir / L"nothing", dir / L"copy2", 100);
    EXPECT_EQ(ended(missing), std::make_pair(Ending::Failed, init::kErrFileNotFound));
    EXPECT_EQ(missing.Ended().System(), platform::SystemError(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(platform::FileExists(dir / L"copy2"));

    EXPECT_EQ(FileSizeOf(dir / L"target"), 3);
    EXPECT_EQ(FileSizeOf(dir / L"nothing"), 0);
    EXPECT_EQ(FileSizeOf(L""), 0);

    std::vector<std::wstring> names;
    EXPECT_TRUE(ListSubfolders(dir.path, names).Ok());
    EXPECT_EQ(names, std::vector<std::wstring>{L"new"});
    EXPECT_EQ(ended(ListSubfolders(dir / L"nothing", names)), std::make_pair(Ending::Failed, init::kErrAccess));
}

// The key files are read with the size their format has: a longer file is
// refused as faulty without being read on (the largest block taken stays
// far below the file), and what held key material is wiped before it is
// freed: the PAD's backup copy, the set-aside copy of mvt.phr and the
// reading of the PAD check value that mvt.phr holds.
TEST(InitFiles, KeyFilesAreReadNoFurtherThanTheirFormatAndWipedBeforeTheyAreFreed) {
    testutil::TempDir dir(L"mvt_init_bounded_");
    const std::size_t padSize = 3293184;
    const Bytes pad = testutil::PatternBytes(padSize, 31);
    std::array<std::uint8_t, 8> padCheck{};
    padCheck.fill(0x3C);
    {
        C_MVT_PHRFILE phr;
        phr.SetPhraseFileName(dir / L"mvt.phr");
        ASSERT_EQ(phr.CreatePhraseFile(padCheck.data(), C_MVT_PHRFILE::PHR_SLOT_B()), 0);
    }
    const Bytes record = testutil::ReadBytes(dir / L"mvt.phr");
    testutil::WriteBytes(dir / L"PAD", pad);
    const Bytes big = testutil::PatternBytes(8u << 20, 32);
    testutil::WriteBytes(dir / L"big", big);
    const Bytes padMarker(pad.begin() + 1000000, pad.begin() + 1000064);
    const Bytes bigMarker(big.begin() + 100, big.begin() + 164);

    const struct {
        const char* name;
        const wchar_t* source;
        std::size_t limit;
        init::FileError result;
        const Bytes* marker;
    } kCases[] = {
        {"PAD", L"PAD", padSize, {}, &padMarker},
        {"PAD, one byte short of room", L"PAD", padSize - 1, init::kErrTooLong, &padMarker},
        {"mvt.phr", L"mvt.phr", 84, {}, &record},
        {"a long file as a PAD", L"big", padSize, init::kErrTooLong, &bigMarker},
        {"a long file as mvt.phr", L"big", 84, init::kErrTooLong, &bigMarker},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::wstring target = dir / (L"copy" + std::to_wstring(++n));
        init::FileResult r = init::FileFailed({}, {}, L"not run");
        std::size_t largest = 0;
        bool markerFreed = true;
        {
            const heapwatch::Watch watch(c.marker);
            r = CopyFileIfAbsent(dir / c.source, target, c.limit);
            largest = heapwatch::largest, markerFreed = heapwatch::markerFreed;
        }
        EXPECT_EQ(r.Value(), c.result);
        EXPECT_FALSE(markerFreed);
        EXPECT_LE(largest, std::max<std::size_t>(c.limit + 1, 65536));
        if (r.Ok()) {
            EXPECT_EQ(testutil::ReadBytes(target), testutil::ReadBytes(dir / c.source));
        } else {
            EXPECT_FALSE(platform::FileExists(target));
        }
    }

    for (const wchar_t* name : {L"mvt.phr", L"big"}) {
        SCOPED_TRACE(Narrow(name));
        std::optional<init::PadCheck> check;
        std::size_t largest = 0;
        bool markerFreed = true;
        {
            const heapwatch::Watch watch(name == std::wstring(L"big") ? &bigMarker : &record);
            check = PhraseFilePadCheck(dir / name);
            largest = heapwatch::largest, markerFreed = heapwatch::markerFreed;
        }
        EXPECT_EQ(check, name == std::wstring(L"big") ? std::nullopt : std::optional<init::PadCheck>(padCheck));
        EXPECT_FALSE(markerFreed);
        EXPECT_LE(largest, 65536u);
    }
}

// The archive check and the backup hash on their step's worker: the hash
// runs there, with no pump that would take the worker thread's messages.
TEST(InitFiles, AFileDigestLeavesTheCallingThreadsMessagesAlone) {
    testutil::TempDir dir(L"mvt_init_digest_");
    testutil::WriteBytes(dir / L"PAD", testutil::AsBytes("abc"));
    std::string digest;
    init::FileResult result = init::FileFailed({}, {}, L"not run");
    bool kept = false;
    std::thread worker([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists
        PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
        result = FileSha256Hex(dir / L"PAD", digest);
        kept = PeekMessageW(&msg, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE) != FALSE;
    });
    worker.join();
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(kept);
}

// A fault ends init through its shell, whose wipe runs first: the first
// passphrase and the PAD bytes are overwritten and the key memory freed.
TEST(InitProgram, AFaultWipesThePassphraseThePadAndTheKeyMemory) {
    testutil::TempDir dir(L"mvt_init_fault_");
    testutil::WriteBytes(dir / L"PAD", testutil::PatternBytes(3293184, 5));
    InitState s;
    ASSERT_EQ(s.engine.AllocateKeyMemory(), 1);
    std::array<std::uint8_t, 8> check{};
    ASSERT_EQ(s.engine.LoadPad(dir / L"PAD", check.data()), 1);
    s.padBuffer.assign(4096, 0xA5);
    std::wstring entry = kPassphrase;
    s.TakePassphrase(entry);
    const ProgramShell shell = InitProgramShell();
    ASSERT_TRUE(shell.wipe);
    {
        const InitFaultWipe armed(s);
        shell.wipe();
    }
    EXPECT_EQ(s.passphrase, std::wstring(s.passphrase.size(), L'\0'));
    EXPECT_FALSE(s.encMem.IsScrambled());
    EXPECT_EQ(s.padBuffer, Bytes(4096, 0));
    EXPECT_NE(s.engine.LoadPad(dir / L"PAD", check.data()), 1);  // no key memory left to load into
    // Once init's state is gone, a fault finds nothing to wipe.
    shell.wipe();
}

// The same as init starts: its own entry, shell and main routine (in a
// host built from init.exe's sources, beside a watcher). A fault while the
// run holds the first passphrase (scrambled) and the key memory ends init
// through its shell, whose wipe reaches the state the main routine armed,
// before the message shows.
TEST_F(InitWin, AFaultInTheStartedProgramWipesWhatItsMainRoutineHolds) {
    WriteText(In(L"mvt.ini"), "Language=1\r\n");
    ASSERT_TRUE(CopyFileW(L"" MVT_INIT_FAULT_HOST, In(L"init.exe").c_str(), FALSE)) << GetLastError();
    Start();
    std::string report;
    ui::WaitUntil(
        [&] {
            std::vector<std::uint8_t> bytes;
            std::uint32_t err = 0;
            if (!platform::ReadWholeFile(In(L"fault.txt"), bytes, err)) return false;
            report.assign(bytes.begin(), bytes.end());
            return report.find(';') != std::string::npos || report.rfind("armed=0", 0) == 0 ||
                   report.rfind("no ", 0) == 0;
        },
        kRunTimeout);
    EXPECT_EQ(report, "armed=1 scrambled=1 key=1; passphrase=0 scrambled=0 key=0");
    EXPECT_FALSE(platform::FileExists(In(L"started.txt")));
    init_.Kill();
}

// A fault that ends the first-passphrase entry (its window's barrier took
// an exception) wipes both fields, as OK and Cancel do, and takes nothing.
TEST(InitEntry, AFaultEndingTheFirstPassphraseEntryWipesItsFields) {
    InitState s;
    s.texts.InitLanguages();
    s.texts.LoadBuiltinTexts();
    static int leftNew, leftConfirm;
    static bool faulted;
    leftNew = leftConfirm = -1;
    faulted = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND entry = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM found) {
                if (GetDlgItem(w, IDE_PHRASE_NEW)) *reinterpret_cast<HWND*>(found) = w;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&entry));
        if (!entry || faulted) return;
        KillTimer(nullptr, id);
        faulted = true;
        SetDlgItemTextW(entry, IDE_PHRASE_NEW, L"typed secret");
        SetDlgItemTextW(entry, IDE_PHRASE_CONFIRM, L"typed secret");
        reinterpret_cast<SuiteDialog*>(GetWindowLongPtrW(entry, DWLP_USER))->Fault(entry);
        leftNew = GetWindowTextLengthW(GetDlgItem(entry, IDE_PHRASE_NEW));
        leftConfirm = GetWindowTextLengthW(GetDlgItem(entry, IDE_PHRASE_CONFIRM));
    });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(EnterFirstPassphrase(nullptr, s).Is(), platform::Ending::Cancelled);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(faulted);
    EXPECT_EQ(leftNew, 0);
    EXPECT_EQ(leftConfirm, 0);
    EXPECT_FALSE(s.passphraseEntered);
}

TEST(InitProgram, IsSmallAndCarriesItsVersionBlock) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::FileSize(L"" MVT_INIT_EXE, size, err)) << err;
    EXPECT_LT(size, 1048576u);
    C_FILE_VERSION_INFO v;
    ASSERT_TRUE(v.LoadWithStrings(L"" MVT_INIT_EXE));
    EXPECT_EQ(v.OriginalFilename(), L"init.exe");
    EXPECT_EQ(v.ProductName(), L"Morvantide");
}

}  // namespace
