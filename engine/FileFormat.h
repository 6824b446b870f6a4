// Layout of an encrypted file: a 68-byte header, the source's extension
// (Latin-1, not enciphered) and the enciphered data. Pure functions only;
// the engine does the file work.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvtformat {

constexpr std::size_t kHeaderSize = 68;
constexpr std::uint32_t kBlockSize = 2097152;
constexpr std::uint32_t kMinBlockSize = 32768;
constexpr std::uint32_t kMaxBlockSize = 4194304;
constexpr std::uint32_t kFormatNumber = 65557;
constexpr std::uint8_t kFormatByte = 2;
constexpr std::uint8_t kKeyLengthCode = 8;  // 128 bit, the only one enciphered
constexpr std::size_t kMaxExtension = 255;
constexpr std::size_t kMaxPath = 255;

// Field offsets, all integers little-endian.
constexpr std::size_t kOffBlockSize = 12, kOffFormatNumber = 16, kOffFormatByte = 20, kOffKeyLengthCode = 21,
                      kOffExtensionLength = 22, kOffCrcFlag = 23, kOffDataCrc = 24, kOffPadCheck = 28,
                      kOffPhraseCheck = 36, kOffSalt = 44, kOffCreationTime = 52, kOffLastWriteTime = 60;

using Check = std::array<std::uint8_t, 8>;

struct EncryptedFileHeader {
    std::array<std::uint8_t, 12> magic{};
    std::uint32_t blockSize = 0;
    std::uint32_t formatNumber = 0;
    std::uint8_t formatByte = 0;
    std::uint8_t keyLengthCode = 0;
    std::uint8_t extensionLength = 0;
    std::uint8_t crcFlag = 0;
    std::uint32_t dataCrc = 0;
    Check padCheck{};
    Check phraseCheck{};
    Check salt{};
    std::uint64_t creationTime = 0;
    std::uint64_t lastWriteTime = 0;
};

// A fresh header as every encrypt run writes it.
EncryptedFileHeader NewHeader(std::uint8_t keyLengthCode);
void StoreHeader(const EncryptedFileHeader& h, std::uint8_t out[kHeaderSize]);
EncryptedFileHeader LoadHeader(const std::uint8_t in[kHeaderSize]);

bool HasMagic(const std::uint8_t* p, std::size_t n);

// The reader's format tests: 0, SCERR_NOT_ENCRYPTED or SCERR_HEADER.
int CheckHeaderFormat(const EncryptedFileHeader& h);

// The extension part of a path's file name (after the last dot that follows
// the last separator or ':'), leading dots removed, at most 255 characters.
std::wstring_view PathExtension(std::wstring_view path);
bool HasNonAnsiFileName(std::wstring_view path);
// The bytes written after the header for a source path.
std::vector<std::uint8_t> StoredExtensionOf(std::wstring_view path);

// The stored extension as the reader takes it: blanks trimmed. False when it
// could steer the decrypted file elsewhere (separator, ':', '..', control or
// wildcard character, a dot at either end). Device names are a matter of the whole target name:
// "report.aux" is an ordinary file.
bool AcceptStoredExtension(const std::uint8_t* bytes, std::size_t n, std::wstring& ext);

// Decrypted file name beside the encrypted one: every trailing ".mvt"/".mv2"
// removed, then "." + ext unless the name already ends with it.
std::wstring DecryptTargetName(std::wstring_view encryptedPath, std::wstring_view ext);

// The temporary names of a run: where a target is written until it is
// complete, and where a source is overwritten before it goes, so that no
// real name ever holds a cut-off target or an overwritten source. The name
// lies beside the file it stands for, on the same volume: "~mvt", eight
// hex digits of the CRC-32 of that file's name in upper case (its tag),
// "." and a letter for the kind, and a two-digit try number; for example
// "~mvt1F0C33A7.t00". Sixteen characters: it fits wherever the real name
// fits, and a whole path beyond the system's limit takes the "\\?\" form.
// A user's file never has this shape by accident, so a file of this shape
// is what a run left behind when it was broken off; a run never takes a
// file of another name for one of its own.
enum class TempKind : wchar_t { Target = L't', Source = L's' };
constexpr int kTempTries = 100;
constexpr std::size_t kTempNameLength = 16;
// The temporary name of path's file for the given try (0..99).
std::wstring RunTempName(std::wstring_view path, TempKind kind, int attempt);
// Whether a file name has the shape of a temporary name (any tag, kind and try).
bool IsRunTempName(std::wstring_view fileName);
// A path as the user reads it: without the long form's prefix.
std::wstring UsualPathForm(std::wstring_view path);

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0..9 and LPT0..9 with the
// superscript digits 1 to 3 too (the part before the first dot, trailing
// blanks ignored), in any case.
bool IsReservedDeviceName(std::wstring_view fileName);
// The file-name part of a path.
std::wstring_view FileNamePart(std::wstring_view path);

}  // namespace mvtformat
