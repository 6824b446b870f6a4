/*
 * Applies the scans' text rules: it splits a parameter text into paths and switches, folds the
 * mode switches, and brings outside paths into a form that full-path resolution accepts. It also
 * cuts paths into folder and name and formats sizes and counts. All of this is string work with no
 * system call. Only ProgressThrottle keeps state between calls: the last time it let progress
 * through.
 */
#include "runs/ScanText.h"

#include "settings/IniData.h"

namespace {

using ini::TrimBlanks;

std::wstring ReplaceAll(std::wstring s, const std::wstring& from, const std::wstring& to) {
    // The search resumes after the inserted text, so text that a replacement brings in is not
    // replaced again.
    for (std::size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

bool StartsWith(const std::wstring& s, const std::wstring& head) {
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::vector<std::wstring> SplitParameterItems(const std::wstring& text) {
    // "|" cannot occur in a path, so it marks where quoted parts begin and end.
    std::wstring w = ReplaceAll(ReplaceAll(text, L"\" ", L"|"), L"\"", L"|");
    std::vector<std::wstring> items;
    while (!w.empty()) {
        std::wstring item;
        if (w.front() != L'|') {
            const std::size_t blank = w.find(L' ');
            if (blank == std::wstring::npos) {
                item = TrimBlanks(w);
                w.clear();
            } else {
                item = TrimBlanks(w.substr(0, blank));
                w = TrimBlanks(w.substr(blank + 1));
            }
        } else {
            w.erase(0, 1);
            const std::size_t bar = w.find(L'|');
            // An opening bar without a closing one: the rest is examined again on the next turn as
            // unquoted text, so |C:\a b yields C:\a and b.
            if (bar == std::wstring::npos) continue;
            item = TrimBlanks(w.substr(0, bar));
            w = TrimBlanks(w.substr(bar + 1));
        }
        item = StripTrailingBackslashes(item);
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

ScanSwitch MatchScanSwitch(const std::wstring& item) {
    // Compared in upper case, so /fav and /Fav match as well.
    const std::wstring u = UpperPath(item);
    if (u == L"/FAV") return ScanSwitch::Favourites;
    if (u == L"/USB") return ScanSwitch::Usb;
    if (u == L"/V") return ScanSwitch::Encrypt;
    if (u == L"/E") return ScanSwitch::Decrypt;
    return ScanSwitch::None;
}

// Only the two mode switches are counted. The later one sets mode, and count lets Final see
// repeats: /V then /E leaves mode 2 with count 2, so Final gives 0.
void ScanModeSwitches::Add(ScanSwitch s) {
    if (s == ScanSwitch::Encrypt) mode = 1;
    else if (s == ScanSwitch::Decrypt) mode = 2;
    else return;
    ++count;
}

std::wstring PrepareOutsidePath(const std::wstring& path) {
    std::wstring p = path;
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    // The long-path and device prefixes tell the system to take the rest
    // literally, "." and ".." included; a drive or share behind them is
    // the same object without them.
    for (const wchar_t* prefix : {L"\\\\?\\", L"\\\\.\\", L"\\??\\"}) {
        if (!StartsWith(p, prefix)) continue;
        // Each prefix is four characters long, so substr(4) drops exactly the prefix: \\?\C:\a
        // becomes C:\a, and \\?\UNC\srv\sh becomes \\srv\sh.
        const std::wstring rest = p.substr(4);
        if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == L':') {
            p = rest;
        } else if (UpperPath(rest.substr(0, 4)) == L"UNC\\") {
            p = L"\\\\" + rest.substr(4);
        }
        // Only the first prefix that matches is examined; a prefix followed by anything other than
        // a drive or UNC is kept whole.
        break;
    }
    // Runs after the prefix is removed, so \\?\E: also becomes E:\.
    if (p.size() == 2 && IsDriveLetter(p[0]) && p[1] == L':') p += L'\\';
    return p;
}

std::wstring ScanFolderPath(const std::wstring& path) { return StripTrailingBackslashes(path) + L'\\'; }

std::wstring FolderPart(const std::wstring& path) {
    // Splitting at ":" as well as "\" makes C:file give C: and file; a path with neither has an
    // empty folder part and is all name.
    const std::size_t at = path.find_last_of(L"\\:");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring NamePart(const std::wstring& path) {
    const std::size_t at = path.find_last_of(L"\\:");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring TotalSizeText(std::int64_t totalBytes) {
    // A negative total shows as 0 Bytes. The thresholds are decimal but the units binary: 999999
    // gives (999999+512)/1024 = 977 KB, and 1000000 gives (1000000+524288)/1048576 = 1 MB.
    const std::uint64_t t = totalBytes < 0 ? 0 : static_cast<std::uint64_t>(totalBytes);
    // Rounded half up to a whole number.
    auto scaled = [t](std::uint64_t unit) { return std::to_wstring((t + unit / 2) / unit); };
    if (t < 10000) return std::to_wstring(t) + L" Bytes";
    if (t < 1000000) return scaled(1024) + L" KB";
    if (t < 1000000000) return scaled(1048576) + L" MB";
    return scaled(1073741824) + L" GB";
}

std::wstring GroupedDigits(std::int64_t value) {
    const bool negative = value < 0;
    // Negated in unsigned arithmetic, so the most negative int64 still yields its magnitude,
    // 9223372036854775808.
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::wstring digits = std::to_wstring(v);
    std::wstring out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: for
        // 1234567, before index 1 (six follow) and index 4 (three follow).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += L',';
        out += digits[i];
    }
    return negative ? L"-" + out : out;
}

bool ProgressThrottle::Due(std::uint64_t nowMs) {
    if (interval_ == 0) {
        last_ = nowMs;
        return true;
    }
    // A clock value below the last one noted is never due, and the check keeps the unsigned
    // difference from wrapping. With an interval of 500, 500 ms after the last is not yet due but
    // 501 is.
    if (nowMs < last_ || nowMs - last_ <= interval_) return false;
    last_ = nowMs;
    return true;
}
