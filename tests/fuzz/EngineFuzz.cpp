// libFuzzer target for what the engine reads from outside: the header of an
// encrypted file with its stored extension, the passphrase file record, and
// whole decrypt runs over files that carry the right check values for a
// fixed PAD and passphrase, so that the runs get past the header tests and
// reach the data, the padding and the end of the file.
// Built and run by scripts/fuzz-engine.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Crc32.h"
#include "engine/FileFormat.h"
#include "engine/KeyBlock.h"
#include "engine/PhrFile.h"
#include "engine/ScEngine.h"
#include "engine/ScEngineConst.h"
#include "platform/File.h"

namespace {

using E = C_MVT_SC_ENGINE_ERROR;
using Bytes = std::vector<std::uint8_t>;

// Names the broken rule before the abort, so that a crash says which.
void Require(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "rule broken at EngineFuzz.cpp:%d\n", line);
    std::abort();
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

/// Whole runs ///

// One engine with the built-in PAD and a fixed passphrase for the whole
// process: deriving the key costs far more than a run.
struct Bench {
    C_MVT_SC_ENGINE engine;
    mvtformat::Check padCheck{}, phraseCheck{};
    std::wstring dir;
    Bench() {
        Require(engine.AllocateKeyMemory() == 1);
        Require(engine.LoadPad(L"", padCheck.data()) == C_MVT_SC_ENGINE::kPadLoaded);
        SetEnginePassphrase(engine, L"fuzz phrase");
        engine.DerivePassphraseKey(phraseCheck.data());
        dir = platform::MakeTempDirectory(L"mvt_fuzz_");
        Require(!dir.empty());
    }
};

Bench& TheBench() {
    static Bench b;
    return b;
}

void WriteAll(const std::wstring& path, const Bytes& data) {
    platform::File f;
    std::uint32_t err = 0;
    std::size_t written = 0;
    Require(f.Open(path, platform::Access::Write, platform::Disposition::CreateAlways, platform::kShareNone,
                   platform::kFlagNone, err));
    Require(f.Write(data.data(), data.size(), written, err) && written == data.size());
}

Bytes ReadAll(const std::wstring& path) {
    Bytes out;
    std::uint32_t err = 0;
    Require(platform::ReadWholeFile(path, out, err));
    return out;
}

void Remove(const std::wstring& path) {
    std::uint32_t err = 0;
    platform::RemoveFile(path, err);
}

int Decrypt(C_MVT_SC_ENGINE& e, const std::wstring& source, const std::wstring& target) {
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    platform::FileSize(source, size, err);
    e.SetFlushOnFinish(false);  // nothing is deleted afterwards
    int r = e.DecryptOpen(source, target, size);
    while (r == 0 && !e.IsCryptFinished()) r = e.DecryptStep();
    const int f = e.DecryptFinish(1);
    return r ? r : f;
}

// A forged encrypted file: a header with the right check values, a stored
// extension and data from the input, the data CRC mostly right, and the
// file cut anywhere. Whatever the bytes, a run either succeeds with a target
// of exactly the data's length or fails without leaving a target, and a
// file cut inside its header or extension is damaged, never plain.
void ForgedFile(FuzzedDataProvider& in) {
    Bench& b = TheBench();
    mvtformat::EncryptedFileHeader h = mvtformat::NewHeader(mvtformat::kKeyLengthCode);
    h.padCheck = b.padCheck;
    h.phraseCheck = b.phraseCheck;
    for (auto& s : h.salt) s = in.ConsumeIntegral<std::uint8_t>();
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: h.blockSize = mvtformat::kMinBlockSize; break;
        case 1: h.blockSize = mvtformat::kBlockSize; break;
        default:
            h.blockSize = in.ConsumeIntegralInRange<std::uint32_t>(mvtformat::kMinBlockSize - 1,
                                                                   mvtformat::kMaxBlockSize + 1);
    }
    const int crcChoice = in.ConsumeIntegralInRange<int>(0, 3);
    h.crcFlag = crcChoice == 3 ? in.ConsumeIntegral<std::uint8_t>() : 1;
    const bool ownExt = in.ConsumeBool();
    Bytes ext = ownExt ? in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 255))
                       : Bytes{'t', 'x', 't'};
    h.extensionLength = static_cast<std::uint8_t>(ext.size());
    h.creationTime = in.ConsumeBool() ? 0 : 132000000000000000ull;
    h.lastWriteTime = h.creationTime;
    const std::size_t cutChoice = in.ConsumeIntegralInRange<int>(0, 3);
    const std::size_t cutAt = in.ConsumeIntegral<std::uint16_t>();
    const Bytes data = in.ConsumeRemainingBytes<std::uint8_t>();
    h.dataCrc = crcChoice == 2 ? ~Crc32Update(data.data(), data.size(), kCrc32Start)
                               : Crc32Update(data.data(), data.size(), kCrc32Start);

    Bytes file(mvtformat::kHeaderSize);
    mvtformat::StoreHeader(h, file.data());
    file.insert(file.end(), ext.begin(), ext.end());
    const std::size_t headLen = file.size();
    file.insert(file.end(), data.begin(), data.end());
    if (cutChoice == 0 && cutAt < file.size()) file.resize(cutAt);

    const std::wstring source = b.dir + L"\\forged.mvt", target = b.dir + L"\\forged.out";
    WriteAll(source, file);
    auto check = [&](int res, const std::wstring& out) {
        if (res == 0) {
            Require(file.size() >= headLen);
            Require(ReadAll(out).size() == file.size() - headLen);
        } else if (!out.empty()) {
            Require(!platform::FileExists(out));
        }
        const bool headerCut = file.size() < mvtformat::kHeaderSize;
        if (file.size() >= 12 && file.size() < headLen && (headerCut || mvtformat::CheckHeaderFormat(h) == 0))
            Require(res == E::SCERR_DAMAGED());
        Require(res != E::SCERR_NOT_ENCRYPTED() || file.size() < 12);
        if (!out.empty()) Remove(out);
    };
    const int r = Decrypt(b.engine, source, {});
    const std::wstring named = b.engine.GetTargetFileName();
    check(r, named);
    const int r2 = Decrypt(b.engine, source, target);
    check(r2, target);
    // Only the name taken from the stored extension can fail where a given
    // one works; here a name beyond the POSIX limit of 255 bytes is one too.
    const bool nameTooLongHere = platform::ToNativePath(std::wstring(mvtformat::FileNamePart(named))).size() > 255;
    Require(r == 0 || r2 != 0 || r == E::SCERR_TARGET_ACCESS() || r == E::SCERR_TARGET_PATH_LONG() ||
            r == E::SCERR_TARGET_EXISTS() || (r == E::SCERR_GENERAL() && nameTooLongHere));
    Require(ReadAll(source) == file);  // a decrypt run never changes its source
    Remove(source);
}

// Encrypting data under a name from the input and decrypting the result
// gives the data back, for any padding unit.
void RoundTrip(FuzzedDataProvider& in) {
    Bench& b = TheBench();
    std::wstring ext;
    for (char c : in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 6)))
        ext += static_cast<wchar_t>(L'a' + static_cast<unsigned char>(c) % 26);
    const auto unit = in.ConsumeIntegralInRange<std::int64_t>(0, 70000);
    const Bytes data = in.ConsumeRemainingBytes<std::uint8_t>();
    const std::wstring plain = b.dir + L"\\p" + (ext.empty() ? L"" : L"." + ext);
    const std::wstring enc = b.dir + L"\\p.mvt", back = b.dir + L"\\back";
    WriteAll(plain, data);

    C_MVT_SC_ENGINE& e = b.engine;
    e.InitHeader(mvtformat::kKeyLengthCode, 1);
    e.SetFlushOnFinish(false);
    int r = e.EncryptOpen(plain, enc, data.size(), unit);
    while (r == 0 && !e.IsCryptFinished()) r = e.EncryptStep();
    const int f = e.EncryptFinish(1);
    if (mvtformat::HasMagic(data.data(), data.size())) {
        Require(r == E::SCERR_ALREADY_ENCRYPTED() && !platform::FileExists(enc));
    } else {
        Require(r == 0 && f == 0);
        Require(Decrypt(e, enc, back) == 0);
        Require(ReadAll(back) == data);
    }
    for (const auto& p : {plain, enc, back}) Remove(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 4) {
        case 0: {
            HeaderAndExtension(data + 1, size - 1);
            PhraseRecord(data + 1, size - 1);
            // A record of the right size hidden behind one selector byte.
            if (size > 2) PhraseRecord(data + 2, size - 2);
            break;
        }
        case 1:
        case 2: {
            FuzzedDataProvider in(data + 1, size - 1);
            ForgedFile(in);
            break;
        }
        default: {
            FuzzedDataProvider in(data + 1, size - 1);
            RoundTrip(in);
        }
    }
    return 0;
}
