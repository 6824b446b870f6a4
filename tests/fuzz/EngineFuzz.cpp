// libFuzzer target for what the engine reads from outside: the header of an
// encrypted file with its stored extension, and the passphrase file record.
// Built and run by scripts/fuzz-engine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/FileFormat.h"
#include "engine/PhrFile.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

void HeaderAndExtension(const std::uint8_t* data, std::size_t size) {
    if (size < mvtformat::kHeaderSize) return;
    const mvtformat::EncryptedFileHeader h = mvtformat::LoadHeader(data);
    std::uint8_t again[mvtformat::kHeaderSize];
    mvtformat::StoreHeader(h, again);
    for (std::size_t i = 0; i < mvtformat::kHeaderSize; ++i) Require(again[i] == data[i]);
    (void)mvtformat::CheckHeaderFormat(h);

    const std::size_t avail = size - mvtformat::kHeaderSize;
    const std::size_t n = h.extensionLength < avail ? h.extensionLength : avail;
    std::wstring ext;
    if (!mvtformat::AcceptStoredExtension(data + mvtformat::kHeaderSize, n, ext)) return;
    // An accepted extension keeps the decrypted file beside the encrypted one.
    const std::wstring folder = L"C:\\data\\";
    const std::wstring target = mvtformat::DecryptTargetName(folder + L"file.mvt", ext);
    Require(target.compare(0, folder.size(), folder) == 0);
    const std::wstring rest = target.substr(folder.size());
    Require(rest.find_first_of(L"\\/:") == std::wstring::npos);
    Require(rest.find(L"..") == std::wstring::npos);
    for (wchar_t c : rest) Require(static_cast<std::uint32_t>(c) >= 0x20 && c != 0x7F);
}

void PhraseRecord(const std::uint8_t* data, std::size_t size) {
    phrfile::PhraseFileRecord r;
    const int code = phrfile::ParsePhraseFileRecord({data, size}, r);
    Require(code <= 0 && code >= -4);
    if (code != 0) return;
    for (std::size_t i = 0; i < phrfile::kSlotCount; ++i) {
        Require(r.states[i] == 0 || r.states[i] == 255);
        if (r.states[i] == 0) Require(r.checks[i] == phrfile::Check{});
    }
    if (r.format != phrfile::kScrambled || !r.seed[0]) return;
    // Written again with the same seed, it reads back the same channels.
    const auto bytes = phrfile::BuildPhraseFileRecord(r);
    phrfile::PhraseFileRecord back;
    Require(phrfile::ParsePhraseFileRecord(bytes, back) == 0);
    Require(back.states == r.states && back.checks == r.checks && back.padCheck == r.padCheck);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HeaderAndExtension(data, size);
    PhraseRecord(data, size);
    // A record of the right size hidden behind one selector byte.
    if (size > 1) PhraseRecord(data + 1, size - 1);
    return 0;
}
