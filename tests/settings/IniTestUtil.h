// Helpers shared by the settings-file tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Utf16.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "util/TestFiles.h"

namespace initest {

using testutil::AsBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// The constants that the main program, the initialisation program and setup use.
inline void SetUpAsMainProgram(C_MVT_INI_DATA& d) { d.SETCONST(L"Morvantide", -1, 6, 64); }

// UTF-16 LE bytes of the text, with the byte-order mark when asked.
inline std::vector<std::uint8_t> Utf16(const std::wstring& text, bool bom = true) {
    return platform::WideToUtf16Le(text, bom);
}

inline std::vector<std::wstring> FavList(const C_MVT_INI_FAV& f) {
    std::vector<std::wstring> out;
    for (std::int32_t i = f.P_FAVLBOUND(); i <= f.P_FAVUBOUND(); ++i) out.push_back(f.GETFAVORIT(i));
    return out;
}

// A file system made of a table: paths compare without regard to case, as on Windows.
class FakeFs final : public FavFileSystem {
  public:
    std::vector<std::wstring> roots, folders, files;
    std::vector<std::wstring> DriveRoots() const override { return roots; }
    bool IsFolder(const std::wstring& p) const override { return Has(folders, p); }
    bool IsFile(const std::wstring& p) const override { return Has(files, p); }
    std::wstring FullPath(const std::wstring& p) const override { return p; }

  private:
    static std::wstring Up(std::wstring s) {
        for (auto& c : s) c = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
        return s;
    }
    static bool Has(const std::vector<std::wstring>& v, const std::wstring& p) {
        for (const auto& x : v) {
            if (Up(x) == Up(p)) return true;
        }
        return false;
    }
};

}  // namespace initest
