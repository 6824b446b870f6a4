// The settings object: every user setting of the suite with its default and
// its validity rule, plus the constants each program fixes once at start-up.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The integer settings in property order, which is also the key order of the
// settings file (where I_PHRASEMAXLEN has no line).
enum class IniSetting : int {
    I_ENCRYPTKEYLEN,
    I_KILLAFTERENCRYPTFILE,
    I_WIPEAFTERENCRYPTFILEPASS,
    I_KILLAFTERDECRYPTFILE,
    I_WIPEAFTERDECRYPTFILEPASS,
    I_WIPEAFTERENCRYPTHD,
    I_WIPEAFTERENCRYPTHDPASS,
    I_SAVEKILLMENUROUND,
    I_VIEWSPLASH,
    I_STARTWINMODE,
    I_MAINWITHOUTBUTTONS,
    I_SENDTOLINK,
    I_SENDTOLINKDELETE,
    I_DESKTOPLINK,
    I_DESKTOPLINKDELETE,
    I_VIEWMSGREADY,
    I_VIEWSTATUSMB,
    I_WINTOPMOST,
    I_PHRASEMINLEN,
    I_PHRASEMAXLEN,
    I_FAVWINWIDTH,
    I_FAVWINHEIGHT,
    I_PROGRAMTIMER,
    I_PROCESSCANCEL,
    I_ENABLEPROCESSCANCEL,
    I_CHECKSUMPAD,
    I_PADINFO,
    I_FILETIMESTAMP,
    I_STARTERMODE,
    I_ADFS,
    I_MSG_EXCLUDED_SYSTEM_FILES,
    I_LANGUAGE,
    Count
};
constexpr int kIniSettingCount = static_cast<int>(IniSetting::Count);

#define MVT_INI_PROPERTY(name)                                                     \
    std::int32_t name() const { return Get(IniSetting::name); }                    \
    void name(std::int32_t v) { Set(IniSetting::name, v); }

// A kept drive: its letter ("T:") and the serial number of its volume,
// when known.
struct UnwipedDrive {
    std::wstring drive;
    std::optional<std::uint32_t> serial;
    bool operator==(const UnwipedDrive&) const = default;
};

class C_MVT_INI_DATA {
  public:
    static constexpr std::size_t kLinkLabelBuffer = 64;

    std::int32_t P_SETCONST() const { return setConst_ ? 1 : 0; }
    const std::wstring& P_PRODUCTNAME() const { return productName_; }
    std::int32_t P_LINKLABELMAXLEN() const { return linkLabelMaxLen_; }
    std::int32_t P_PHRMINLEN() const { return phrMinLen_; }
    std::int32_t P_PHRMAXLEN() const { return phrMaxLen_; }

    MVT_INI_PROPERTY(I_ENCRYPTKEYLEN)
    MVT_INI_PROPERTY(I_KILLAFTERENCRYPTFILE)
    MVT_INI_PROPERTY(I_WIPEAFTERENCRYPTFILEPASS)
    MVT_INI_PROPERTY(I_KILLAFTERDECRYPTFILE)
    MVT_INI_PROPERTY(I_WIPEAFTERDECRYPTFILEPASS)
    MVT_INI_PROPERTY(I_WIPEAFTERENCRYPTHD)
    MVT_INI_PROPERTY(I_WIPEAFTERENCRYPTHDPASS)
    MVT_INI_PROPERTY(I_SAVEKILLMENUROUND)
    MVT_INI_PROPERTY(I_VIEWSPLASH)
    MVT_INI_PROPERTY(I_STARTWINMODE)
    MVT_INI_PROPERTY(I_MAINWITHOUTBUTTONS)
    MVT_INI_PROPERTY(I_SENDTOLINK)
    MVT_INI_PROPERTY(I_SENDTOLINKDELETE)
    MVT_INI_PROPERTY(I_DESKTOPLINK)
    MVT_INI_PROPERTY(I_DESKTOPLINKDELETE)
    const std::wstring& I_LINKLABEL() const { return linkLabel_; }
    void I_LINKLABEL(const std::wstring& label);
    MVT_INI_PROPERTY(I_VIEWMSGREADY)
    MVT_INI_PROPERTY(I_VIEWSTATUSMB)
    MVT_INI_PROPERTY(I_WINTOPMOST)
    MVT_INI_PROPERTY(I_PHRASEMINLEN)
    MVT_INI_PROPERTY(I_PHRASEMAXLEN)
    MVT_INI_PROPERTY(I_FAVWINWIDTH)
    MVT_INI_PROPERTY(I_FAVWINHEIGHT)
    MVT_INI_PROPERTY(I_PROGRAMTIMER)
    MVT_INI_PROPERTY(I_PROCESSCANCEL)
    MVT_INI_PROPERTY(I_ENABLEPROCESSCANCEL)
    MVT_INI_PROPERTY(I_CHECKSUMPAD)
    MVT_INI_PROPERTY(I_PADINFO)
    MVT_INI_PROPERTY(I_FILETIMESTAMP)
    MVT_INI_PROPERTY(I_STARTERMODE)
    MVT_INI_PROPERTY(I_ADFS)
    MVT_INI_PROPERTY(I_MSG_EXCLUDED_SYSTEM_FILES)
    MVT_INI_PROPERTY(I_LANGUAGE)

    // The drives where a run that the program's end broke off left deleted
    // sources readable, as "T:1A2B-3C4D;U:": each drive letter with the
    // serial number of the volume it held, kept until that volume's free
    // space is wiped, so that the next start can say so. A stick that comes
    // back under another letter's volume is told apart by its serial; an
    // entry without one (older versions wrote letters only) stands for
    // whatever volume the letter holds. Anything else is dropped, and so is
    // an entry named twice.
    const std::wstring& I_UNWIPEDDRIVES() const { return unwipedDrives_; }
    void I_UNWIPEDDRIVES(const std::wstring& list);
    // The same entries one by one, and one added or taken away; true when
    // the list changed. A root ("T:\") names its drive.
    std::vector<UnwipedDrive> UnwipedDrives() const;
    bool AddUnwipedDrive(const std::wstring& drive, std::optional<std::uint32_t> serial);
    // Takes away every entry that stands for this volume: the letter's
    // entries with its serial, and those without a serial.
    bool RemoveUnwipedDrive(const std::wstring& drive, std::optional<std::uint32_t> serial);
    // Whether an entry stands for the volume now in the drive: the same
    // letter, with that serial or without one.
    bool KeepsUnwipedVolume(const std::wstring& drive, std::optional<std::uint32_t> serial) const;

    // Effective on the first call only.
    void SETCONST(const std::wstring& productName, std::int32_t linkLabelMaxLen, std::int32_t phrMinLen,
                  std::int32_t phrMaxLen);

    // Access by setting, for the settings file. Set applies the setting's rule.
    std::int32_t Get(IniSetting s) const { return values_[static_cast<std::size_t>(s)]; }
    void Set(IniSetting s, std::int32_t v);
    std::int32_t Default(IniSetting s) const;
    // Every setting, the label included, to its default.
    void SetDefaults();

  private:
    std::array<std::int32_t, kIniSettingCount> values_{};
    std::wstring linkLabel_;
    std::wstring unwipedDrives_;
    std::wstring productName_ = L"Morvantide";
    std::int32_t linkLabelMaxLen_ = 64;
    std::int32_t phrMinLen_ = 6;
    std::int32_t phrMaxLen_ = 32768;
    bool setConst_ = false;
};

#undef MVT_INI_PROPERTY

namespace ini {
// Blanks (U+0020 only) removed at both ends.
std::wstring TrimBlanks(const std::wstring& s);
// At most n characters, never ending inside a UTF-16 surrogate pair.
std::wstring CutText(const std::wstring& s, std::size_t n);
}  // namespace ini
