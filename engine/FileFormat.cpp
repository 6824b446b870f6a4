/*
 * Encodes and decodes the 68-byte encrypted-file header field by field in little-endian order, so
 * StoreHeader and LoadHeader round-trip through the same offsets whatever the host byte order. A
 * loaded header is tested by CheckHeaderFormat, and a stored extension by AcceptStoredExtension,
 * before DecryptTargetName joins it to the encrypted path. RunTempName tags a file by the CRC-32
 * of its upper-cased name; IsRunTempName checks only the shape.
 */
#include "engine/FileFormat.h"

#include <algorithm>
#include <cstring>

#include "engine/Crc32.h"
#include "engine/Latin1.h"
#include "engine/ScEngineConst.h"
#include "platform/Path.h"

namespace mvtformat {

namespace {

// Lowest byte first: 0x11223344 is written as 44 33 22 11, the order Load32 reads back.
void Store32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Store64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Builds from the last byte down, so each earlier byte ends in lower bits; the inverse of Store32.
std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

}  // namespace

// The extension length, data CRC, checks, salt and times stay zero until the caller fills them.
EncryptedFileHeader NewHeader(std::uint8_t keyLengthCode) {
    EncryptedFileHeader h;
    h.magic = C_MVT_SC_ENGINE_CONST::GetFileMagic();
    h.blockSize = kBlockSize;
    h.formatNumber = kFormatNumber;
    h.formatByte = kFormatByte;
    h.keyLengthCode = keyLengthCode;
    h.crcFlag = 1;
    return h;
}

void StoreHeader(const EncryptedFileHeader& h, std::uint8_t out[kHeaderSize]) {
    std::memcpy(out, h.magic.data(), 12);
    Store32(out + kOffBlockSize, h.blockSize);
    Store32(out + kOffFormatNumber, h.formatNumber);
    out[kOffFormatByte] = h.formatByte;
    out[kOffKeyLengthCode] = h.keyLengthCode;
    out[kOffExtensionLength] = h.extensionLength;
    out[kOffCrcFlag] = h.crcFlag;
    Store32(out + kOffDataCrc, h.dataCrc);
    std::memcpy(out + kOffPadCheck, h.padCheck.data(), 8);
    std::memcpy(out + kOffPhraseCheck, h.phraseCheck.data(), 8);
    std::memcpy(out + kOffSalt, h.salt.data(), 8);
    Store64(out + kOffCreationTime, h.creationTime);
    Store64(out + kOffLastWriteTime, h.lastWriteTime);
}

EncryptedFileHeader LoadHeader(const std::uint8_t in[kHeaderSize]) {
    EncryptedFileHeader h;
    std::memcpy(h.magic.data(), in, 12);
    h.blockSize = Load32(in + kOffBlockSize);
    h.formatNumber = Load32(in + kOffFormatNumber);
    h.formatByte = in[kOffFormatByte];
    h.keyLengthCode = in[kOffKeyLengthCode];
    h.extensionLength = in[kOffExtensionLength];
    h.crcFlag = in[kOffCrcFlag];
    h.dataCrc = Load32(in + kOffDataCrc);
    std::memcpy(h.padCheck.data(), in + kOffPadCheck, 8);
    std::memcpy(h.phraseCheck.data(), in + kOffPhraseCheck, 8);
    std::memcpy(h.salt.data(), in + kOffSalt, 8);
    h.creationTime = Load64(in + kOffCreationTime);
    h.lastWriteTime = Load64(in + kOffLastWriteTime);
    return h;
}

bool HasMagic(const std::uint8_t* p, std::size_t n) {
    const auto magic = C_MVT_SC_ENGINE_CONST::GetFileMagic();
    return n >= magic.size() && std::memcmp(p, magic.data(), magic.size()) == 0;
}

int CheckHeaderFormat(const EncryptedFileHeader& h) {
    using E = C_MVT_SC_ENGINE_ERROR;
    // Magic comes first, so a file without it reports SCERR_NOT_ENCRYPTED rather than
    // SCERR_HEADER.
    if (!HasMagic(h.magic.data(), h.magic.size())) return E::SCERR_NOT_ENCRYPTED();
    // Block size may be anything from 32768 to 4194304 inclusive; the key length code must equal
    // kKeyLengthCode.
    if (h.blockSize < kMinBlockSize || h.blockSize > kMaxBlockSize || h.formatNumber != kFormatNumber ||
        h.formatByte != kFormatByte || h.keyLengthCode != kKeyLengthCode)
        return E::SCERR_HEADER();
    return E::SCERR_OK();
}

std::wstring_view FileNamePart(std::wstring_view path) {
    std::size_t start = 0;
    // With no separator the whole path is the name; a trailing separator leaves an empty name.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) { start = i; break; }
    }
    return path.substr(start);
}

std::wstring_view PathExtension(std::wstring_view path) {
    const std::wstring_view name = FileNamePart(path);
    // Only the last dot counts: "report.final.pdf" gives "pdf", while "README" and "notes." give
    // an empty extension.
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return {};
    std::wstring_view ext = name.substr(dot + 1);
    while (!ext.empty() && ext.front() == L'.') ext.remove_prefix(1);
    return ext.substr(0, kMaxExtension);
}

bool HasNonAnsiFileName(std::wstring_view path) {
    // Only the extension part is tested, true as soon as one character lies outside Latin-1.
    const std::wstring_view ext = PathExtension(path);
    return std::any_of(ext.begin(), ext.end(), [](wchar_t c) { return !IsLatin1(c); });
}

std::vector<std::uint8_t> StoredExtensionOf(std::wstring_view path) {
    return ToLatin1(PathExtension(path), kMaxExtension);
}

bool IsReservedDeviceName(std::wstring_view fileName) {
    // Windows opens the device whatever follows the name: an extension,
    // trailing dots or blanks, any case.
    std::wstring_view base = fileName.substr(0, fileName.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    const std::wstring folded = LowerPath(std::wstring(base));
    if (folded == L"con" || folded == L"prn" || folded == L"aux" || folded == L"nul" || folded == L"conin$" ||
        folded == L"conout$")
        return true;
    // COM and LPT take a digit 0 to 9 or a superscript one, two or three.
    const auto isPortDigit = [](wchar_t c) { return (c >= L'0' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; };
    // Exactly four characters, so "com10" or "lpt" alone are ordinary names.
    return folded.size() == 4 && (folded.starts_with(L"com") || folded.starts_with(L"lpt")) && isPortDigit(folded[3]);
}

bool AcceptStoredExtension(const std::uint8_t* bytes, std::size_t n, std::wstring& ext) {
    // Only blanks are trimmed, at both ends; ext is set even when false is returned.
    std::size_t b = 0, e = n;
    while (b < e && bytes[b] == ' ') ++b;
    while (e > b && bytes[e - 1] == ' ') --e;
    ext = FromLatin1(bytes + b, e - b);
    for (wchar_t c : ext) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x20 || u == 0x7F) return false;
        if (std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    // The writer never stores a dot at either end; Windows would drop a
    // trailing one, so the file would not land under the name it reads.
    if (!ext.empty() && (ext.front() == L'.' || ext.back() == L'.')) return false;
    // An empty result passes; " pdf " becomes "pdf" and is accepted, while "a..b" is refused.
    return ext.find(L"..") == std::wstring::npos;
}

std::wstring DecryptTargetName(std::wstring_view encryptedPath, std::wstring_view ext) {
    std::wstring_view name = encryptedPath;
    while (EndsWithNoCase(name, L".mvt") || EndsWithNoCase(name, L".mv2")) name.remove_suffix(4);
    std::wstring out(name);
    if (!ext.empty() && !EndsWithNoCase(out, L"." + std::wstring(ext))) out += L"." + std::wstring(ext);
    return out;
}

namespace {

// Four characters that, with eight hex digits, a dot, the kind and two digits, make the 16 of
// kTempNameLength.
constexpr std::wstring_view kTempHead = L"~mvt";
// Beyond this the system's path functions need the "\\?\" form.
constexpr std::size_t kSystemPathLimit = 259;

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

// Upper case, so that every spelling of one name gets the same tag, as the
// file system takes them for one file.
std::uint32_t NameTag(std::wstring_view name) {
    std::uint32_t reg = kCrc32Start;
    for (const wchar_t c : name) {
        const auto u = static_cast<std::uint32_t>(UpperPathChar(c));
        // Each character's upper-cased value enters as two bytes, low byte first; bits above 16
        // are not used, and the register keeps no final inversion.
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)};
        reg = Crc32Update(bytes, 2, reg);
    }
    return reg;
}

// A drive path or a share path, whole: the only ones the long form takes.
std::wstring LongForm(std::wstring path) {
    if (path.size() <= kSystemPathLimit) return path;
    if (path.size() > 2 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    // The '?' test keeps a path already in long form from gaining a second prefix.
    if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?')
        return L"\\\\?\\UNC" + path.substr(1);
    return path;
}

}  // namespace

std::wstring RunTempName(std::wstring_view path, TempKind kind, int attempt) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const std::wstring_view name = FileNamePart(path);
    const std::uint32_t tag = NameTag(name);
    // The directory part is kept as given; only the file name is tagged and replaced.
    std::wstring out(path.substr(0, path.size() - name.size()));
    out += kTempHead;
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(tag >> shift) & 0xF];
    out += L'.';
    out += static_cast<wchar_t>(kind);
    // Tries wrap modulo 100 and a negative one counts as 0: attempt 105 gives "05".
    const int n = attempt < 0 ? 0 : attempt % kTempTries;
    out += static_cast<wchar_t>(L'0' + n / 10);
    out += static_cast<wchar_t>(L'0' + n % 10);
    return LongForm(std::move(out));
}

std::wstring UsualPathForm(std::wstring_view path) {
    // Inverts LongForm: substr(7) of \\?\UNC\srv\x keeps \srv\x, and one more backslash restores
    // \\srv\x.
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + std::wstring(path.substr(7));
    if (path.starts_with(L"\\\\?\\")) return std::wstring(path.substr(4));
    return std::wstring(path);
}

// In any case: the file system finds the name so too.
bool IsRunTempName(std::wstring_view n) {
    // The head may be in any case and the eight tag digits in either case.
    if (n.size() != kTempNameLength || !StartsWithNoCase(n, kTempHead) || n[12] != L'.') return false;
    for (std::size_t i = 4; i < 12; ++i)
        if (!IsHexDigit(n[i])) return false;
    // Setting bit 0x20 folds 'T' and 'S' to 't' and 's', so either case of the kind letter is
    // known.
    const wchar_t kind = static_cast<wchar_t>(n[13] | 0x20);
    const bool known = kind == static_cast<wchar_t>(TempKind::Target) || kind == static_cast<wchar_t>(TempKind::Source);
    return known && n[14] >= L'0' && n[14] <= L'9' && n[15] >= L'0' && n[15] <= L'9';
}

}  // namespace mvtformat
