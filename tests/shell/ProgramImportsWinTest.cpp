// No program imports a library that the loader might take from beside the
// program: every import is a known system library, or comctl32, which the
// manifest binds side by side. Proven on the built programs' import tables,
// and under Wine with a version.dll planted beside the programs that run
// from folders that others can write to (a downloads folder, the temporary
// folder that the elevated helper runs from).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(ProgramImports, EveryProgramImportsOnlyKnownSystemLibraries) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(p.name)));
        const std::vector<std::string> imports = ImportedLibraries(testutil::ReadBytes(p.path));
        // A table read wrongly would pass every program.
        EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end());
        for (const std::string& dll : imports) {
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

// Wine's load order for the program: a native version.dll beside it wins
// over Wine's own, as any DLL beside a program does on Windows (which
// ignores this key).
class PreferNativeVersion {
  public:
    explicit PreferNativeVersion(const std::wstring& exeName)
        : key_(L"Software\\Wine\\AppDefaults\\" + exeName) {
        const wchar_t value[] = L"native,builtin";
        EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), L"version", REG_SZ, value,
                                  sizeof(value)),
                  ERROR_SUCCESS);
    }
    ~PreferNativeVersion() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    PreferNativeVersion(const PreferNativeVersion&) = delete;
    PreferNativeVersion& operator=(const PreferNativeVersion&) = delete;

  private:
    std::wstring key_;
};

// A copy of the program beside the planted version.dll; it runs until it
// shows a window or ends, and the mark tells whether it loaded the plant.
struct PlantedRun {
    bool shown = false;
    std::optional<DWORD> exitCode;
    bool planted = false;
};

PlantedRun RunBesidePlant(const std::wstring& program, const std::wstring& name,
                          const std::vector<std::wstring>& args = {}) {
    testutil::TempDir dir{L"mvt_plant_"};
    PlantedRun run;
    EXPECT_TRUE(CopyFileW(program.c_str(), (dir / name).c_str(), FALSE));
    EXPECT_TRUE(CopyFileW(MVT_PLANTED_VERSION_DLL, (dir / L"version.dll").c_str(), FALSE));
    // The uninstaller reads the version block of the main program beside it.
    EXPECT_TRUE(CopyFileW(MVT_MVT_EXE, (dir / L"mvt.exe").c_str(), FALSE));
    {
        const PreferNativeVersion native(name);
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
        }
        run.exitCode = child.WaitExit(ui::Millis(run.shown ? 0 : 10000));
        child.Kill();
    }
    run.planted = GetFileAttributesW((dir / L"planted-version.used").c_str()) != INVALID_FILE_ATTRIBUTES;
    return run;
}

TEST(ProgramImports, APlantedVersionLibraryBesideTheProgramIsNeverLoaded) {
    // The plant works: a program that imports version.dll loads it.
    const PlantedRun importer = RunBesidePlant(MVT_VERSION_IMPORTER_EXE, L"importer.exe");
    ASSERT_TRUE(importer.planted) << "the planted library would not load even where it should";

    const struct {
        const wchar_t* name;
        const wchar_t* path;
        std::vector<std::wstring> args;
        bool window;  // it shows one; otherwise it ends by itself
    } cases[] = {
        {L"Morvantide2433f.exe", MVT_SETUP_EXE, {}, true},
        {L"install.exe", MVT_INSTALL_EXE, {L"Morvantide"}, false},  // ends: a parameter is missing
        {L"uninstall.exe", MVT_UNINSTALL_EXE, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const PlantedRun run = RunBesidePlant(c.path, c.name, c.args);
        EXPECT_EQ(run.shown, c.window);
        if (!c.window) {
            EXPECT_EQ(run.exitCode, std::optional<DWORD>(static_cast<DWORD>(-9)));
        }
        EXPECT_FALSE(run.planted);
    }
}

}  // namespace
