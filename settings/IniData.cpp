/*
 * Keeps the integer settings, the link label and the list of unwiped drives, applying a
 * per-setting rule on each write, so each stored value is one the rule allows. kRules, indexed by
 * IniSetting, gives each setting its kind, default, fallback and allowed values. Set chooses the
 * stored value from it and Default reads it, except that the phrase-length limits come from
 * SETCONST. The drive list is kept as text and parsed again on each query; every change goes
 * through ParseList and ListText, which drop malformed and repeated entries and write the rest in
 * one form.
 */
#include "settings/IniData.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace ini {

// Only U+0020 counts as a blank and tabs stay, e.g. "  ab " gives "ab"; a text of blanks only
// gives empty.
std::wstring TrimBlanks(const std::wstring& s) {
    const auto first = s.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(L' ') - first + 1);
}

std::wstring CutText(const std::wstring& s, std::size_t n) {
    if (s.size() <= n) return s;
    std::wstring out = s.substr(0, n);
    // A high surrogate alone at the end would leave a broken character.
    if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
    return out;
}

}  // namespace ini

namespace {

// OneOf tests a bit mask, Range closed bounds a..b, PhraseMin and PhraseMax the limits fixed by
// SETCONST; Timer clamps, and Language keeps any value of 0 or more.
enum class Kind { OneOf, Range, PhraseMin, PhraseMax, Timer, Language };

// def is what SetDefaults stores; fallback is what Set stores for a value the rule refuses.
struct Rule {
    Kind kind;
    std::int32_t def;
    std::int32_t fallback;
    std::int32_t a = 0, b = 0;  // the bounds of a range
    std::uint32_t valid = 0;    // OneOf: bit v set when v is valid
};

// Each value must lie in 0..31, e.g. Bits({0, 1, 3, 7}) is 0x8B.
constexpr std::uint32_t Bits(std::initializer_list<int> values) {
    std::uint32_t m = 0;
    for (int v : values) m |= 1u << v;
    return m;
}

// In IniSetting order. The fallback is what an invalid value stores; where it
// differs from the default (PADinfo, MSG_EXCLUDED_SYSTEM_FILES, ...) the
// difference is deliberate: a broken line reads otherwise than a missing one.
const Rule kRules[kIniSettingCount] = {
    {Kind::OneOf, 8, 8, 0, 0, Bits({8})},                 // I_ENCRYPTKEYLEN
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_KILLAFTERENCRYPTFILE
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1, 3, 7})},        // I_WIPEAFTERENCRYPTFILEPASS
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_KILLAFTERDECRYPTFILE
    {Kind::OneOf, 0, 1, 0, 0, Bits({0, 1, 3, 7})},        // I_WIPEAFTERDECRYPTFILEPASS
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_WIPEAFTERENCRYPTHD
    {Kind::OneOf, 1, 1, 0, 0, Bits({1, 3, 7})},           // I_WIPEAFTERENCRYPTHDPASS
    {Kind::OneOf, 1, 1, 0, 0, Bits({1, 3, 7})},           // I_SAVEKILLMENUROUND
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_VIEWSPLASH
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_STARTWINMODE
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_MAINWITHOUTBUTTONS
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_SENDTOLINK
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_SENDTOLINKDELETE
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_DESKTOPLINK
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_DESKTOPLINKDELETE
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_VIEWMSGREADY
    {Kind::Range, 0, 0, 0, 20},                     // I_VIEWSTATUSMB
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_WINTOPMOST
    {Kind::PhraseMin, 0, 0},                        // I_PHRASEMINLEN
    {Kind::PhraseMax, 0, 0},                        // I_PHRASEMAXLEN
    {Kind::Range, 284, 284, 284, 1024},             // I_FAVWINWIDTH
    {Kind::Range, 120, 120, 120, 768},              // I_FAVWINHEIGHT
    {Kind::Timer, 0, 0},                            // I_PROGRAMTIMER
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_PROCESSCANCEL
    {Kind::OneOf, 1, 1, 0, 0, Bits({0, 1})},              // I_ENABLEPROCESSCANCEL
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_CHECKSUMPAD
    {Kind::OneOf, 0, 1, 0, 0, Bits({0, 1})},              // I_PADINFO
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_FILETIMESTAMP
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1, 2})},           // I_STARTERMODE
    {Kind::OneOf, 0, 0, 0, 0, Bits({0, 1})},              // I_ADFS
    {Kind::OneOf, 0, 1, 0, 0, Bits({0, 1})},              // I_MSG_EXCLUDED_SYSTEM_FILES
    {Kind::Language, -1, -1},                       // I_LANGUAGE
};

// s must be a real setting, not Count, since the table is indexed without a check.
const Rule& RuleOf(IniSetting s) { return kRules[static_cast<std::size_t>(s)]; }

}  // namespace

// The phrase limits default to the bounds SETCONST fixed; every other setting returns its table
// default.
std::int32_t C_MVT_INI_DATA::Default(IniSetting s) const {
    switch (RuleOf(s).kind) {
        case Kind::PhraseMin: return phrMinLen_;
        case Kind::PhraseMax: return phrMaxLen_;
        default: return RuleOf(s).def;
    }
}

void C_MVT_INI_DATA::Set(IniSetting s, std::int32_t v) {
    const Rule& r = RuleOf(s);
    // Starting from the fallback means any refused value stores it, e.g. I_PADINFO set to 5 stores
    // 1, though its default is 0.
    std::int32_t stored = r.fallback;
    switch (r.kind) {
        case Kind::OneOf:
            // The v < 32 test keeps the shift within the mask's 32 bits.
            if (v >= 0 && v < 32 && ((r.valid >> v) & 1u)) stored = v;
            break;
        case Kind::Range:
            if (v >= r.a && v <= r.b) stored = v;
            break;
        case Kind::PhraseMin:
            // Out of range falls to the limit itself: 3 with limits 6..32768 stores 6.
            stored = (v >= phrMinLen_ && v <= phrMaxLen_) ? v : phrMinLen_;
            break;
        case Kind::PhraseMax:
            stored = (v >= phrMinLen_ && v <= phrMaxLen_) ? v : phrMaxLen_;
            break;
        case Kind::Timer:
            // 0 or less switches off; 1..9 become 10, and more than 86400 becomes 86400, e.g. 5
            // stores 10.
            stored = v <= 0 ? 0 : v < 10 ? 10 : std::min<std::int32_t>(v, 86400);
            break;
        case Kind::Language:
            // Any negative value becomes -1.
            stored = v < 0 ? -1 : v;
            break;
    }
    values_[static_cast<std::size_t>(s)] = stored;
}

void C_MVT_INI_DATA::SetDefaults() {
    for (int i = 0; i < kIniSettingCount; ++i) {
        const auto s = static_cast<IniSetting>(i);
        values_[static_cast<std::size_t>(i)] = Default(s);
    }
    // The label is set through its own rule, which replaces an empty label with the product name;
    // the drive list is emptied.
    I_LINKLABEL(productName_);
    unwipedDrives_.clear();
}

namespace {

// "T:" for "t:", "T:" or "T:\" (blanks around allowed); empty for anything else.
std::wstring DriveName(const std::wstring& item) {
    const std::wstring t = ini::TrimBlanks(item);
    if (t.size() < 2 || t.size() > 3 || t[1] != L':' || (t.size() == 3 && t[2] != L'\\')) return {};
    wchar_t letter = t[0];
    // Lower-case letters move up by 32 to their capitals.
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - 32);
    if (letter < L'A' || letter > L'Z') return {};
    return {letter, L':'};
}

// "1A2B-3C4D", as the system shows a volume's serial number.
std::wstring SerialText(std::uint32_t serial) {
    constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring t(9, L'-');
    // Hex digits from the top, skipping index 4 where the dash stays, e.g. 0x1A2B3C4D gives
    // "1A2B-3C4D".
    for (int i = 0; i < 8; ++i) t[static_cast<std::size_t>(i < 4 ? i : i + 1)] = kHex[(serial >> (28 - 4 * i)) & 0xF];
    return t;
}

// The reverse of SerialText; either letter case is read, and anything but nine characters with a
// dash at index 4 is refused.
std::optional<std::uint32_t> SerialOf(const std::wstring& text) {
    if (text.size() != 9 || text[4] != L'-') return std::nullopt;
    std::uint32_t serial = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (i == 4) continue;
        const wchar_t c = text[i];
        const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                          : c >= L'A' && c <= L'F' ? c - L'A' + 10
                          : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                                   : -1;
        if (digit < 0) return std::nullopt;
        serial = serial << 4 | static_cast<std::uint32_t>(digit);
    }
    return serial;
}

// One entry: "T:" (or "T:\") alone, or "T:" followed by its serial.
std::optional<UnwipedDrive> EntryOf(const std::wstring& item) {
    const std::wstring t = ini::TrimBlanks(item);
    // The whole item is tried as a drive first; otherwise the first two characters are the drive
    // and the rest must be exactly a serial.
    if (const std::wstring drive = DriveName(t); !drive.empty()) return UnwipedDrive{drive, std::nullopt};
    const std::wstring drive = t.size() > 2 ? DriveName(t.substr(0, 2)) : std::wstring();
    if (drive.empty()) return std::nullopt;
    // Because the serial must follow "T:" directly, "T:\1A2B-3C4D" is refused, while "t:1a2b-3c4d"
    // gives T: with serial 0x1A2B3C4D.
    const std::optional<std::uint32_t> serial = SerialOf(t.substr(2));
    if (!serial) return std::nullopt;
    return UnwipedDrive{drive, serial};
}

std::wstring EntryText(const UnwipedDrive& d) { return d.serial ? d.drive + SerialText(*d.serial) : d.drive; }

std::wstring ListText(const std::vector<UnwipedDrive>& drives) {
    std::wstring text;
    // Entries are joined by ";" with none before the first.
    for (const UnwipedDrive& d : drives) text += (text.empty() ? L"" : L";") + EntryText(d);
    return text;
}

std::vector<UnwipedDrive> ParseList(const std::wstring& list) {
    std::vector<UnwipedDrive> drives;
    std::size_t from = 0;
    // The <= lets a last piece be read after a trailing ";", so "" and "T:;" each examine an empty
    // piece, which EntryOf refuses.
    while (from <= list.size()) {
        const std::size_t end = std::min(list.find(L';', from), list.size());
        const std::optional<UnwipedDrive> d = EntryOf(list.substr(from, end - from));
        // Equality compares drive and serial, so "T:" and "T:1A2B-3C4D" both stay; of two equal
        // entries the first keeps its place.
        if (d && std::find(drives.begin(), drives.end(), *d) == drives.end()) drives.push_back(*d);
        from = end + 1;
    }
    return drives;
}

}  // namespace

// Stores the list normalised, e.g. "t:\; u:1a2b-3c4d;x" becomes "T:;U:1A2B-3C4D".
void C_MVT_INI_DATA::I_UNWIPEDDRIVES(const std::wstring& list) { unwipedDrives_ = ListText(ParseList(list)); }

std::vector<UnwipedDrive> C_MVT_INI_DATA::UnwipedDrives() const { return ParseList(unwipedDrives_); }

// False for a bad drive or an exact duplicate; "T:" with a serial is still added beside "T:"
// without one.
bool C_MVT_INI_DATA::AddUnwipedDrive(const std::wstring& drive, std::optional<std::uint32_t> serial) {
    const std::wstring name = DriveName(drive);
    if (name.empty()) return false;
    std::vector<UnwipedDrive> drives = UnwipedDrives();
    const UnwipedDrive entry{name, serial};
    if (std::find(drives.begin(), drives.end(), entry) != drives.end()) return false;
    drives.push_back(entry);
    unwipedDrives_ = ListText(drives);
    return true;
}

namespace {
bool StandsFor(const UnwipedDrive& entry, const std::wstring& drive, std::optional<std::uint32_t> serial) {
    // An entry without a serial matches any volume in its drive; one with a serial never matches a
    // query that has none.
    return entry.drive == drive && (!entry.serial || entry.serial == serial);
}
}  // namespace

bool C_MVT_INI_DATA::RemoveUnwipedDrive(const std::wstring& drive, std::optional<std::uint32_t> serial) {
    const std::wstring name = DriveName(drive);
    if (name.empty()) return false;
    std::vector<UnwipedDrive> drives = UnwipedDrives();
    const auto gone = std::erase_if(drives, [&](const UnwipedDrive& d) { return StandsFor(d, name, serial); });
    // The list is written back even when nothing was taken, which also normalises it.
    unwipedDrives_ = ListText(drives);
    return gone > 0;
}

bool C_MVT_INI_DATA::KeepsUnwipedVolume(const std::wstring& drive, std::optional<std::uint32_t> serial) const {
    const std::wstring name = DriveName(drive);
    const std::vector<UnwipedDrive> drives = UnwipedDrives();
    // A drive name that is not a letter drive gives false.
    return !name.empty() &&
           std::any_of(drives.begin(), drives.end(), [&](const UnwipedDrive& d) { return StandsFor(d, name, serial); });
}

// The label names the Send To and desktop shortcuts, so it must be a valid
// file name; control characters are replaced too, since a line break would
// otherwise split the label's line in the settings file.
void C_MVT_INI_DATA::I_LINKLABEL(const std::wstring& label) {
    std::wstring t = ini::TrimBlanks(label);
    if (t.empty()) t = productName_;
    for (auto& c : t) {
        // Path characters and control characters become "_", e.g. "a:b" becomes "a_b".
        if (std::wstring_view(L"\\/:*?<>|\"").find(c) != std::wstring_view::npos || c < 0x20) c = L'_';
    }
    // The limit is held within 1..kLinkLabelBuffer whatever SETCONST stored.
    const auto maxLen = static_cast<std::size_t>(std::clamp<std::int32_t>(linkLabelMaxLen_, 1, kLinkLabelBuffer));
    // The cut may end at a blank; the file writes the label trimmed, and a
    // shortcut name never ends in one.
    linkLabel_ = ini::TrimBlanks(ini::CutText(t, maxLen));
}

void C_MVT_INI_DATA::SETCONST(const std::wstring& productName, std::int32_t linkLabelMaxLen, std::int32_t phrMinLen,
                              std::int32_t phrMaxLen) {
    // Later calls change nothing, so the first caller fixes the constants.
    if (setConst_) return;
    productName_ = ini::TrimBlanks(productName);
    if (productName_.empty()) productName_ = L"Morvantide";
    // An out-of-range label limit becomes 64.
    linkLabelMaxLen_ = (linkLabelMaxLen >= 1 && linkLabelMaxLen <= 64) ? linkLabelMaxLen : 64;
    phrMinLen_ = (phrMinLen >= 6 && phrMinLen <= 32768) ? phrMinLen : 6;
    phrMaxLen_ = (phrMaxLen >= 6 && phrMaxLen <= 32768) ? phrMaxLen : 32768;
    // Each bound is validated first, then swapped if needed, e.g. 100 and 20 give min 20 and max
    // 100, while 40000 and 20 give min 6 and max 20.
    if (phrMaxLen_ < phrMinLen_) std::swap(phrMinLen_, phrMaxLen_);
    setConst_ = true;
}
