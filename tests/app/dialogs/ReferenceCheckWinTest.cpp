// The reference check driven like a user: the figures for the default PAD
// and for the user's own, a close while the key is derived, a PAD file
// that changed while the dialog was open, and a phrase beyond Latin-1.
// After every close the engine must encrypt with the user's keys again:
// a restarted program decrypts what it wrote.
#include <windows.h>

#include <optional>

#include <gtest/gtest.h>

#include <stdexcept>

#include "ProgramWinTestUtil.h"
#include "app/InfoTexts.h"
#include "app/ReferenceCheckIds.h"
#include "app/ReferenceCheckWin.h"
#include "engine/CheckSum.h"
#include "engine/KeyBlock.h"

using namespace dlgtest;

namespace {

struct ReferenceCheck : ::testing::Test {
    testutil::TempDir dir{L"mvt_ref_"};
    std::unique_ptr<MainProgram> p = MakeProgram(dir.path);
    MainState& s = p->State;
    MainResources res;
    GuiThread gui;
    CheckValue ownPad{};

    void SetUp() override {
        ASSERT_TRUE(s.AllocateWorkBuffer());
        ASSERT_TRUE(CreateFixedFont(res).Ok());
        LoadMainIcons(res, GetModuleHandleW(nullptr));
        ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadPath, OwnPad(5)));
        ASSERT_TRUE(testutil::WriteBytes(s.Paths.ProgramPath, testutil::PatternBytes(300000, 6)));
        LoadKeys(*p);
        ownPad = s.PadCheckValue;
    }

    std::optional<platform::Outcome> result;  // read once the GUI thread is done
    platform::Ending Ended() const { return result ? result->Is() : platform::Ending::WorkerFailed; }

    // The dialog on the GUI thread with what the main window gives it.
    void Start(const ReferenceCheckProbe* probe = nullptr) {
        gui.Start([this, probe] {
            const ReferenceCheckData data{.versionFigures = VersionFigures(s),
                                          .programPath = s.Paths.ProgramPath,
                                          .padProgramPath = s.Paths.PadProgramPath,
                                          .padPath = s.Paths.PadPath};
            result = ShowReferenceCheck(nullptr, data,
                                        {.engine = p->Objects.Engine,
                                         .padCheck = s.PadCheckValue,
                                         .phrase = s.PassphraseString,
                                         .workBuffer = s.WorkBuffer(),
                                         .settings = p->Objects.Settings,
                                         .texts = p->Objects.Texts,
                                         .dialogs = s.Dialogs,
                                         .resources = res},
                                        probe);
            return INT_PTR{0};
        });
    }
    HWND Open() {
        Start();
        HWND d = nullptr;
        ui::WaitUntil([&] {
            d = ui::FindTopWindow({L"#32770", L"Reference check", GetCurrentProcessId()});
            return d && ui::GetText(ui::FindControl(d, IDE_REF_SUM)).value_or(L"") == kNoChecksumText;
        });
        return d;
    }
    std::wstring Text(HWND d, int id) { return ui::GetText(ui::FindControl(d, id)).value_or(L"<gone>"); }
    bool Enabled(HWND d, int id) { return IsWindowEnabled(ui::FindControl(d, id)) != FALSE; }
    bool WaitSum(HWND d) {
        return ui::WaitUntil([&] {
            const std::wstring t = Text(d, IDE_REF_SUM);
            return t != kNoChecksumText && t != L"<gone>";
        });
    }

    // What the dialog must show: the program file's value under the check
    // phrase's key over the given PAD, with the PAD program's when present.
    std::wstring Expected(const std::wstring& padPath, const std::wstring& phrase, bool withPadProgram) {
        C_MVT_SC_ENGINE e;
        EXPECT_EQ(e.AllocateKeyMemory(), 1);
        std::uint8_t pad[8], check[8];
        EXPECT_EQ(e.LoadPad(padPath, pad), 1);
        SetEnginePassphrase(e, phrase);
        e.DerivePassphraseKey(check);
        CheckValue a{}, b{};
        EXPECT_EQ(CheckSumFile(e, s.WorkBuffer(), s.Paths.ProgramPath, a.data()), 1);
        if (withPadProgram) {
            EXPECT_EQ(CheckSumFile(e, s.WorkBuffer(), s.Paths.PadProgramPath, b.data()), 1);
        }
        const CheckValue sum = ProgramChecksum(a, b, withPadProgram);
        return PadFingerprintText(sum.data());
    }
};

TEST_F(ReferenceCheck, ShowsTheFiguresForTheDefaultPadAndForTheOwnPad) {
    struct {
        int checksumPad;
        bool padProgram;
        const wchar_t* sumLabel;
    } const cases[] = {
        {0, false, L"Program checksum (mvt.exe)"},
        {1, true, L"Program checksum (mvt.exe, Tessivo.exe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checksumPad);
        p->Objects.Settings.I_CHECKSUMPAD(c.checksumPad);
        if (c.padProgram) {
            ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadProgramPath, testutil::PatternBytes(5000, 8)));
        }
        HWND d = Open();
        ASSERT_TRUE(d);
        EXPECT_EQ(Text(d, IDE_REF_VERSION), s.ProgramVersion + L"-" + s.EngineVersion);
        if (c.checksumPad == 0) {
            EXPECT_EQ(Text(d, IDT_REF_PADLABEL), L"PAD (Default-PAD)");
            EXPECT_EQ(Text(d, IDE_REF_PAD), kDefaultPadFingerprint);
        } else {
            EXPECT_EQ(Text(d, IDT_REF_PADLABEL), L"PAD");
            EXPECT_EQ(Text(d, IDE_REF_PAD), PadFingerprintText(ownPad.data()));
        }

        // Blanks alone calculate nothing; blanks around the phrase do not count.
        HWND edit = ui::FindControl(d, IDE_REF_PHRASE);
        Type(edit, L"   ");
        EXPECT_FALSE(Enabled(d, IDB_REF_CALCULATE));
        const std::wstring typed = L"  check phrase  ";
        Type(edit, typed);
        ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDB_REF_CALCULATE); }));
        // The phrase is trimmed within the buffer it was typed into: no
        // copy of it is left behind, and nothing of it behind its new end.
        s.PassphraseString.assign(64, L'x');
        const wchar_t* buffer = s.PassphraseString.data();
        ASSERT_TRUE(ui::ClickById(d, IDB_REF_CALCULATE));
        ASSERT_TRUE(WaitSum(d));
        // Wiped once its key is derived, at the trimmed length.
        EXPECT_EQ(s.PassphraseString.size(), std::wstring(L"check phrase").size());
        EXPECT_EQ(s.PassphraseString.data(), buffer);
        for (std::size_t i = s.PassphraseString.size() + 1; i < typed.size(); ++i) EXPECT_EQ(buffer[i], L' ') << i;
        const std::wstring pad = c.checksumPad == 0 ? L"" : s.Paths.PadPath;
        EXPECT_EQ(Text(d, IDE_REF_SUM), Expected(pad, L"check phrase", c.padProgram));
        EXPECT_EQ(Text(d, IDT_REF_SUMLABEL), c.sumLabel);
        EXPECT_EQ(Text(d, IDE_REF_PHRASE), L"check phrase");
        ui::Screenshot(d, c.checksumPad == 0 ? L"reference_check_default_pad" : L"reference_check_own_pad");

        // Editing the phrase takes the shown value back.
        Type(edit, L"x");
        EXPECT_TRUE(ui::WaitForText(ui::FindControl(d, IDE_REF_SUM), kNoChecksumText));

        ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
        ASSERT_TRUE(gui.WaitDone());
        EXPECT_EQ(Ended(), platform::Ending::Done);
        EXPECT_FALSE(s.Dialogs.EndRequested);
        EXPECT_EQ(s.PadCheckValue, ownPad);
        ExpectRestartDecrypts(*p, dir.path);
    }
}

TEST_F(ReferenceCheck, GermanTexts) {
    p->Objects.Texts.SetCurrentLanguage(C_LANGUAGE::GermanIndex());
    Start();
    HWND d = ui::WaitForTopWindow({L"#32770", L"Referenzprüfung", GetCurrentProcessId()});
    ASSERT_TRUE(d);
    EXPECT_TRUE(ui::WaitForText(ui::FindControl(d, IDT_REF_PADLABEL), L"PAD (Standard-PAD)"));
    EXPECT_EQ(Text(d, IDT_REF_PROMPT), L"Geben Sie eine Prüfphrase ein!");
    EXPECT_EQ(Text(d, IDB_REF_CALCULATE), L"Prüfsumme berechnen");
    ui::Screenshot(d, L"reference_check_de");
}

// The check phrase's key is derived on a worker while the dialog answers
// messages. A close then would put the user's keys back under the worker,
// which overwrites them with the check phrase's: every later file would be
// encrypted with a key that no restart brings back.
TEST_F(ReferenceCheck, CloseWhileTheWorkerRunsChangesNothing) {
    // A program file large enough that the worker is still busy when the closes arrive.
    ASSERT_TRUE(testutil::WriteBytes(s.Paths.ProgramPath, testutil::PatternBytes(24u << 20, 9)));
    HWND d = Open();
    ASSERT_TRUE(d);
    Type(ui::FindControl(d, IDE_REF_PHRASE), L"check phrase");
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDB_REF_CALCULATE); }));
    ASSERT_TRUE(PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDB_REF_CALCULATE, BN_CLICKED), 0));
    ASSERT_TRUE(PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0));
    ASSERT_TRUE(PostMessageW(d, WM_COMMAND, IDCANCEL, 0));
    ASSERT_TRUE(PostMessageW(d, WM_CLOSE, 0, 0));
    ASSERT_TRUE(ui::WaitUntil([&] { return Text(d, IDE_REF_SUM) != kNoChecksumText; }, std::chrono::seconds(20)));
    EXPECT_FALSE(gui.Done());
    EXPECT_EQ(Text(d, IDE_REF_SUM), Expected(L"", L"check phrase", false));

    ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
    ASSERT_TRUE(gui.WaitDone());
    EXPECT_EQ(Ended(), platform::Ending::Done);
    EXPECT_FALSE(s.Dialogs.EndRequested);
    EXPECT_EQ(s.PadCheckValue, ownPad);
    ExpectRestartDecrypts(*p, dir.path);
}

// The user's PAD is loaded again from its file at the close. A file that
// is gone or holds another PAD ends the program instead of leaving the
// engine on keys that the user's files were not written with.
TEST_F(ReferenceCheck, PadFileChangedWhileOpenIsReportedAndEndsTheProgram) {
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        s.Dialogs.EndRequested = false;
        ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadPath, OwnPad(5)));
        HWND d = Open();
        ASSERT_TRUE(d);
        if (replace) {
            ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadPath, OwnPad(6)));
        } else {
            ASSERT_TRUE(DeleteFileW(s.Paths.PadPath.c_str()));
        }
        ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
        // The box has the dialog's caption.
        HWND box = nullptr;
        ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Reference check", GetCurrentProcessId()}))
                if (w != d) box = w;
            return box != nullptr;
        });
        ASSERT_TRUE(box);
        const auto info = ui::ReadMessageBox(box);
        ASSERT_TRUE(info);
        EXPECT_NE(info->text.find(s.Paths.PadPath), std::wstring::npos) << info->text;
        EXPECT_NE(info->text.find(L"The file couldn't be loaded."), std::wstring::npos) << info->text;
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        ASSERT_TRUE(gui.WaitDone());
        EXPECT_EQ(Ended(), platform::Ending::Failed);
        EXPECT_EQ(result->Path(), s.Paths.PadPath);
        EXPECT_TRUE(s.Dialogs.EndRequested);
    }
}

// A fault inside the dialog ends it at once, while the engine holds the
// check phrase's key over the default PAD. The user's keys come back, or,
// when the PAD file no longer gives them, the program ends with the
// reason: it never goes on encrypting with keys nobody can reproduce.
TEST_F(ReferenceCheck, AFaultPutsTheUsersKeysBackOrEndsTheProgram) {
    for (const bool padChanged : {false, true}) {
        SCOPED_TRACE(padChanged ? "PAD file changed meanwhile" : "PAD file as it was");
        s.Dialogs.EndRequested = false;
        ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadPath, OwnPad(5)));
        ReferenceCheckProbe probe{[](HWND) { throw std::runtime_error("a bug in the dialog"); }};
        Start(&probe);
        HWND d = nullptr;
        ASSERT_TRUE(ui::WaitUntil([&] {
            d = ui::FindTopWindow({L"#32770", L"Reference check", GetCurrentProcessId()});
            return d && Text(d, IDE_REF_SUM) == kNoChecksumText;
        }));
        if (padChanged) {
            ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadPath, OwnPad(6)));
        }
        Type(ui::FindControl(d, IDE_REF_PHRASE), L"check phrase");
        ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDB_REF_CALCULATE); }));
        ASSERT_TRUE(PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDB_REF_CALCULATE, BN_CLICKED), 0));

        HWND box = nullptr;
        ASSERT_TRUE(ui::WaitUntil([&] {
            for (HWND w : ui::FindTopWindows({L"#32770", L"Reference check", GetCurrentProcessId()}))
                if (w != d && ui::ReadMessageBox(w)) box = w;
            return box != nullptr;
        }));
        const auto info = ui::ReadMessageBox(box);
        ASSERT_TRUE(info);
        if (padChanged) {
            EXPECT_NE(info->text.find(L"The file couldn't be loaded."), std::wstring::npos) << info->text;
        } else {
            EXPECT_NE(info->text.find(L"Unexpected error"), std::wstring::npos) << info->text;
        }
        ASSERT_TRUE(ui::ClickById(box, IDOK));
        ASSERT_TRUE(gui.WaitDone());
        EXPECT_EQ(Ended(), platform::Ending::WorkerFailed);
        EXPECT_EQ(s.Dialogs.EndRequested.load(), padChanged);
        if (!padChanged) {
            EXPECT_EQ(s.PadCheckValue, ownPad);
            ExpectRestartDecrypts(*p, dir.path);
        }
    }
}

TEST_F(ReferenceCheck, PhraseBeyondLatin1IsRefusedAndEmptied) {
    HWND d = Open();
    ASSERT_TRUE(d);
    Type(ui::FindControl(d, IDE_REF_PHRASE), L"check \u0151");
    ASSERT_TRUE(ui::WaitUntil([&] { return Enabled(d, IDB_REF_CALCULATE); }));
    ASSERT_TRUE(ui::ClickById(d, IDB_REF_CALCULATE));
    HWND box = ui::WaitForMessageBox(GetCurrentProcessId(), L"Morvantide");
    ASSERT_TRUE(box);
    const auto info = ui::ReadMessageBox(box);
    ASSERT_TRUE(info);
    EXPECT_NE(info->text.find(L"Unicode"), std::wstring::npos) << info->text;
    ASSERT_TRUE(ui::ClickById(box, IDOK));
    EXPECT_TRUE(ui::WaitForText(ui::FindControl(d, IDE_REF_PHRASE), L""));
    EXPECT_EQ(Text(d, IDE_REF_SUM), kNoChecksumText);
    EXPECT_FALSE(Enabled(d, IDB_REF_CALCULATE));
}

}  // namespace
