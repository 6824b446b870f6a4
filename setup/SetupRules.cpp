/*
 * Pure string and arithmetic rules for the setup wizard; nothing here calls the system directly. A
 * typed target passes through DecideTargetFolder in a fixed order: NormaliseTargetPath cleans the
 * text, IsAbsoluteTarget refuses relative results, the caller's fullPath resolves it, WholePath
 * folds "." and ".." against the volume root, and WithProductFolder adds the product folder below
 * Program Files, a drive root or a share root. Case is ignored by comparing LowerPath results. The
 * other functions build texts, rank an installed version, scale the progress bar and draw the side
 * picture by blending an area-averaged motif over a per-row gradient.
 */
#include "setup/SetupRules.h"

#include <algorithm>
#include <cmath>

#include "platform/Path.h"

namespace setup {

namespace {

bool IsBlank(wchar_t c) { return c == L' '; }

// Drops any of chars from both ends; a string made only of them becomes empty because
// find_first_not_of gives npos. For example, trimming quotes and blanks from "\" ab\"" gives "ab".
std::wstring TrimAny(std::wstring s, const std::wstring& chars) {
    const std::size_t first = s.find_first_not_of(chars);
    if (first == std::wstring::npos) return {};
    const std::size_t last = s.find_last_not_of(chars);
    return s.substr(first, last - first + 1);
}

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) { return LowerPath(a) == LowerPath(b); }

}  // namespace

std::wstring TrimTargetText(std::wstring text) {
    text = TrimAny(std::move(text), L" ");
    while (!text.empty() && (text.back() == L'\\' || IsBlank(text.back()))) text.pop_back();
    return text;
}

std::wstring NormaliseTargetPath(std::wstring text, const std::wstring& programFiles) {
    text = TrimAny(std::move(text), L"\" ");
    // A leading "\\" is set aside before doubled backslashes collapse, or the share prefix would
    // shrink to one backslash. It is put back after the second trim.
    const bool unc = text.compare(0, 2, L"\\\\") == 0;
    if (unc) text.erase(0, 2);
    // Each pass removes one backslash of a pair, so a run of three becomes one after two passes.
    for (std::size_t at; (at = text.find(L"\\\\")) != std::wstring::npos;) text.erase(at, 1);
    text = TrimAny(std::move(text), L"\" \\");
    if (unc) text = L"\\\\" + text;
    // A drive letter is upper-cased and given its backslash, so "d:" becomes "D:\" and "d:foo"
    // becomes "D:\foo". This happens before the bare-name test, so a drive is never taken for a
    // name.
    if (text.size() >= 2 && text[1] == L':') {
        if (text[0] >= L'a' && text[0] <= L'z') text[0] = static_cast<wchar_t>(text[0] - L'a' + L'A');
        if (text.size() == 2 || text[2] != L'\\') text.insert(2, 1, L'\\');
    }
    // Text with neither ":\" nor any backslash is a bare name and goes under programFiles: "Tool"
    // with "C:\Program Files\" gives "C:\Program Files\Tool".
    if (text.find(L":\\") == std::wstring::npos && text.find(L'\\') == std::wstring::npos)
        text = StripTrailingBackslashes(programFiles) + L'\\' + text;
    return text;
}

bool IsAbsoluteTarget(const std::wstring& path) {
    if (path.size() >= 3 && DriveLetterOf(path) && path[2] == L'\\') return true;
    // A share path counts only when it starts with "\\" and VolumeRootOf finds a root in it.
    return !VolumeRootOf(path).empty() && path.compare(0, 2, L"\\\\") == 0;
}

std::optional<std::wstring> WholePath(const std::wstring& path) {
    std::wstring p = path;
    for (wchar_t& c : p) {
        if (c == L'/') c = L'\\';
    }
    if (!IsAbsoluteTarget(p)) return std::nullopt;
    const std::wstring root = VolumeRootOf(p);  // "C:\" or "\\server\share\"
    std::vector<std::wstring> parts;
    std::size_t at = root.size();
    // The loop runs once more with at equal to p.size(), so the last component is taken even
    // without a trailing separator. Empty parts and "." are skipped, and ".." on an empty list
    // does nothing, so "C:\a\..\..\b" gives "C:\b".
    while (at <= p.size()) {
        std::size_t end = p.find(L'\\', at);
        if (end == std::wstring::npos) end = p.size();
        const std::wstring part = p.substr(at, end - at);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::wstring whole = root;
    for (const std::wstring& part : parts) whole += part + L'\\';
    // A drive root keeps its "\"; everything else is a folder without one.
    return parts.empty() && DriveLetterOf(root) ? whole : StripTrailingBackslashes(whole);
}

std::optional<std::wstring> DecideTargetFolder(
    const std::wstring& typed, const std::wstring& programFiles,
    const std::function<std::optional<std::wstring>(const std::wstring&)>& fullPath) {
    // Absoluteness is checked before fullPath, so relative text is never resolved against the
    // current folder, and again inside WholePath for whatever fullPath returns.
    const std::wstring normalised = NormaliseTargetPath(typed, programFiles);
    if (!IsAbsoluteTarget(normalised)) return std::nullopt;
    const std::optional<std::wstring> full = fullPath(normalised);
    if (!full) return std::nullopt;
    const std::optional<std::wstring> whole = WholePath(*full);
    if (!whole) return std::nullopt;
    // The product folder is decided only after folding, so "C:\Program Files\x\.." still counts as
    // Program Files and gets the product folder.
    return StripTrailingBackslashes(WithProductFolder(*whole, programFiles));
}

bool IsUnderProgramFiles(const std::wstring& path, const std::wstring& programFiles) {
    const std::wstring p = LowerPath(WithOneBackslash(path));
    const std::wstring pf = LowerPath(WithOneBackslash(programFiles));
    // A prefix test on the lowered forms. The single trailing backslash on both sides keeps
    // "C:\Program Filesx" from matching "C:\Program Files". An empty programFiles matches nothing.
    return !pf.empty() && p.compare(0, pf.size(), pf) == 0;
}

bool IsProgramFilesFolder(const std::wstring& path, const std::wstring& programFiles) {
    const std::wstring pf = WithOneBackslash(programFiles);
    return !pf.empty() && EqualsIgnoringCase(WithOneBackslash(path), pf);
}

std::wstring WithProductFolder(const std::wstring& target, const std::wstring& programFiles) {
    const std::wstring bare = StripTrailingBackslashes(target);
    bool append = IsProgramFilesFolder(target, programFiles);
    // "C:" or "C:\": a drive root.
    if (bare.size() == 2 && bare[1] == L':') append = true;
    // "\\server\share": three backslashes in all.
    if (bare.compare(0, 2, L"\\\\") == 0) {
        // Backslashes are counted over the whole stripped path: "\\srv\share" has three,
        // "\\srv\share\sub" has four, so only a share root gets the product folder.
        std::size_t n = 0;
        for (wchar_t c : bare) n += c == L'\\';
        if (n == 3) append = true;
    }
    return append ? bare + L'\\' + kProduct : target;
}

std::wstring LastComponent(const std::wstring& folder) { return NameOf(StripTrailingBackslashes(folder)); }

std::wstring PageText(int page, const std::wstring& cipherLine, const std::wstring& purpose,
                      const std::wstring& destinationLabel, const std::wstring& installFolder) {
    std::wstring t = std::wstring(kProduct) + L' ' + suite::kVersionText + L"\r\n\r\n" + cipherLine + L"\r\n" + kWebSite +
                     L"\r\n\r\n\r\n";
    // Any page other than 4 ends with the purpose. Page 4 instead adds three more empty lines,
    // then the label and the install folder.
    if (page == 4) t += L"\r\n\r\n\r\n" + destinationLabel + L":\r\n" + installFolder;
    else t += purpose;
    return t;
}

std::wstring InstallCommandLine(const std::wstring& installFolder, bool startMenu, int language) {
    // Only the folder's last component is passed, in quotes: "D:\Tools\Mvt\" with startMenu true
    // and language 2 gives "Mvt" 1 2.
    return L"\"" + LastComponent(installFolder) + L"\" " + (startMenu ? L"1" : L"0") + L' ' +
           std::to_wstring(language);
}

Existing DecideExisting(const InstalledVersion& v) {
    // A version block that did not load, or a different file description, gives Foreign before any
    // number is looked at.
    if (!v.loaded || !EqualsIgnoringCase(v.fileDescription, L"" MVT_PRODUCT "-Encryption")) return Existing::Foreign;
    if (v.major != suite::kVersionMajor) return Existing::OtherMajor;
    // Minor and release count only once the major matches. An exactly equal version is an Update,
    // not Newer.
    if (v.minor > suite::kVersionMinor || (v.minor == suite::kVersionMinor && v.release > suite::kVersionRelease))
        return Existing::Newer;
    return Existing::Update;
}

std::wstring VersionText(int major, int minor, int release) {
    return L"v" + std::to_wstring(major) + L'.' + std::to_wstring(minor) + L'.' + std::to_wstring(release);
}

std::string DigestListText(const std::vector<DigestEntry>& entries) {
    std::string t = MVT_PRODUCT " " MVT_VERSION_TEXT "\r\n\r\n";
    for (const DigestEntry& e : entries) t += e.hex + "  " + e.name + "\r\n";
    return t + "\r\n";
}

int ProgressPercent(std::uint64_t done, std::uint64_t total, int cap) {
    // A zero total gives cap instead of dividing by zero. With done 1 of 3 and cap 99, the result
    // is round(33.33) = 33. A done above total is held at cap.
    if (total == 0) return cap;
    const double p = std::round(100.0 * static_cast<double>(done) / static_cast<double>(total));
    return p > cap ? cap : static_cast<int>(p);
}

wchar_t DriveLetterOfUnitMask(std::uint32_t mask) {
    // The count runs down from bit 25 (Z), so a mask with bits 2 and 4 set (C and E) yields E.
    for (int bit = 25; bit >= 0; --bit) {
        if (mask & (1u << bit)) return static_cast<wchar_t>(L'A' + bit);
    }
    return 0;
}

std::wstring NumberedFreeName(const std::wstring& path, const std::function<bool(const std::wstring&)>& exists) {
    const std::wstring folder = FolderOf(path);
    const std::wstring extension = ExtensionOf(path);
    // The extension keeps its dot as ExtensionOf gives it. The path itself is tried first; when it
    // and name_1 both exist, name_2 is returned.
    const std::wstring name = NameOf(path).substr(0, NameOf(path).size() - extension.size());
    std::wstring candidate = path;
    for (unsigned n = 1; exists(candidate); ++n) candidate = folder + name + L'_' + std::to_wstring(n) + extension;
    return candidate;
}

bool IsSuiteStarter(const std::wstring& fileDescription, const std::wstring& internalName,
                    const std::wstring& originalFilename) {
    // All three values must match, case ignored.
    return EqualsIgnoringCase(fileDescription, L"" MVT_PRODUCT "-Starter") && EqualsIgnoringCase(internalName, L"mvtusb") &&
           EqualsIgnoringCase(originalFilename, kStarterFile);
}

std::wstring DriveEntryText(wchar_t letter, const std::wstring& label) {
    return std::wstring(1, letter) + L":   " + label;
}

//// Side picture ////

namespace {

// The source pixels that cover target pixel t when n pixels map onto m,
// each with its share of the target pixel's area.
struct Cover {
    // The index of the first source pixel that touches the target pixel. weights[i] belongs to
    // source pixel first + i.
    int first = 0;
    std::vector<double> weights;
};

std::vector<Cover> Covers(int n, int m) {
    std::vector<Cover> out(static_cast<std::size_t>(m));
    // Target pixel t spans t*step to (t+1)*step in source units, and each source pixel weighs its
    // overlap divided by step. With n = 128 and m = 64, step is 2, so target 0 takes pixels 0 and
    // 1 at 0.5 each.
    const double step = static_cast<double>(n) / m;
    for (int t = 0; t < m; ++t) {
        const double from = t * step, to = (t + 1) * step;
        Cover& c = out[static_cast<std::size_t>(t)];
        c.first = static_cast<int>(from);
        for (int i = c.first; i < n && i < to; ++i) {
            const double overlap = std::min<double>(to, i + 1) - std::max<double>(from, i);
            if (overlap > 0) c.weights.push_back(overlap / step);
        }
    }
    return out;
}

std::uint32_t Channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

}  // namespace

std::vector<std::uint32_t> SidePicture(int w, int h, std::uint32_t top, std::uint32_t bottom,
                                       const std::vector<std::uint8_t>& motif, int n) {
    if (w <= 0 || h <= 0) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // f runs from 0 at the top row to 1 at the bottom, and a single row takes top's colour.
        // Each channel is interpolated and rounded; alpha stays 0xFF.
        const double f = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
        std::uint32_t colour = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            const double a = Channel(top, shift), b = Channel(bottom, shift);
            colour |= static_cast<std::uint32_t>(a + (b - a) * f + 0.5) << shift;
        }
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(y) * w, w, colour);
    }
    // Without a motif of at least n*n*4 bytes, only the gradient is returned.
    if (n <= 0 || motif.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4) return out;

    // Everything scales with width over 90: at w = 90 the motif is 64 pixels square at (13, 36),
    // and at w = 180 it is 128 at (26, 72).
    const double k = w / 90.0;
    const int m = std::max(1, static_cast<int>(64 * k + 0.5));
    const int x0 = static_cast<int>(13 * k + 0.5), y0 = static_cast<int>(36 * k + 0.5);
    const std::vector<Cover> covers = Covers(n, m);
    // Rows and columns past the picture's edge are skipped, so a motif larger than the slot is
    // clipped.
    for (int ty = 0; ty < m && y0 + ty < h; ++ty) {
        const Cover& cy = covers[static_cast<std::size_t>(ty)];
        for (int tx = 0; tx < m && x0 + tx < w; ++tx) {
            const Cover& cx = covers[static_cast<std::size_t>(tx)];
            // Colour weighted by alpha, so that transparent edges add none.
            double sum[4] = {};
            for (std::size_t j = 0; j < cy.weights.size(); ++j) {
                for (std::size_t i = 0; i < cx.weights.size(); ++i) {
                    const std::size_t at =
                        (static_cast<std::size_t>(cy.first + static_cast<int>(j)) * static_cast<std::size_t>(n) +
                         static_cast<std::size_t>(cx.first + static_cast<int>(i))) * 4;
                    // Weighting by alpha makes sum[3] the covered share of the target pixel. The
                    // gradient then shows through by 1 - a, which is straight-alpha "over"
                    // compositing.
                    const double weight = cy.weights[j] * cx.weights[i], alpha = motif[at + 3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += weight * alpha * motif[at + static_cast<std::size_t>(c)];
                    sum[3] += weight * alpha;
                }
            }
            std::uint32_t& px = out[static_cast<std::size_t>(y0 + ty) * static_cast<std::size_t>(w) +
                                    static_cast<std::size_t>(x0 + tx)];
            const double a = std::min(1.0, sum[3]);
            std::uint32_t blended = 0xFF000000u;
            // BGRA bytes over the gradient's R, G and B.
            const int shifts[3] = {0, 8, 16};
            for (int c = 0; c < 3; ++c) {
                // Small rounding in the weights can push v past 255, hence the clamp.
                const double v = sum[c] + Channel(px, shifts[c]) * (1.0 - a);
                blended |= static_cast<std::uint32_t>(std::min(255.0, v + 0.5)) << shifts[c];
            }
            px = blended;
        }
    }
    return out;
}

}  // namespace setup
