#include "settings/IniFile.h"

#include <climits>

#include "platform/File.h"
#include "platform/Utf16.h"
#include "settings/IniSystem.h"

namespace ini {

const IniKey kIniKeys[32] = {
    {L"EncryptKeyLen=", IniSetting::I_ENCRYPTKEYLEN},
    {L"SaveDelAfterEncrypt=", IniSetting::I_KILLAFTERENCRYPTFILE},
    {L"SaveDelAfterEncryptRound=", IniSetting::I_WIPEAFTERENCRYPTFILEPASS},
    {L"SaveDelAfterDecrypt=", IniSetting::I_KILLAFTERDECRYPTFILE},
    {L"SaveDelAfterDecryptRound=", IniSetting::I_WIPEAFTERDECRYPTFILEPASS},
    {L"SaveDelAfterEncryptHD=", IniSetting::I_WIPEAFTERENCRYPTHD},
    {L"SaveDelAfterEncryptHDRound=", IniSetting::I_WIPEAFTERENCRYPTHDPASS},
    {L"SaveDelMenuRound=", IniSetting::I_SAVEKILLMENUROUND},
    {L"ViewSplash=", IniSetting::I_VIEWSPLASH},
    {L"StartWinMode=", IniSetting::I_STARTWINMODE},
    {L"MainWithoutButtons=", IniSetting::I_MAINWITHOUTBUTTONS},
    {L"SendToLink=", IniSetting::I_SENDTOLINK},
    {L"SendToLinkDelete=", IniSetting::I_SENDTOLINKDELETE},
    {L"DesktopLink=", IniSetting::I_DESKTOPLINK},
    {L"DesktopLinkDelete=", IniSetting::I_DESKTOPLINKDELETE},
    {L"LinkLabel=", IniSetting::Count},
    {L"ViewMsgReady=", IniSetting::I_VIEWMSGREADY},
    {L"ViewStatusMB=", IniSetting::I_VIEWSTATUSMB},
    {L"WinTopMost=", IniSetting::I_WINTOPMOST},
    {L"PhraseMinLen=", IniSetting::I_PHRASEMINLEN},
    {L"FavWinWidth=", IniSetting::I_FAVWINWIDTH},
    {L"FavWinHeight=", IniSetting::I_FAVWINHEIGHT},
    {L"ProgramTimer=", IniSetting::I_PROGRAMTIMER},
    {L"ProcessCancel=", IniSetting::I_PROCESSCANCEL},
    {L"EnableProcessCancel=", IniSetting::I_ENABLEPROCESSCANCEL},
    {L"ChecksumPad=", IniSetting::I_CHECKSUMPAD},
    {L"PADinfo=", IniSetting::I_PADINFO},
    {L"FileTimeStamp=", IniSetting::I_FILETIMESTAMP},
    {L"StarterMode=", IniSetting::I_STARTERMODE},
    {L"ADFS=", IniSetting::I_ADFS},
    {L"MSG_EXCLUDED_SYSTEM_FILES=", IniSetting::I_MSG_EXCLUDED_SYSTEM_FILES},
    {L"Language=", IniSetting::I_LANGUAGE},
};

namespace {

constexpr std::size_t kMaxValueLength = 255;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool HasControl(const std::wstring& s) {
    for (wchar_t c : s) {
        if (static_cast<std::uint32_t>(c) < 0x20) return true;
    }
    return false;
}

// CR LF, a lone CR and a lone LF all end a line.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::wstring CleanLine(const std::wstring& line) {
    std::wstring s = TrimBlanks(line);
    if (!s.empty() && s.front() == L'\xFEFF') s = TrimBlanks(s.substr(1));
    if (!s.empty() && s.front() == L';') s.clear();
    return s;
}

bool IsFavoritesHeader(const std::wstring& line) {
    static const std::wstring kHeader = L"[favorites]";
    if (line.size() < kHeader.size()) return false;
    for (std::size_t i = 0; i < kHeader.size(); ++i) {
        wchar_t c = line[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
        if (c != kHeader[i]) return false;
    }
    return true;
}

// A favourite as the file holds it, or empty when the line gives none.
std::wstring FavoriteFromLine(const std::wstring& line) {
    std::wstring s = line;
    const auto eq = s.find(L'=');
    if (eq != std::wstring::npos) s.erase(0, eq + 1);
    const auto first = s.find_first_not_of(L" \"");
    if (first == std::wstring::npos) return {};
    s = s.substr(first, s.find_last_not_of(L" \"") - first + 1);
    // Blanks that stood before a trailing backslash go too: Windows drops
    // them from a path, and written back they would not read the same.
    while (!s.empty() && (s.back() == L'\\' || s.back() == L' ')) s.pop_back();
    if (s.empty()) return {};
    // A quote left inside would end the path early in a parameter text and
    // let the rest pass as switches; a control character names no file.
    if (s.find(L'"') != std::wstring::npos || HasControl(s)) return {};
    if (s.size() == 2 && s[1] == L':') s += L'\\';
    return s;
}

}  // namespace

std::int32_t ReadIniNumber(const std::wstring& t) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = t[i++] == L'-';
    std::string digits;  // every mantissa digit, the point left out
    long long point = 0;  // digits before the decimal point
    while (i < t.size() && IsDigit(t[i])) digits.push_back(static_cast<char>(t[i++])), ++point;
    if (i < t.size() && t[i] == L'.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) digits.push_back(static_cast<char>(t[i++]));
    }
    if (digits.empty()) return 0;
    if (i < t.size() && (t[i] == L'e' || t[i] == L'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < t.size() && (t[j] == L'+' || t[j] == L'-')) expNegative = t[j++] == L'-';
        if (j < t.size() && IsDigit(t[j])) {
            long long exp = 0;
            for (; j < t.size() && IsDigit(t[j]); ++j) exp = std::min(exp * 10 + (t[j] - L'0'), 1000000LL);
            point += expNegative ? -exp : exp;
        }
    }
    // The value is 0.digits times ten to the power of point; work on the
    // decimal text so that halves round exactly.
    std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return 0;
    digits.erase(0, lead);
    point -= static_cast<long long>(lead);

    unsigned long long magnitude = 0;
    if (point > 10) {
        magnitude = ULLONG_MAX;  // at least 10^10: beyond the range either way
    } else {
        if (point > 0) {
            for (long long k = 0; k < point; ++k) {
                const auto d = static_cast<std::size_t>(k) < digits.size() ? digits[static_cast<std::size_t>(k)] - '0' : 0;
                magnitude = magnitude * 10 + static_cast<unsigned>(d);
            }
        }
        if (point >= 0 && static_cast<std::size_t>(point) < digits.size()) {
            const auto p = static_cast<std::size_t>(point);
            const char first = digits[p];
            const bool more = digits.find_first_not_of('0', p + 1) != std::string::npos;
            if (first > '5' || (first == '5' && (more || (magnitude & 1)))) ++magnitude;
        }
    }
    if (negative) return magnitude >= 2147483648ULL ? INT32_MIN : -static_cast<std::int32_t>(magnitude);
    return magnitude >= 2147483647ULL ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

std::wstring DecodeIniBytes(std::span<const std::uint8_t> bytes, bool detect) {
    bool utf16 = true;
    if (detect && !(bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)) {
        utf16 = false;
        if (bytes.size() > 2) {
            for (std::size_t i = 2; i < bytes.size() && !utf16; ++i) utf16 = bytes[i] == 0;
        }
    }
    return utf16 ? platform::Utf16LeToWide(bytes) : AnsiToWide(bytes);
}

void ApplyIniText(const std::wstring& text, C_MVT_INI_DATA& data, C_MVT_INI_FAV* fav) {
    std::vector<std::wstring> lines = SplitLines(text);
    for (auto& line : lines) line = CleanLine(line);

    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && IsFavoritesHeader(lines[i])) {
            header = i;
            lines[i].clear();
            break;
        }
    }

    if (fav) {
        fav->FAVINIT();
        for (std::size_t i = header; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            const std::wstring path = FavoriteFromLine(lines[i]);
            if (!path.empty()) fav->ADDFAVORIT(path);
        }
    }

    data.SetDefaults();
    for (std::size_t i = 0; i < header; ++i) {
        const std::wstring& line = lines[i];
        const auto eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring value = CutText(TrimBlanks(line.substr(eq + 1)), kMaxValueLength);
        if (value.empty()) continue;
        const std::wstring key = TrimBlanks(line.substr(0, eq + 1));
        if (key == kUnwipedDrivesKey) {
            data.I_UNWIPEDDRIVES(value);
            continue;
        }
        for (const auto& k : kIniKeys) {
            if (key != k.key) continue;
            if (k.setting == IniSetting::Count)
                data.I_LINKLABEL(value);
            else
                data.Set(k.setting, ReadIniNumber(value));
            break;
        }
    }

    // The passphrase limits as a pair: each within the program's range, the
    // minimum not above the maximum.
    const std::int32_t lo = data.P_PHRMINLEN(), hi = data.P_PHRMAXLEN();
    if (data.I_PHRASEMINLEN() < lo || data.I_PHRASEMINLEN() > hi) data.I_PHRASEMINLEN(lo);
    if (data.I_PHRASEMAXLEN() < lo || data.I_PHRASEMAXLEN() > hi) data.I_PHRASEMAXLEN(hi);
    if (data.I_PHRASEMINLEN() > data.I_PHRASEMAXLEN()) {
        const std::int32_t min = data.I_PHRASEMINLEN();
        data.I_PHRASEMINLEN(data.I_PHRASEMAXLEN());
        data.I_PHRASEMAXLEN(min);
    }
}

std::vector<std::uint8_t> FormatIniFile(const C_MVT_INI_DATA& data, const C_MVT_INI_FAV* fav) {
    std::wstring text = L"\xFEFF[" + data.P_PRODUCTNAME() + L"]\r\n";
    for (const auto& k : kIniKeys) {
        text += k.key;
        text += k.setting == IniSetting::Count ? TrimBlanks(data.I_LINKLABEL()) : std::to_wstring(data.Get(k.setting));
        text += L"\r\n";
    }
    // Written only while it holds a drive: every other file keeps the
    // layout that the suite's other programs and older versions know.
    if (!data.I_UNWIPEDDRIVES().empty()) text += kUnwipedDrivesKey + data.I_UNWIPEDDRIVES() + L"\r\n";
    if (fav) {
        text += L"\r\n[Favorites]\r\n";
        for (std::int32_t i = fav->P_FAVLBOUND(); i <= fav->P_FAVUBOUND(); ++i) {
            const std::wstring path = fav->GETFAVORIT(i);
            // A line break inside a path would turn its tail into a line of its own.
            if (path.empty() || HasControl(path)) continue;
            // The reader keeps what follows a line's first "=", and takes a
            // leading ";" for a comment: a leading "=" brings such paths back whole.
            if (path.find(L'=') != std::wstring::npos || path.front() == L';' || path.front() == L'\xFEFF')
                text += L'=';
            text += path;
            text += L"\r\n";
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2);
    platform::AppendUtf16Le(out, text);
    return out;
}

}  // namespace ini

namespace {

// Every file-system failure carries a system error, also when the seam gave none.
platform::Outcome FileFailed(std::uint32_t err, const std::wstring& path) {
    constexpr std::uint32_t kGeneralFailure = 31;
    return platform::Outcome::Failed(0, platform::SystemError(err == 0 || err > INT32_MAX ? kGeneralFailure : err),
                                     path);
}

}  // namespace

void C_MVT_INIFILE::InitIniFile(const std::wstring& path, std::int32_t detect) {
    if (initialised_) return;
    path_ = path;
    detect_ = detect != 0;
    initialised_ = true;
}

void C_MVT_INIFILE::SetIniDefaults() {
    if (data_) data_->SetDefaults();
}

platform::Result<C_MVT_INIFILE::Found> C_MVT_INIFILE::ReadIniFile() {
    using platform::Outcome;
    if (!data_ || !data_->P_SETCONST() || path_.empty()) return Outcome::Refused(0, path_);
    if (!platform::FileExists(path_)) return {Outcome::Done(), Found::Missing};

    std::vector<std::uint8_t> bytes;
    {
        std::uint32_t err = 0;
        platform::File f;
        // Shared for delete as well: a reader never stops a writer's rename.
        if (!f.Open(path_, platform::Access::Read, platform::Disposition::OpenExisting,
                    platform::kShareRead | platform::kShareWrite | platform::kShareDelete,
                    platform::kFlagSequentialScan, err))
            return FileFailed(err, path_);
        std::uint64_t size = 0;
        if (!f.Size(size, err)) return FileFailed(err, path_);
        if (size > kMaxFileSize) return Outcome::Failed(0, {}, path_);
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t have = 0;
        while (have < bytes.size()) {
            std::size_t got = 0;
            if (!f.Read(bytes.data() + have, bytes.size() - have, got, err)) return FileFailed(err, path_);
            if (got == 0) break;  // shorter than it was a moment ago
            have += got;
        }
        bytes.resize(have);
    }

    ini::ApplyIniText(ini::DecodeIniBytes(bytes, detect_), *data_, fav_);
    loaded_ = true;
    return {Outcome::Done(), Found::Read};
}

platform::Outcome C_MVT_INIFILE::WriteIniFile() {
    using platform::Outcome;
    if (!data_ || !data_->P_SETCONST() || path_.empty()) return Outcome::Refused(0, path_);
    // A read-only file stays as it is. Windows refuses to rename over one, but
    // not every system that runs us does, so the rule is kept here.
    if (ini::IsReadOnlyFile(path_)) return FileFailed(platform::winerr::kAccessDenied, path_);
    const std::vector<std::uint8_t> bytes = ini::FormatIniFile(*data_, fav_);
    // Never delete-then-write: the old file stays whole until the new one is.
    std::uint32_t err = 0;
    const Writer write = writer_ ? writer_ : &platform::WriteFileAtomic;
    if (!write(path_, bytes, err)) return FileFailed(err, path_);
    return Outcome::Done();
}
