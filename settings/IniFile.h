// The settings file mvt.ini: read into a bound settings object and favourites
// list, and written back from them as a whole new file.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Outcome.h"
#include "settings/IniData.h"
#include "settings/IniFav.h"

class C_MVT_INIFILE {
  public:
    static constexpr std::uint64_t kMaxFileSize = 10485760;

    // What a read that ended Done found: the file read in, or no file (the
    // settings and favourites are left as they were).
    enum class Found { Read, Missing };

    // Neither is owned; the favourites may stay unbound.
    void SetFavoritesObject(C_MVT_INI_FAV* fav) { fav_ = fav; }
    void SetSettingsObject(C_MVT_INI_DATA* data) { data_ = data; }

    const std::wstring& IniPath() const { return path_; }
    void SetIniPath(const std::wstring& path) { path_ = path; }
    std::int32_t DetectEncoding() const { return detect_ ? 1 : 0; }
    std::int32_t IsLoaded() const { return loaded_ ? 1 : 0; }

    // Effective on the first call only.
    void InitIniFile(const std::wstring& path, std::int32_t detect);
    void SetIniDefaults();
    // Both end Refused while no settings object with its constants is bound
    // or no path is set; Failed with the system's error where the file
    // system failed, and a read Failed without one for a file too large to
    // be ours. Neither tells a text: the caller chooses what it says.
    [[nodiscard]] platform::Result<Found> ReadIniFile();
    [[nodiscard]] platform::Outcome WriteIniFile();
    // Done with the file read in.
    static bool WasRead(const platform::Result<Found>& r) { return r.Ok() && r.Value() == Found::Read; }

    // How the finished file reaches the disk; a test puts a failing one here.
    using Writer = bool (*)(const std::wstring& path, std::span<const std::uint8_t> data, std::uint32_t& err);
    void SetWriter(Writer w) { writer_ = w; }

  private:
    std::wstring path_;
    C_MVT_INI_DATA* data_ = nullptr;
    C_MVT_INI_FAV* fav_ = nullptr;
    bool detect_ = false;
    bool loaded_ = false;
    bool initialised_ = false;
    Writer writer_ = nullptr;
};

namespace ini {

// The keys of the file in their fixed order.
struct IniKey {
    const wchar_t* key;
    IniSetting setting;  // IniSetting::Count for "LinkLabel="
};
extern const IniKey kIniKeys[32];
// After them, only while it names a drive: the drives whose deleted sources
// were left readable (C_MVT_INI_DATA::I_UNWIPEDDRIVES).
inline constexpr wchar_t kUnwipedDrivesKey[] = L"UnwipedDrives=";

// The file's bytes as text: UTF-16 LE, or with detect set and no sign of
// UTF-16, the system's ANSI code page.
std::wstring DecodeIniBytes(std::span<const std::uint8_t> bytes, bool detect);
// Defaults first, then the text's settings and favourites (when bound).
void ApplyIniText(const std::wstring& text, C_MVT_INI_DATA& data, C_MVT_INI_FAV* fav);
// The leading decimal number of a value, rounded half to even and held to
// the signed 32-bit range; 0 when the text does not start with a number.
std::int32_t ReadIniNumber(const std::wstring& text);
// The whole file as written: UTF-16 LE with its byte-order mark, CR LF lines.
std::vector<std::uint8_t> FormatIniFile(const C_MVT_INI_DATA& data, const C_MVT_INI_FAV* fav);

}  // namespace ini
