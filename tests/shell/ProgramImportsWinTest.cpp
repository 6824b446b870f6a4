// No program loads a library from beside itself. At its start it imports
// known system libraries only, which the loader maps from the system
// folder whatever lies beside the program; the rest (comctl32, which the
// manifest binds side by side, the shell, the file dialogs, COM) load
// later, after the search is limited. Proven on the built programs' import
// tables, and under Wine with a library planted beside each program under
// every name the programs load.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ui/UiDriver.h"
#include "util/TestFiles.h"

namespace {

const struct {
    const wchar_t* name;
    const wchar_t* path;
} kPrograms[] = {
    {L"mvt.exe", MVT_MVT_EXE},
    {L"init.exe", MVT_INIT_EXE},
    {L"Morvantide2433f.exe", MVT_SETUP_EXE},
    {L"install.exe", MVT_INSTALL_EXE},
    {L"uninstall.exe", MVT_UNINSTALL_EXE},
    {L"Morvantide.exe", MVT_STARTER_EXE},
};

// The KnownDLLs of Windows 7 to 11: the loader maps them from the system
// folder whatever lies beside the program. ntdll is always mapped already.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll",   "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll", "imagehlp.dll", "imm32.dll",   "kernel32.dll", "msctf.dll",
    "msvcrt.dll",   "normaliz.dll", "nsi.dll",     "ntdll.dll",   "ole32.dll",    "oleaut32.dll",
    "psapi.dll",    "rpcrt4.dll",  "sechost.dll",  "setupapi.dll", "shcore.dll",  "shell32.dll",
    "shlwapi.dll",  "user32.dll",  "wldap32.dll",  "ws2_32.dll",
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

// The names of the libraries a PE32+ file imports, at load time or (with
// withDelayed) also those its delay-load directory lists; a file that is
// not one fails the test.
std::vector<std::string> ImportedLibraries(const testutil::Bytes& file, bool withDelayed = true) {
    std::vector<std::string> names;
    const auto at = [&](std::size_t offset, std::size_t size) -> const std::uint8_t* {
        return offset + size <= file.size() ? file.data() + offset : nullptr;
    };
    IMAGE_DOS_HEADER dos;
    if (!at(0, sizeof(dos))) { ADD_FAILURE() << "too short"; return {}; }
    std::memcpy(&dos, file.data(), sizeof(dos));
    IMAGE_NT_HEADERS64 nt;
    const auto* ntBytes = at(static_cast<std::size_t>(dos.e_lfanew), sizeof(nt));
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || !ntBytes) { ADD_FAILURE() << "no PE header"; return {}; }
    std::memcpy(&nt, ntBytes, sizeof(nt));
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        { ADD_FAILURE() << "not PE32+"; return {}; }
    const std::size_t sectionsAt = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                   nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto* s = at(sectionsAt + i * sizeof(IMAGE_SECTION_HEADER), sizeof(IMAGE_SECTION_HEADER));
        if (!s) { ADD_FAILURE() << "section table cut"; return {}; }
        std::memcpy(&sections[i], s, sizeof(IMAGE_SECTION_HEADER));
    }
    // A relative virtual address as an offset into the file; 0 when none.
    const auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (const IMAGE_SECTION_HEADER& s : sections) {
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    };
    const auto nameAt = [&](DWORD rva) {
        const std::size_t o = fileOffset(rva);
        std::string name;
        while (o && o + name.size() < file.size() && file[o + name.size()] != 0)
            name += static_cast<char>(file[o + name.size()]);
        return Lower(name);
    };
    // Each table is a run of fixed-size entries that ends with an empty one.
    const auto walk = [&](int directory, std::size_t entrySize, std::size_t nameField) {
        const IMAGE_DATA_DIRECTORY& d = nt.OptionalHeader.DataDirectory[directory];
        if (d.VirtualAddress == 0) return;
        std::size_t o = fileOffset(d.VirtualAddress);
        for (;; o += entrySize) {
            const auto* entry = at(o, entrySize);
            if (!entry) { ADD_FAILURE() << "import table cut"; return; }
            DWORD nameRva = 0;
            std::memcpy(&nameRva, entry + nameField, sizeof(nameRva));
            if (nameRva == 0) return;
            names.push_back(nameAt(nameRva));
        }
    };
    walk(IMAGE_DIRECTORY_ENTRY_IMPORT, sizeof(IMAGE_IMPORT_DESCRIPTOR), offsetof(IMAGE_IMPORT_DESCRIPTOR, Name));
    if (withDelayed) walk(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, 32, 4);  // the delay-load descriptor's DllNameRVA
    return names;
}
std::vector<std::string> LoadTimeLibraries(const testutil::Bytes& file) { return ImportedLibraries(file, false); }

// The program's manifest binds common controls 6 side by side.
bool BindsCommonControls6(const std::wstring& path) {
    const HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return false;
    bool binds = false;
    if (const HRSRC r = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        if (const HGLOBAL g = LoadResource(image, r)) {
            const std::string text(static_cast<const char*>(LockResource(g)), SizeofResource(image, r));
            binds = text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"") != std::string::npos;
        }
    }
    FreeLibrary(image);
    return binds;
}

TEST(ProgramImports, EveryProgramImportsOnlyKnownSystemLibrariesAtItsStart) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(p.name)));
        const testutil::Bytes file = testutil::ReadBytes(p.path);
        const std::vector<std::string> atStart = LoadTimeLibraries(file);
        // A table read wrongly would pass every program.
        EXPECT_NE(std::find(atStart.begin(), atStart.end(), "kernel32.dll"), atStart.end());
        for (const std::string& dll : atStart) EXPECT_TRUE(kKnownDlls.count(dll)) << dll << " is no known system library";
        // Loaded later, from the system folder: comctl32 only as the
        // manifest binds it, the version that the windows are made for.
        for (const std::string& dll : ImportedLibraries(file)) {
            if (dll == "comctl32.dll")
                EXPECT_TRUE(BindsCommonControls6(p.path)) << "comctl32 without the side-by-side binding";
            else
                EXPECT_TRUE(kKnownDlls.count(dll)) << dll << " is no known system library";
        }
    }
}

// The shell, the file dialogs and COM load at their first call: a start
// that needs none of them does not wait for them. A function called but
// missing from the delay lists would come back as a load-time import.
TEST(ProgramImports, NoProgramLoadsShellFileDialogsOrComAtItsStart) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(p.name)));
        const std::vector<std::string> imports = LoadTimeLibraries(testutil::ReadBytes(p.path));
        EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end());
        for (const char* delayed : {"shell32.dll", "comdlg32.dll", "ole32.dll", "oleaut32.dll"})
            EXPECT_EQ(std::find(imports.begin(), imports.end(), delayed), imports.end()) << delayed;
    }
}

// The libraries that the programs load under Wine up to their first window
// or their end (the loader's trace) and that are no known system library:
// a file of such a name beside a program must never be loaded. Not here:
// kernelbase, ucrtbase, win32u and zlib1, which Wine's own known libraries
// import as the process is made, before any code of the program (Windows
// maps the first three as known libraries and has no zlib1); a plant of
// them would only stand in for Wine itself. version.dll, which Wine's
// user32 imports too, has a plant of its own that only the program's own
// use marks.
const wchar_t* const kLoadedByName[] = {
    L"comctl32.dll", L"uxtheme.dll", L"msimg32.dll", L"wtsapi32.dll", L"winex11.drv",
};

// Wine's load order for the program: a native library beside it wins over
// Wine's own, as any library beside a program does on Windows (which
// ignores this key).
class PreferNative {
  public:
    explicit PreferNative(const std::wstring& exeName) : key_(L"Software\\Wine\\AppDefaults\\" + exeName) {
        const std::wstring overrides = key_ + L"\\DllOverrides";
        const wchar_t value[] = L"native,builtin";
        std::vector<std::wstring> names(std::begin(kLoadedByName), std::end(kLoadedByName));
        names.push_back(L"version.dll");
        for (std::wstring name : names) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, L".dll") == 0) name.resize(name.size() - 4);
            EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, overrides.c_str(), name.c_str(), REG_SZ, value, sizeof(value)),
                      ERROR_SUCCESS);
        }
    }
    ~PreferNative() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    PreferNative(const PreferNative&) = delete;
    PreferNative& operator=(const PreferNative&) = delete;

  private:
    std::wstring key_;
};

// The file of the common controls loaded into the process; empty when
// none is.
std::wstring CommonControlsFile(HANDLE process) {
    HMODULE modules[1024];
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules, sizeof(modules), &needed, LIST_MODULES_ALL)) return {};
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < std::size(modules); ++i) {
        wchar_t path[MAX_PATH * 2] = {};
        if (!GetModuleFileNameExW(process, modules[i], path, static_cast<DWORD>(std::size(path)))) continue;
        std::wstring file = path;
        std::transform(file.begin(), file.end(), file.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
        if (file.size() > 13 && file.compare(file.size() - 13, 13, L"\\comctl32.dll") == 0) return file;
    }
    return {};
}

// Version 6 comes from its side-by-side assembly, not from the system
// folder. (Wine's one comctl32 answers 5.81 to DllGetVersion from either.)
bool IsCommonControls6(const std::wstring& file) {
    return file.find(L"\\winsxs\\") != std::wstring::npos &&
           file.find(L"_microsoft.windows.common-controls_6595b64144ccf1df_6.") != std::wstring::npos;
}

// A copy of the program beside the plants; it runs until it shows a window
// or ends, and the marks tell which plants it loaded.
struct PlantedRun {
    bool shown = false;
    std::optional<DWORD> exitCode;
    std::wstring commonControls;  // the file loaded, once shown
    std::vector<std::wstring> marks;
};

PlantedRun RunBesidePlants(const std::wstring& program, const std::wstring& name,
                           const std::vector<std::wstring>& args = {}) {
    testutil::TempDir dir{L"mvt_plant_"};
    PlantedRun run;
    // The uninstaller reads the version block of the main program beside it.
    EXPECT_TRUE(CopyFileW(MVT_MVT_EXE, (dir / L"mvt.exe").c_str(), FALSE));
    EXPECT_TRUE(CopyFileW(program.c_str(), (dir / name).c_str(), FALSE));
    EXPECT_TRUE(CopyFileW(MVT_PLANTED_VERSION_DLL, (dir / L"version.dll").c_str(), FALSE));
    for (const wchar_t* plant : kLoadedByName)
        EXPECT_TRUE(CopyFileW(MVT_PLANTED_LIBRARY_DLL, (dir / plant).c_str(), FALSE));
    {
        const PreferNative native(name);
        ui::ChildProcess child;
        EXPECT_EQ(child.Start(dir / name, args, dir.path), 0u);
        ui::WaitUntil([&] {
            run.shown = ui::FindTopWindow({L"", L"", child.Id()}) != nullptr;
            return run.shown || !child.Running();
        }, ui::Millis(30000));  // a loaded machine starts setup slowly
        if (run.shown) {
            // The uninstaller's checks read that version block on a worker.
            const DWORD id = child.Id();
            ui::WaitUntil([&] {
                for (HWND w : ui::FindTopWindows({L"", L"", id}))
                    if (HWND field = ui::FindControl(w, 1011); field && IsWindowVisible(field)) return true;
                return false;
            }, ui::Millis(name == L"uninstall.exe" ? 10000 : 0));
            run.commonControls = CommonControlsFile(child.Handle());
        }
        run.exitCode = child.WaitExit(ui::Millis(run.shown ? 0 : 10000));
        child.Kill();
    }
    WIN32_FIND_DATAW fd;
    const HANDLE find = FindFirstFileW((dir / L"planted-*.used").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do run.marks.push_back(fd.cFileName);
        while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    std::sort(run.marks.begin(), run.marks.end());
    return run;
}

TEST(ProgramImports, NoLibraryPlantedBesideAProgramIsEverLoaded) {
    // The plants work: a program that imports version.dll loads it, and
    // one that loads the other names by the plain search loads each.
    const PlantedRun importer = RunBesidePlants(MVT_VERSION_IMPORTER_EXE, L"importer.exe");
    ASSERT_EQ(importer.marks, std::vector<std::wstring>{L"planted-version.used"})
        << "the planted library would not load even where it should";
    const std::vector<std::wstring> names(std::begin(kLoadedByName), std::end(kLoadedByName));
    const PlantedRun loader = RunBesidePlants(MVT_PLANT_LOADER_EXE, L"loader.exe", names);
    EXPECT_EQ(loader.exitCode, std::optional<DWORD>(0));
    std::vector<std::wstring> every;
    for (const std::wstring& n : names) every.push_back(L"planted-" + n + L".used");
    std::sort(every.begin(), every.end());
    ASSERT_EQ(loader.marks, every) << "a planted library would not load even where it should";

    const struct {
        const wchar_t* name;
        const wchar_t* path;
        std::vector<std::wstring> args;
        std::optional<DWORD> exitCode;  // none: it shows a window
    } cases[] = {
        {L"mvt.exe", MVT_MVT_EXE, {}, std::nullopt},
        {L"init.exe", MVT_INIT_EXE, {}, std::nullopt},
        {L"Morvantide2433f.exe", MVT_SETUP_EXE, {}, std::nullopt},
        // The helper as setup starts it: it ends, refusing the files beside it.
        {L"install.exe", MVT_INSTALL_EXE, {L"MvtPlanted", L"0", L"0"}, static_cast<DWORD>(-4)},
        {L"uninstall.exe", MVT_UNINSTALL_EXE, {}, std::nullopt},
        {L"Morvantide.exe", MVT_STARTER_EXE, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const PlantedRun run = RunBesidePlants(c.path, c.name, c.args);
        EXPECT_EQ(run.shown, !c.exitCode.has_value());
        if (c.exitCode) {
            EXPECT_EQ(run.exitCode, c.exitCode);
        } else {
            // Loaded late, the common controls are still the version that
            // the manifest binds.
            EXPECT_TRUE(IsCommonControls6(run.commonControls)) << testing::PrintToString(run.commonControls);
        }
        EXPECT_EQ(run.marks, std::vector<std::wstring>{});
    }
}

}  // namespace
