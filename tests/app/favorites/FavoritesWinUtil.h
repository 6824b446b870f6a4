// The favourites window in a test: a main program bound as start-up binds
// it around a data folder of the test's own, the window shown on a thread
// of its own (as the main window's thread shows it), and the ways a person
// reaches it: its buttons, its message boxes, a drop, the common dialogs.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FavoritesDialogWin.h"
#include "app/MainProgram.h"
#include "ui/DialogHelpersWin.h"
#include "ui/UiDriver.h"

namespace favtest {

struct Options {
    std::vector<std::wstring> favorites;
    std::wstring settings;      // more lines of the settings section, CR LF each
    int language = C_LANGUAGE::EnglishIndex();
    int slot = C_MVT_PHRFILE::PHR_SLOT_A();
    bool usbMode = false;
    std::wstring programDrive;  // empty: the test program's own
};

// Writes mvt.ini (UTF-16 LE with its mark) into the folder; returns the
// bytes written, for a test that the file stays as it was.
std::vector<std::uint8_t> WriteSettingsFile(const std::wstring& folder, const Options& o);

// A main program over the data folder, its settings file read, the default
// PAD and a passphrase in channel A, the given channel active.
std::unique_ptr<MainProgram> MakeProgram(const std::wstring& dataFolder, const Options& o);

// The favourites of a settings file as the program would read them.
std::vector<std::wstring> FavoritesInFile(const std::wstring& settingsFile);
// One setting of a settings file, by its key ("FavWinWidth=").
int SettingInFile(const std::wstring& settingsFile, const wchar_t* key);

// The window on a thread of its own: through the Favourites command, or
// alone. The destructor ends whatever still shows.
class ShownWindow {
  public:
    // openFiles: the open-file dialog of a window shown alone (null: the system's).
    ShownWindow(MainProgram& program, bool throughCommand, const OpenFilesSeam* openFiles = nullptr);
    ~ShownWindow();
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    // The window once its first refill is done; nullptr when it never came.
    HWND WaitReady();
    HWND Window() const { return window_; }
    bool WaitClosed();
    bool Closed() const { return done_; }
    // What the window gave, once it has closed (shown without the command).
    const FavoritesResult& Result() const { return result_; }

  private:
    MainProgram& program_;
    HWND window_ = nullptr;
    FavoritesResult result_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

struct Row {
    std::wstring name, folder;
    int image = 0;  // I_IMAGENONE (-2) without an icon
    bool selected = false;
};
std::vector<Row> Rows(HWND window);

// Once a sign of a handler's work shows, a sent message returns only when
// that handler is done (the window's thread takes sent messages between
// handlers), so the rest of its work shows too.
void Settle(HWND window);

bool Shows(HWND window, int id);
bool Enabled(HWND window, int id);

// A dialog that this window owns (a message box, a common dialog).
HWND WaitForOwned(HWND owner, const std::wstring& caption = {}, ui::Millis timeout = ui::kWaitTimeout);
// Reads the owned message box, presses the button and waits until it is gone.
std::wstring AnswerBox(HWND owner, int button);

// Names dropped onto the window at a point of its client area.
void DropFiles(HWND window, const std::vector<std::wstring>& names, POINT clientPoint);
POINT ListCentre(HWND window);

// Add, then the item of the pop-up menu (0 Add file, 1 Add Folder).
bool ChooseAddItem(HWND window, int item);
// The real open-file dialog: names from one folder chosen and opened.
bool ChooseFiles(HWND window, const std::wstring& folder, const std::vector<std::wstring>& names);
// The real folder dialog: the folder selected and OK pressed.
bool ChooseFolder(HWND window, const std::wstring& folder);

}  // namespace favtest
