// The agreement viewer in every language and the about box with its
// details, driven like a user.
#include <windows.h>

#include <gtest/gtest.h>

#include "ProgramWinTestUtil.h"
#include "app/AgreementIds.h"
#include "app/AgreementWin.h"
#include "engine/CheckSum.h"

using namespace dlgtest;

namespace {

// Members are initialised in declaration order: services takes references to p's texts and to
// dialogs, so both must be declared above it. gui is declared last and so destroyed first, and its
// destructor cancels any dialog still open while the texts, font and about data are still alive.
// dialogs is a DialogState of its own, apart from s.Dialogs.
struct InfoDialogs : ::testing::Test {
    testutil::TempDir dir{L"mvt_about_"};
    std::unique_ptr<MainProgram> p = MakeProgram(dir.path);
    MainState& s = p->State;
    MainResources res;
    // The windows get only what they take; the program stands for the texts
    // and for the state that the about box's figures come from.
    DialogState dialogs;
    InfoDialogServices services{p->Objects.Texts, dialogs};
    // A member rather than a local, because the dialog thread's lambda reads it after OpenAbout
    // has returned.
    AboutBoxData about;
    GuiThread gui;

    void SetUp() override {
        // The fixed font must exist before its handle goes into services.
        ASSERT_TRUE(CreateFixedFont(res).Ok());
        services.fixedFont = res.FixedFont.get();
        LoadMainIcons(res, GetModuleHandleW(nullptr));
        p->Objects.Texts.LoadResourceLanguages();
        p->Objects.Texts.FillMissingTexts();
    }
    // Yields "<gone>" when the control can't be read, so a missing control fails the comparison
    // instead of matching an empty text.
    std::wstring Text(HWND d, int id) { return ui::GetText(ui::FindControl(d, id)).value_or(L"<gone>"); }
    bool Visible(HWND d, int id) { return IsWindowVisible(ui::FindControl(d, id)) != FALSE; }
    // Opens the about box with the figures as the main window hands them over.
    void OpenAbout(const CheckValue& programCheck) {
        // Each call overwrites the earlier figures. The version, key length and PAD check value
        // come from the program's state, and the active slot from its phrase file.
        about = {VersionFigures(s), s.KeyLengthText, s.PadCheckValue, p->Objects.PhraseFile.GetActiveSlot(),
                 programCheck};
        gui.Start([this] { return static_cast<INT_PTR>(ShowAboutDialog(nullptr, about, services).Ok()); });
    }
};

// German and French have agreements of their own (French stored as UTF-8);
// every other language reads the English one.
TEST_F(InfoDialogs, ViewerShowsTheAgreementOfTheLanguage) {
    // A null shot takes no screenshot, and a null accented string skips the check for accented
    // characters.
    struct {
        int language;
        const wchar_t* shot;
        const wchar_t* firstLine;
        const wchar_t* accented;  // decoded right only from the text's own encoding
    } const cases[] = {
        {C_LANGUAGE::GermanIndex(), L"agreement_de", L"MORVANTIDE - LIZENZVERTRAG FÜR ENDBENUTZER", L"sorgfältig"},
        {C_LANGUAGE::EnglishIndex(), L"agreement_en", L"MORVANTIDE - END USER LICENSE AGREEMENT", nullptr},
        {2, nullptr, L"MORVANTIDE - END USER LICENSE AGREEMENT", nullptr},
        {3, nullptr, L"MORVANTIDE - END USER LICENSE AGREEMENT", nullptr},
        {C_LANGUAGE::FrenchIndex(), L"agreement_fr", L"MORVANTIDE - CONTRAT DE LICENCE UTILISATEUR FINAL", L"l'éditeur"},
        {5, nullptr, L"MORVANTIDE - END USER LICENSE AGREEMENT", nullptr},
    };
    // Each pass opens a fresh viewer; gui.Start first finishes the previous pass's thread.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        p->Objects.Texts.SetCurrentLanguage(c.language);
        // The viewer is found by its caption, text 130 in the current language, so the caption
        // searched for changes with each case.
        const std::wstring caption = p->Objects.Texts.GetText(130);
        gui.Start([this] { return static_cast<INT_PTR>(ShowLicenseAgreement(nullptr, {}, services).Ok()); });
        HWND d = ui::WaitForTopWindow({L"#32770", caption, GetCurrentProcessId()});
        ASSERT_TRUE(d);
        const std::wstring text = Text(d, IDE_AGREE_TEXT);
        // Only the first line, up to the first CRLF, is compared.
        EXPECT_EQ(text.substr(0, text.find(L"\r\n")), c.firstLine);
        if (c.accented) {
            EXPECT_NE(text.find(c.accented), std::wstring::npos);
        }
        EXPECT_EQ(Text(d, IDT_AGREE_PROMPT), p->Objects.Texts.GetText(131));
        if (c.shot) ui::Screenshot(d, c.shot);
        // Cancel closes the viewer, and a thread result of TRUE means ShowLicenseAgreement
        // returned Ok.
        ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
        ASSERT_TRUE(gui.WaitDone());
        EXPECT_EQ(gui.Result(), TRUE);  // closed, no fault
    }
}

// While open, the viewer registers itself as the current dialog. Once EndRequested is set, it
// closes on its next message and sets CurrentDialog back to whatever MainWindow holds in this
// fresh DialogState.
TEST_F(InfoDialogs, ViewerClosesItselfWhenTheProgramMustEnd) {
    gui.Start([this] { return static_cast<INT_PTR>(ShowLicenseAgreement(nullptr, {}, services).Ok()); });
    HWND d = ui::WaitForTopWindow({L"#32770", L"Morvantide - User license agreement", GetCurrentProcessId()});
    ASSERT_TRUE(d);
    EXPECT_EQ(dialogs.CurrentDialog.load(), d);
    dialogs.EndRequested = true;
    ui::SendBounded(d, WM_NULL);  // any message makes it look at the request
    ASSERT_TRUE(gui.WaitDone());
    EXPECT_EQ(dialogs.CurrentDialog.load(), dialogs.MainWindow.load());
}

// The about box starts collapsed with >> on its details button. Each click switches to << with the
// version, PAD and program rows shown, and the next click switches back; the second round proves
// the toggle repeats.
TEST_F(InfoDialogs, AboutBoxTogglesItsDetails) {
    // The default PAD loaded, channel B active, and a program check value
    // of the last activation.
    testutil::Activation activation;
    activation.channel = 'B';
    ASSERT_NO_FATAL_FAILURE(testutil::Activate(*p, activation));
    // These eight bytes show as 01234567-89ABCDEF: upper-case hex with a dash after the fourth
    // byte.
    const CheckValue programCheck{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

    struct {
        int language;
        const wchar_t *caption, *title, *padLabel, *programLabel, *shot;
    } const cases[] = {
        {C_LANGUAGE::EnglishIndex(), L"About", L"Morvantide 2.4.33 for Windows", L"PAD (Default-PAD)",
         L"Program with 'B'", L"about_en"},
        {C_LANGUAGE::GermanIndex(), L"Info", L"Morvantide 2.4.33 für Windows", L"PAD (Standard-PAD)",
         L"Programm mit 'B'", L"about_de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        p->Objects.Texts.SetCurrentLanguage(c.language);
        OpenAbout(programCheck);
        HWND d = ui::WaitForTopWindow({L"#32770", c.caption, GetCurrentProcessId()});
        ASSERT_TRUE(d);
        EXPECT_EQ(Text(d, IDT_ABOUT_TITLE), c.title);
        // The expected engine line comes from the same helper, fed the 128 Bit text.
        EXPECT_EQ(Text(d, IDT_ABOUT_ENGINE), EngineLine(p->Objects.Texts, L"128 Bit"));
        EXPECT_EQ(Text(d, IDB_ABOUT_DETAILS), L">>");
        EXPECT_FALSE(Visible(d, IDE_ABOUT_PAD));
        // No other control lies over the program's icon.
        EXPECT_EQ(ui::ControlsOver(d, IDI_ABOUT_ICON), std::vector<int>{});

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(ui::ClickById(d, IDB_ABOUT_DETAILS));
            ASSERT_TRUE(ui::WaitForText(ui::FindControl(d, IDB_ABOUT_DETAILS), L"<<"));
            for (int id : {IDT_ABOUT_VERSIONLABEL, IDT_ABOUT_PADLABEL, IDT_ABOUT_PROGRAMLABEL, IDE_ABOUT_VERSION,
                           IDE_ABOUT_PAD, IDE_ABOUT_PROGRAM})
                EXPECT_TRUE(Visible(d, id)) << id;
            EXPECT_EQ(Text(d, IDT_ABOUT_VERSIONLABEL), p->Objects.Texts.GetText(104));
            // The version row joins the program and engine versions with a dash.
            EXPECT_EQ(Text(d, IDE_ABOUT_VERSION), s.ProgramVersion + L"-" + s.EngineVersion);
            EXPECT_EQ(Text(d, IDT_ABOUT_PADLABEL), c.padLabel);
            EXPECT_EQ(Text(d, IDE_ABOUT_PAD), kDefaultPadFingerprint);
            EXPECT_EQ(Text(d, IDT_ABOUT_PROGRAMLABEL), c.programLabel);
            EXPECT_EQ(Text(d, IDE_ABOUT_PROGRAM), L"01234567-89ABCDEF");
            // Only the first expansion of each language is captured.
            if (round == 0) ui::Screenshot(d, c.shot);

            ASSERT_TRUE(ui::ClickById(d, IDB_ABOUT_DETAILS));
            ASSERT_TRUE(ui::WaitForText(ui::FindControl(d, IDB_ABOUT_DETAILS), L">>"));
            EXPECT_FALSE(Visible(d, IDE_ABOUT_PAD));
            EXPECT_FALSE(Visible(d, IDT_ABOUT_PADLABEL));
        }
        // IDCANCEL is posted rather than sent, so this thread doesn't block on the dialog thread.
        ASSERT_TRUE(ui::PostCommand(d, IDCANCEL));
        ASSERT_TRUE(gui.WaitDone());
    }
}

// A seeded PAD written to the data folder before activation replaces the default one. Its label
// then lacks the default mark, and its fingerprint is built from the check value that loading
// stored in PadCheckValue.
TEST_F(InfoDialogs, AboutBoxWithTheOwnPadShowsNoDefaultMark) {
    ASSERT_TRUE(testutil::WriteBytes(s.Paths.PadPath, OwnPad(11)));
    testutil::Activation activation;
    activation.padFromFile = true;
    ASSERT_NO_FATAL_FAILURE(testutil::Activate(*p, activation));
    OpenAbout(CheckValue{});
    HWND d = ui::WaitForTopWindow({L"#32770", L"About", GetCurrentProcessId()});
    ASSERT_TRUE(d);
    // Only the PAD rows are checked here.
    ASSERT_TRUE(ui::ClickById(d, IDB_ABOUT_DETAILS));
    ASSERT_TRUE(ui::WaitForText(ui::FindControl(d, IDB_ABOUT_DETAILS), L"<<"));
    EXPECT_EQ(Text(d, IDT_ABOUT_PADLABEL), L"PAD");
    EXPECT_EQ(Text(d, IDE_ABOUT_PAD), PadFingerprintText(s.PadCheckValue.data()));
}

}  // namespace
