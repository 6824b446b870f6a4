// The main program as start-up binds it, over a folder of the test's: its
// paths, its data folder and every object bound to them. The test program
// links app.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/MainProgram.h"
#include "app/MainState.h"
#ifdef _WIN32
#include "app/MainStateWin.h"
#endif

namespace testutil {

// Paths from `programFile` beside fixed system folders, so that nothing
// depends on the machine; with no program file, from this test program's
// own file as start-up finds it. `beforeBinding` sets what the binding
// copies (the program drive, the USB mode).
inline std::unique_ptr<MainProgram> BindProgram(const std::wstring& dataFolder, const std::wstring& programFile = {},
                                                const std::function<void(MainState&)>& beforeBinding = {}) {
    auto p = std::make_unique<MainProgram>();
    MainState& s = p->State;
    if (programFile.empty()) {
#ifdef _WIN32
        FillMainPaths(s, nullptr);
#else
        ADD_FAILURE() << "only a Windows test program has a program file of its own";
#endif
    } else {
        PathSources src;
        src.programFile = programFile;
        src.windowsFolder = L"C:\\Windows";
        src.programFilesFolder = L"C:\\Program Files";
        src.appDataFolder = L"C:\\Users\\u\\AppData\\Roaming\\";
        src.programDriveRoot = programFile.substr(0, 2);
        s.Paths = BuildMainPaths(src);
    }
    SetDataFolder(s.Paths, dataFolder);
    if (beforeBinding) beforeBinding(s);
    BindMainProgram(*p);
    return p;
}

}  // namespace testutil
