/*
 * Checks the start-up values of the main program's state: folders and file paths derived from the
 * system folders, the version, key-length and font figures, and the PAD status text in two
 * languages. It also checks the dialog state's idle and current-dialog rules, how a crypt run is
 * wired to the shared state, and the work buffer's life. Each test builds its own inputs or
 * MainState, so no test depends on another running first.
 */
#include <gtest/gtest.h>

#include "app/MainState.h"
#include "app/MainTexts.h"
#include "engine/CheckSum.h"
#include "settings/Language.h"

namespace {

TEST(MainPaths, StartUpPathsFromTheSystemFolders) {
    // Fields not set stay at their defaults; the portable test below leaves the Windows, desktop
    // and SendTo folders empty.
    PathSources s;
    s.programFile = L"C:\\Program Files\\Morvantide\\MVT.exe";
    s.windowsFolder = L"C:\\windows";
    s.desktopFolder = L"C:\\Users\\u\\Desktop\\";
    s.sendToFolder = L"C:\\Users\\u\\SendTo";
    s.programFilesFolder = L"C:\\Program Files";
    s.appDataFolder = L"C:\\Users\\u\\AppData\\Roaming\\";
    MainPaths p = BuildMainPaths(s);
    // Folder values come back upper-cased with exactly one trailing backslash, whether or not the
    // source had one. The program path and the Program Files folder come back lower-cased, and
    // ProgramFolderName alone keeps its case.
    EXPECT_EQ(p.ProgramFolder, L"C:\\PROGRAM FILES\\MORVANTIDE\\");
    EXPECT_EQ(p.ProgramPath, L"c:\\program files\\morvantide\\mvt.exe");
    EXPECT_EQ(p.ProgramFolderName, L"Morvantide");
    EXPECT_EQ(p.DataFolder, L"C:\\USERS\\U\\APPDATA\\ROAMING\\MORVANTIDE\\");
    EXPECT_EQ(p.WindowsFolder, L"C:\\WINDOWS\\");
    // WindowsDrive and ProgramDrive are the first two characters of their folders with no
    // backslash; ProgramDriveRoot adds one.
    EXPECT_EQ(p.WindowsDrive, L"C:");
    EXPECT_EQ(p.SendToFolder, L"C:\\USERS\\U\\SENDTO\\");
    EXPECT_EQ(p.ProgramFilesFolder, L"c:\\program files\\");
    EXPECT_EQ(p.ProgramDriveRoot, L"C:\\");
    EXPECT_EQ(p.ProgramDrive, L"C:");
    // The data-file paths keep the case the folders had.
    EXPECT_EQ(p.PadPath, L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\PAD");
    EXPECT_EQ(p.SettingsFilePath, L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\mvt.ini");
    EXPECT_EQ(p.PhraseFilePath, L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\mvt.phr");
    EXPECT_EQ(p.SplashBitmapPath, L"C:\\Users\\u\\AppData\\Roaming\\Morvantide\\mvt.bmp");
    // The helper programs sit beside the main program, in its folder with the folder's case kept.
    EXPECT_EQ(p.PadProgramPath, L"C:\\Program Files\\Morvantide\\Tessivo.exe");
    EXPECT_EQ(p.InitProgramPath, L"C:\\Program Files\\Morvantide\\init.exe");
    EXPECT_EQ(p.CopyProgramPath, L"C:\\Program Files\\Morvantide\\mvtcopy.exe");

    // BuildLinkPaths runs after BuildMainPaths and fills the link fields of p. The link name keeps
    // its case and gains .lnk, while each folder is lower-cased and joined with a single
    // backslash, whether the source ended in one (desktop) or not (SendTo).
    BuildLinkPaths(p, L"Morvantide 2");
    EXPECT_EQ(p.DesktopLinkPath, L"c:\\users\\u\\desktop\\Morvantide 2.lnk");
    EXPECT_EQ(p.SendToLinkPath, L"c:\\users\\u\\sendto\\Morvantide 2.lnk");
}

// With the program on a drive outside the Program Files folder, the data folder is the program's
// own folder rather than one under the roaming folder.
TEST(MainPaths, APortableProgramKeepsItsDataBesideItself) {
    PathSources s;
    s.programFile = L"R:\\Tools\\mvt.exe";
    s.programFilesFolder = L"C:\\Program Files\\";
    s.appDataFolder = L"C:\\Users\\u\\AppData\\Roaming\\";
    const MainPaths p = BuildMainPaths(s);
    EXPECT_EQ(p.DataFolder, L"R:\\TOOLS\\");
    EXPECT_EQ(p.PadPath, L"R:\\Tools\\PAD");
    EXPECT_EQ(p.ProgramDriveRoot, L"R:\\");
}

TEST(MainValues, VersionKeyLengthAndFont) {
    // The fields are zero-padded to two, two and four digits: 2, 4 and 33 give 02, 04 and 0033.
    EXPECT_EQ(ProgramVersionText(2, 4, 33), L"02040033");
    EXPECT_EQ(KeyLengthTextFor(8), L"128 Bit");
    MainState s;
    // FillEngineValues fills the version, key-length and PAD-size fields that the about box shows
    // later.
    FillEngineValues(s);
    EXPECT_EQ(s.ProgramVersion, L"02040033");
    EXPECT_EQ(s.EngineVersion, L"02060128");
    EXPECT_EQ(s.KeyLengthText, L"128 Bit");
    EXPECT_EQ(s.PadSize, 3293184u);
    // Heights are negative and scale with the dpi: 120 is 1.25 times 96, and -15 is 1.25 times
    // -12; at 100 the exact value -12.5 is cut to -12.
    EXPECT_EQ(FixedFontHeight(96), -12);
    EXPECT_EQ(FixedFontHeight(120), -15);
    EXPECT_EQ(FixedFontHeight(100), -12);  // integer division cuts toward zero
}

TEST(PadStatus, DefaultOrOwnPadInTheCurrentLanguage) {
    // The text table needs its languages set up and its built-in texts loaded before
    // SetCurrentLanguage and PadStatusText can pick a text.
    C_LANGUAGE texts(kMainLastTextId, MainProgramTexts());
    texts.InitLanguages();
    texts.LoadBuiltinTexts();
    std::uint8_t defaultPad[8];
    for (int i = 0; i < 8; ++i) {
        const auto hex = [](wchar_t c) { return c <= L'9' ? c - L'0' : c - L'A' + 10; };
        // Turns the fingerprint text back into its eight bytes. Bytes 0 to 3 come from characters
        // 0 to 7, and bytes 4 to 7 from characters 9 to 16, so byte 4 starts at index 9. The hex
        // lambda reads only digits and upper-case letters.
        const int at = i < 4 ? 2 * i : 2 * i + 1;  // skip the "-"
        defaultPad[i] = static_cast<std::uint8_t>(hex(kDefaultPadFingerprint[at]) * 16 + hex(kDefaultPadFingerprint[at + 1]));
    }
    // Any eight bytes other than the default PAD's count as an own PAD.
    std::uint8_t ownPad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Index 1 gives English and index 0 German, as the expected texts show.
    texts.SetCurrentLanguage(1);
    EXPECT_EQ(PadStatusText(texts, defaultPad), L"Default-PAD is active");
    EXPECT_EQ(PadStatusText(texts, ownPad), L"Random-PAD is active");
    texts.SetCurrentLanguage(0);
    EXPECT_EQ(PadStatusText(texts, defaultPad), L"Standard-PAD ist aktiv");
    EXPECT_EQ(PadStatusText(texts, ownPad), L"Eigenes-PAD ist aktiv");
}

TEST(DialogState, IdleResetAndCurrentDialog) {
    MainState m;
    DialogState& s = m.Dialogs;
    s.IdleSeconds = 30;
    // ResetIdle sets the idle count back to zero as long as the program timer has not expired.
    s.ResetIdle();
    EXPECT_EQ(s.IdleSeconds.load(), 0);
    s.IdleSeconds = 30;
    s.ProgramTimerExpired = true;
    s.ResetIdle();  // an expired timer is never wound back
    EXPECT_EQ(s.IdleSeconds.load(), 30);

    auto* main = reinterpret_cast<HWND__*>(0x10);
    auto* dialog = reinterpret_cast<HWND__*>(0x20);
    // EnterDialog records the dialog as current, and LeaveDialog sets the current dialog back to
    // MainWindow, so MainWindow must be set first.
    s.MainWindow = main;
    s.EnterDialog(dialog);
    EXPECT_EQ(s.CurrentDialog.load(), dialog);
    s.LeaveDialog();
    EXPECT_EQ(s.CurrentDialog.load(), main);
}

TEST(DialogState, AHandedOverTextNeverStartsARunByItself) {
    MainState s;
    // The same parameter text may start a run by itself only when its origin is Direct.
    s.Run.SetParameterText(L"\"C:\\a.txt\" \"/E\"", RunOrigin::HandedOver);
    EXPECT_FALSE(s.Run.MayStartByItself());
    s.Run.SetParameterText(L"\"C:\\a.txt\" \"/E\"", RunOrigin::Direct);
    EXPECT_TRUE(s.Run.MayStartByItself());
}

// The work loops see the main program's one state: the cancel word, the
// idle count and the timer flag they get are the dialogs' own, and the
// records are the session's.
TEST(DialogState, TheWorkLoopsSeeTheOneState) {
    MainState s;
    s.Run.usbAdfs = true;
    s.Run.bound.programDrive = L"E:";
    s.Run.countRefused = true;
    // The cancel word, idle count, timer flag and records are compared by address, so run points
    // into s and s must outlive it. The flags and the program drive are compared by value.
    const CryptRun run = MakeCryptRun(s.Run);
    EXPECT_EQ(run.cancel, &s.Dialogs.CancelRequested);
    EXPECT_EQ(run.idleSeconds, &s.Dialogs.IdleSeconds);
    EXPECT_EQ(run.programTimerExpired, &s.Dialogs.ProgramTimerExpired);
    EXPECT_EQ(run.files, &s.Run.files);
    EXPECT_EQ(run.objects, &s.Run.objects);
    EXPECT_EQ(run.drives, &s.Run.drives);
    EXPECT_EQ(run.totals, &s.Run.totals);
    EXPECT_EQ(run.stats, &s.Run.stats);
    EXPECT_TRUE(run.usbAdfs);
    EXPECT_TRUE(run.countRefused);
    EXPECT_EQ(run.programDrive, L"E:");
}

TEST(WorkBuffer, OneMebibyteUntilReleased) {
    MainState s;
    // No buffer exists until AllocateWorkBuffer succeeds, and ReleaseWorkBuffer empties it again;
    // 1048576 bytes is 1024 times 1024.
    EXPECT_TRUE(s.WorkBuffer().empty());
    ASSERT_TRUE(s.AllocateWorkBuffer());
    EXPECT_EQ(s.WorkBuffer().size(), 1048576u);
    s.ReleaseWorkBuffer();
    EXPECT_TRUE(s.WorkBuffer().empty());
}

}  // namespace
