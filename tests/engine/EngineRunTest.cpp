/*
 * Tests whole engine runs through open, steps and finish: the header and extension layout before
 * the data, padding to a unit, the code for each refused open and each decrypt acceptance rule,
 * temporary target names that become real only once complete, check runs, progress figures, block
 * read-ahead, faults in mid-file and PAD loading. Most tests share the engine from Shared, which
 * restores the passphrase on every call. EngineTestAccess reads state the engine keeps private,
 * such as the padding count, the check values and the key tables. Each test writes PatternBytes
 * files into temporary folders of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestAccess.h"
#include "EngineTestUtil.h"
#include "engine/Crc32.h"
#include "engine/FileFormat.h"
#include "engine/KeyBlock.h"
#include "engine/ScEngineConst.h"
#include "platform/File.h"

namespace {

using A = EngineTestAccess;
using E = C_MVT_SC_ENGINE_ERROR;
using Check = std::array<std::uint8_t, 8>;

// One engine over the built-in tables with the passphrase "secret": making
// the tables is slow under the sanitizers.
C_MVT_SC_ENGINE& Shared() {
    // Built on first use and never freed, so later tests reuse its tables.
    static C_MVT_SC_ENGINE* e = [] {
        auto* engine = new C_MVT_SC_ENGINE;
        PrepareEngine(*engine, L"", L"secret");
        return engine;
    }();
    // Runs on every call, because a test may leave another passphrase active; each test starts
    // again from "secret".
    ActivatePhrase(*e, L"secret");
    return *e;
}

std::wstring Repeat(std::size_t n) { return std::wstring(n, L'n'); }

}  // namespace

TEST(EncryptRun, RoundTripAcrossStateAndBlockEdges) {
    C_MVT_SC_ENGINE& e = Shared();
    // Sizes around the 2 MiB block (2097152 and 2097153) and around other edges; 65465 plus the 71
    // bytes before the data makes exactly 65536.
    for (std::size_t size : {0u, 1u, 3073u, 3074u, 65465u, 2097152u, 2097153u}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const Bytes plain = PatternBytes(size, static_cast<std::uint32_t>(size));
        WriteBytes(dir / L"f.txt", plain);
        ASSERT_EQ(RunEncrypt(e, dir / L"f.txt"), 0);
        // Saved before the decrypt run below, whose own data CRC must match it at the end.
        const std::uint32_t dataCrc = e.GetDataCrc();
        EXPECT_EQ(e.GetTargetFileName(), dir / L"f.txt.mvt");

        const Bytes enc = ReadBytes(dir / L"f.txt.mvt");
        // A 68-byte header, the 3-byte extension "txt", then as many bytes as the plaintext: for
        // size 1 the file is 72 bytes, with any run padding cut off.
        ASSERT_EQ(enc.size(), 68 + 3 + size);  // padding cut back
        const auto h = mvtformat::LoadHeader(enc.data());
        EXPECT_EQ(mvtformat::CheckHeaderFormat(h), 0);
        EXPECT_EQ(h.extensionLength, 3);
        EXPECT_EQ(std::string(enc.begin() + 68, enc.begin() + 71), "txt");
        // The data CRC covers the enciphered bytes from offset 71 on, not the plaintext; the
        // plaintext's CRC is checked through GetPlainCrc after the decrypt.
        EXPECT_EQ(h.dataCrc, Crc32Update(enc.data() + 71, size, kCrc32Start));
        EXPECT_EQ(h.dataCrc, dataCrc);
        EXPECT_EQ(h.phraseCheck, A::ActivePhraseCheck(e));
        EXPECT_EQ(h.padCheck, A::PadCheck(e));

        // The keystream runs once per 2 MiB block, renewed at each block.
        Bytes model = plain;
        // With the header's salt set, the test enciphers the plaintext itself; the last call takes
        // min(2097152, size - at), which is 1 byte for size 2097153.
        ASSERT_EQ(e.SetSalt(h.salt.data()), 1);
        for (std::size_t at = 0; at < size; at += 2097152) e.CryptBuffer(model.data() + at, std::min<std::size_t>(2097152, size - at), 8);
        EXPECT_TRUE(std::equal(model.begin(), model.end(), enc.begin() + 71));

        std::uint32_t err = 0;
        // The plaintext is removed first, because a decrypt that meets an existing target is
        // refused (see NamesAndExistingTargets).
        ASSERT_TRUE(platform::RemoveFile(dir / L"f.txt", err));
        ASSERT_EQ(RunDecrypt(e, dir / L"f.txt.mvt"), 0);
        EXPECT_EQ(e.GetTargetFileName(), dir / L"f.txt");
        EXPECT_EQ(ReadBytes(dir / L"f.txt"), plain);
        EXPECT_EQ(e.GetPlainCrc(), Crc32Update(plain.data(), plain.size(), kCrc32Start));
        EXPECT_EQ(e.GetDataCrc(), dataCrc);
    }
}

TEST(EncryptRun, PaddingReachesTheUnitAndIsCutBack) {
    C_MVT_SC_ENGINE& e = Shared();
    // The padding runs from 71 + size up to the next multiple of the unit: 100 bytes with unit
    // 4096 gives 4096 - 171. Units 0, 100000 and -5 fall back to 65536. For 2097152 bytes with
    // unit 512, 2097152 + 71 leaves 71 over, so the padding is 512 - 71.
    const struct { std::size_t size; std::int64_t unit; std::uint32_t padding; } kCases[] = {
        {100, 4096, 4096 - 171},
        {4096 - 71, 4096, 4096},   // already a multiple: a whole unit more
        {100, 0, 65536 - 171},     // out of range: 65,536
        {100, 100000, 65536 - 171},
        {100, -5, 65536 - 171},
        {100, 1, 1},
        {2097152, 512, 512 - 71},  // a full last block is written without it
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.unit);
        TempDir dir;
        WriteBytes(dir / L"p.bin", PatternBytes(c.size, 1));
        e.InitHeader(8, 0);
        ASSERT_EQ(e.EncryptOpen(dir / L"p.bin", L"", c.size, c.unit), 0);
        // The padding count is fixed at the open, before any step runs.
        EXPECT_EQ(A::PaddingCount(e), c.padding);
        while (!e.IsCryptFinished()) ASSERT_EQ(e.EncryptStep(), 0);
        ASSERT_EQ(e.EncryptFinish(1), 0);
        std::uint64_t size = 0;
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::FileSize(dir / L"p.bin.mvt", size, err));
        // Whatever the padding was, the finished file is the source plus 71 bytes.
        EXPECT_EQ(size, c.size + 71);
    }
}

TEST(EncryptRun, OpenFailuresAndTheirCodes) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    WriteBytes(dir / L"plain.txt", PatternBytes(500, 2));
    WriteBytes(dir / L"taken.mvt", PatternBytes(10, 3));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(dir / L"folder.mvt", err));
    // done.mvt is a real encrypted file, used below as a source that must be refused as already
    // encrypted.
    ASSERT_EQ(RunEncrypt(e, dir / L"plain.txt", dir / L"done.mvt"), 0);
    // Its length is derived from the folder's, so the full path comes to about 256 characters,
    // enough to break both the source and the target path limits.
    const std::wstring longName = dir / Repeat(256 - dir.path.size());

    const struct { const char* what; std::wstring source, target; int code; } kCases[] = {
        {"missing source", dir / L"missing.txt", {}, E::SCERR_SOURCE_NOT_FOUND()},
        {"long source", longName, {}, E::SCERR_SOURCE_PATH_LONG()},
        {"long target", dir / L"plain.txt", longName, E::SCERR_TARGET_PATH_LONG()},
        {"wide extension", dir / L"x.\u65E5\u672C", {}, E::SCERR_NON_ANSI_NAME()},
        {"already encrypted", dir / L"done.mvt", dir / L"again.mvt", E::SCERR_ALREADY_ENCRYPTED()},
        {"target file exists", dir / L"plain.txt", dir / L"taken.mvt", E::SCERR_TARGET_EXISTS()},
        {"target folder exists", dir / L"plain.txt", dir / L"folder.mvt", E::SCERR_TARGET_EXISTS()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // RunEncrypt returns the code from the open, and GetCryptResult still reports the same
        // code afterwards.
        EXPECT_EQ(RunEncrypt(e, c.source, c.target), c.code);
        EXPECT_EQ(e.GetCryptResult(), c.code);
    }
    // None of the refused runs created, replaced or removed a file, including the foreign
    // taken.mvt and the folder.
    EXPECT_FALSE(Exists(dir / L"again.mvt"));
    EXPECT_EQ(ReadBytes(dir / L"taken.mvt"), PatternBytes(10, 3));  // never removed: not ours
    EXPECT_TRUE(platform::DirectoryExists(dir / L"folder.mvt"));
    EXPECT_EQ(ReadBytes(dir / L"plain.txt"), PatternBytes(500, 2));
}

TEST(EncryptRun, RefusedWithoutAKeyThatAFileCouldName) {
    TempDir dir;
    WriteBytes(dir / L"a.txt", PatternBytes(10, 2));
    C_MVT_SC_ENGINE fresh;
    ASSERT_EQ(fresh.AllocateKeyMemory(), 1);
    // A fresh engine has key memory but no PAD, so the open is refused with SCERR_SETUP before any
    // file is made.
    EXPECT_EQ(RunEncrypt(fresh, dir / L"a.txt"), E::SCERR_SETUP());  // no PAD loaded

    // A key-length code other than 8 would write the data unenciphered into
    // a file that no reader accepts.
    C_MVT_SC_ENGINE& e = Shared();
    // The open is refused for code 16, yet GetKeyBits then reports 256; the finish after the
    // refusal leaves no a.txt.mvt behind.
    e.InitHeader(16, 0);
    EXPECT_EQ(e.EncryptOpen(dir / L"a.txt", L"", 10, 4096), E::SCERR_SETUP());
    EXPECT_EQ(e.GetKeyBits(), 256);
    e.EncryptFinish(1);
    EXPECT_FALSE(Exists(dir / L"a.txt.mvt"));
}

// A passphrase checked on the side never changes which key new headers name
// or which files decryption accepts.
TEST(EncryptRun, CheckingAnotherPassphraseKeepsTheActiveKey) {
    TempDir dir;
    const Bytes plain = PatternBytes(5000, 4);
    WriteBytes(dir / L"a.txt", plain);
    Check p1{}, p2{};
    {
        C_MVT_SC_ENGINE e;
        ASSERT_EQ(e.AllocateKeyMemory(), 1);
        ASSERT_EQ(e.LoadPad(L"", p1.data()), 1);
        SetEnginePassphrase(e, L"P1");
        // DerivePassphraseKey makes P1 the active key; ComputePassphraseCheck for P2 only fills
        // p2. The decrypt with P1 below shows that the header still names P1.
        e.DerivePassphraseKey(p1.data());
        SetEnginePassphrase(e, L"P2");
        e.ComputePassphraseCheck(p2.data());
        ASSERT_NE(p1, p2);
        ASSERT_EQ(RunEncrypt(e, dir / L"a.txt", dir / L"a.mvt"), 0);
    }
    // A second engine that knows only P1 must read the file the first engine wrote.
    C_MVT_SC_ENGINE e;
    PrepareEngine(e, L"", L"P1");
    ASSERT_EQ(RunDecrypt(e, dir / L"a.mvt", dir / L"back.txt"), 0);
    EXPECT_EQ(ReadBytes(dir / L"back.txt"), plain);
}

TEST(DecryptRun, EveryAcceptanceRuleHasItsCodeAndLeavesNoFile) {
    TempDir dir;
    const Bytes plain = PatternBytes(5000, 6);
    WriteBytes(dir / L"src.txt", plain);
    C_MVT_SC_ENGINE& e = Shared();
    ASSERT_EQ(RunEncrypt(e, dir / L"src.txt", dir / L"good.mvt"), 0);
    const Bytes good = ReadBytes(dir / L"good.mvt");
    Check fileCheck{};
    // Bytes 36 to 43 of the header hold the file's passphrase check; the refusal below must report
    // exactly these bytes.
    std::copy(good.begin() + 36, good.begin() + 44, fileCheck.begin());

    // Each helper works on a copy of good, so every case differs from a valid file in one way
    // only.
    auto flip = [&](std::size_t at, std::uint8_t bit) { Bytes b = good; b[at] ^= bit; return b; };
    auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    auto ext = [&](const char* three) { Bytes b = good; std::copy(three, three + 3, b.begin() + 68); return b; };
    // Offsets used by the cases: magic in the first 12 bytes, block size at 14, format number at
    // 16, format byte at 20, key-length code at 21, extension length at 22, data CRC at 25, PAD
    // check at 30, passphrase check at 40, extension from 68, data from 71. Cut lengths: 71 or
    // more gives a CRC error, 12 to 70 gives damaged, and below 12 gives too short.
    const struct { const char* what; Bytes file; int code; } kCases[] = {
        {"magic", flip(3, 0x01), E::SCERR_NOT_ENCRYPTED()},
        {"block size", flip(14, 0x80), E::SCERR_HEADER()},
        {"format number", flip(16, 0x01), E::SCERR_HEADER()},
        {"format byte", flip(20, 0x01), E::SCERR_HEADER()},
        {"key length code", flip(21, 0x10), E::SCERR_HEADER()},
        {"PAD check value", flip(30, 0x04), E::SCERR_WRONG_PAD()},
        {"passphrase check value", flip(40, 0x02), E::SCERR_WRONG_PHRASE()},
        {"data CRC", flip(25, 0x01), E::SCERR_CRC()},
        {"extension length", flip(22, 0x01), E::SCERR_CRC()},
        {"data byte", flip(71 + 4000, 0x20), E::SCERR_CRC()},
        {"last data byte", flip(good.size() - 1, 0x01), E::SCERR_CRC()},
        {"cut by one byte", cut(good.size() - 1), E::SCERR_CRC()},
        {"cut to the header and extension", cut(71), E::SCERR_CRC()},
        // With the magic but cut inside header or extension: damaged, not plain.
        {"cut inside the extension", cut(70), E::SCERR_DAMAGED()},
        {"cut inside the header", cut(67), E::SCERR_DAMAGED()},
        {"cut to the magic", cut(12), E::SCERR_DAMAGED()},
        {"cut inside the magic", cut(11), E::SCERR_TOO_SHORT()},
        {"empty", {}, E::SCERR_TOO_SHORT()},
        {"not encrypted", PatternBytes(500, 7), E::SCERR_NOT_ENCRYPTED()},
        {"extension with a separator", ext("a\\b"), E::SCERR_HEADER()},
        {"extension going up", ext("/.."), E::SCERR_HEADER()},
        {"extension with a drive", ext("c:x"), E::SCERR_HEADER()},
        {"extension with a control", ext("a\nb"), E::SCERR_HEADER()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Named case.txt.mvt, so that case.txt is the target a wrong acceptance would create.
        WriteBytes(dir / L"case.txt.mvt", c.file);
        EXPECT_EQ(RunDecrypt(e, dir / L"case.txt.mvt"), c.code);
        EXPECT_FALSE(Exists(dir / L"case.txt"));
        EXPECT_FALSE(Exists(dir / L"case.a"));
        // A refusal leaves the source byte for byte as it was written.
        EXPECT_EQ(ReadBytes(dir / L"case.txt.mvt"), c.file);
    }

    // Another passphrase, another PAD.
    WriteBytes(dir / L"case.txt.mvt", good);
    // Even with another passphrase active, the engine reports the check value stored in the file,
    // equal to bytes 36 to 43.
    ActivatePhrase(e, L"not the one");
    EXPECT_EQ(RunDecrypt(e, dir / L"case.txt.mvt"), E::SCERR_WRONG_PHRASE());
    Check stored{};
    e.GetFilePhraseCheck(stored.data());
    EXPECT_EQ(stored, fileCheck);
    C_MVT_SC_ENGINE other;
    // A PAD of 3,293,184 pattern bytes loads, but its check differs from the one stored in the
    // header.
    WriteBytes(dir / L"PAD", PatternBytes(3293184, 8));
    PrepareEngine(other, dir / L"PAD", L"secret");
    EXPECT_EQ(RunDecrypt(other, dir / L"case.txt.mvt"), E::SCERR_WRONG_PAD());
    EXPECT_FALSE(Exists(dir / L"case.txt"));
    // Back on "secret", the same file decrypts, so none of the refusals above changed it.
    ActivatePhrase(e, L"secret");
    EXPECT_EQ(RunDecrypt(e, dir / L"case.txt.mvt"), 0);
    EXPECT_EQ(ReadBytes(dir / L"case.txt"), plain);
}

TEST(DecryptRun, NamesAndExistingTargets) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    WriteBytes(dir / L"report.doc", PatternBytes(300, 9));
    // An encrypted copy under an unusual name, decrypted below.
    ASSERT_EQ(RunEncrypt(e, dir / L"report.doc", dir / L"renamed.MVT.mv2"), 0);
    // Encrypted while report.doc still exists, so that decrypting this file meets an existing
    // target.
    ASSERT_EQ(RunEncrypt(e, dir / L"report.doc", dir / L"report.doc.mvt"), 0);

    // The existing plain file is neither replaced nor removed.
    EXPECT_EQ(RunDecrypt(e, dir / L"report.doc.mvt"), E::SCERR_TARGET_EXISTS());
    EXPECT_EQ(ReadBytes(dir / L"report.doc"), PatternBytes(300, 9));

    // The target name is the stem before .MVT.mv2 plus the stored extension: renamed.doc.
    ASSERT_EQ(RunDecrypt(e, dir / L"renamed.MVT.mv2"), 0);
    EXPECT_EQ(e.GetTargetFileName(), dir / L"renamed.doc");
    EXPECT_EQ(ReadBytes(dir / L"renamed.doc"), PatternBytes(300, 9));

    // A file without an extension comes back without one.
    WriteBytes(dir / L"README", PatternBytes(30, 1));
    // README has no extension, so decrypting README.mvt recreates README exactly.
    ASSERT_EQ(RunEncrypt(e, dir / L"README"), 0);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::RemoveFile(dir / L"README", err));
    ASSERT_EQ(RunDecrypt(e, dir / L"README.mvt"), 0);
    EXPECT_EQ(ReadBytes(dir / L"README"), PatternBytes(30, 1));
}

TEST(EngineRuns, FileTimesTravelThroughTheHeader) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    // A fixed FILETIME value, set below as all three times of the source.
    const std::uint64_t t = 132000000000000000ull;  // 2019-04-14
    WriteBytes(dir / L"t.txt", PatternBytes(100, 1));
    {
        platform::File f;
        std::uint32_t err = 0;
        ASSERT_TRUE(f.Open(dir / L"t.txt", platform::Access::ReadWrite, platform::Disposition::OpenExisting,
                           platform::kShareNone, 0, err));
        // The handle lives in a block so that it closes before the encrypt opens the file.
        ASSERT_TRUE(f.SetTimes({t, t, t}, err));
    }
    ASSERT_EQ(RunEncrypt(e, dir / L"t.txt"), 0);  // keeps the times
    const Bytes enc = ReadBytes(dir / L"t.txt.mvt");
    const auto h = mvtformat::LoadHeader(enc.data());
    // The last-write time goes into the header unchanged; the creation time is only required to be
    // non-zero.
    EXPECT_EQ(h.lastWriteTime, t);
    EXPECT_NE(h.creationTime, 0u);

    auto lastWrite = [](const std::wstring& path) {
        platform::File f;
        platform::FileTimes times;
        std::uint32_t err = 0;
        EXPECT_TRUE(f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting, platform::kShareRead, 0,
                           err));
        EXPECT_TRUE(f.GetTimes(times, err));
        return times.lastWrite;
    };
    // The encrypted file carries the source's last-write time, and the decrypt gives it back to
    // back.txt.
    EXPECT_EQ(lastWrite(dir / L"t.txt.mvt"), t);
    ASSERT_EQ(RunDecrypt(e, dir / L"t.txt.mvt", dir / L"back.txt"), 0);
    EXPECT_EQ(lastWrite(dir / L"back.txt"), t);
}

// A target is written under its temporary name beside it and gets its real
// name only once it is complete, so that a run that dies on the way never
// leaves a cut-off file under a name the user takes for done. What a killed
// run left under the temporary name goes; a file that took the real name
// meanwhile is never replaced, and the run's own file goes instead. A
// user's file that only looks like a temporary name stays untouched.
TEST(EngineRuns, ATargetTakesItsNameOnlyOnceComplete) {
    C_MVT_SC_ENGINE& e = Shared();
    // Just over two 2 MiB blocks, so the target is still incomplete after one step.
    const std::size_t size = 2 * 2097152 + 10;
    const Bytes plain = PatternBytes(size, 4), theirs = PatternBytes(40, 8);
    Bytes encrypted;
    {
        TempDir dir;
        WriteBytes(dir / L"f.bin", plain);
        ASSERT_EQ(RunEncrypt(e, dir / L"f.bin"), 0);
        encrypted = ReadBytes(dir / L"f.bin.mvt");
    }
    enum class Meanwhile { Nothing, Leftover, NameTaken };
    for (const bool encrypt : {true, false}) {
        for (const Meanwhile m : {Meanwhile::Nothing, Meanwhile::Leftover, Meanwhile::NameTaken}) {
            SCOPED_TRACE(testing::Message() << (encrypt ? "encrypt, " : "decrypt, ") << static_cast<int>(m));
            TempDir dir;
            const std::wstring source = dir / (encrypt ? L"f.bin" : L"f.bin.mvt");
            const std::wstring target = dir / (encrypt ? L"f.bin.mvt" : L"f.bin");
            // The temporary name with kind Target and index 0, which the engine must report for
            // this target.
            const std::wstring temp = mvtformat::RunTempName(target, mvtformat::TempKind::Target, 0);
            // A user's file whose name only looks like a run's temporary file; every case must
            // leave it untouched.
            const std::wstring users = target + L"~mvt";
            WriteBytes(users, theirs);
            WriteBytes(source, encrypt ? plain : encrypted);
            // A stale temporary file of 77 bytes, as a killed run would leave; the run must
            // replace it and leave none at the end.
            if (m == Meanwhile::Leftover) WriteBytes(temp, PatternBytes(77, 5));
            auto step = [&] { return encrypt ? e.EncryptStep() : e.DecryptStep(); };
            // Only encryption needs InitHeader; a decrypt takes its header from the source.
            if (encrypt) e.InitHeader(8, 1);
            int r = encrypt ? e.EncryptOpen(source, L"", size, 4096) : e.DecryptOpen(source, L"", encrypted.size());
            ASSERT_EQ(r, 0);
            EXPECT_EQ(e.GetTargetFileName(), target);
            EXPECT_EQ(e.GetTargetTempName(), temp);
            // After one step the data so far exists only under the temporary name.
            ASSERT_EQ(step(), 0);
            EXPECT_FALSE(Exists(target)) << "a cut-off target under its name";
            EXPECT_TRUE(Exists(temp));
            // Another file takes the real name while the run is under way; the finish must keep
            // that file and report SCERR_TARGET_EXISTS.
            if (m == Meanwhile::NameTaken) WriteBytes(target, theirs);
            while (r == 0 && !e.IsCryptFinished()) r = step();
            ASSERT_EQ(r, 0);
            const int finish = encrypt ? e.EncryptFinish(1) : e.DecryptFinish(1);
            // Whether named or refused, the run leaves no temporary file, and the source is
            // unchanged in every case.
            EXPECT_FALSE(Exists(temp));
            EXPECT_EQ(ReadBytes(source), encrypt ? plain : encrypted);
            EXPECT_EQ(ReadBytes(users), theirs);
            if (m == Meanwhile::NameTaken) {
                EXPECT_EQ(finish, E::SCERR_TARGET_EXISTS());
                EXPECT_EQ(ReadBytes(target), theirs);
            } else if (encrypt) {
                EXPECT_EQ(finish, 0);
                // An encrypted target is checked by decrypting it, not by comparing bytes.
                ASSERT_EQ(RunDecrypt(e, target, dir / L"back"), 0);
                EXPECT_EQ(ReadBytes(dir / L"back"), plain);
            } else {
                EXPECT_EQ(finish, 0);
                EXPECT_EQ(ReadBytes(target), plain);
            }
        }
    }
}

// A target closed apart waits under its temporary name until its caller
// names or drops it. Meanwhile another run for the same name finds the name
// taken and leaves that file alone: it is no leftover of a killed run. Files
// of that form that the engine did not write are neither named nor removed.
TEST(EngineRuns, ATargetWaitingForItsNameIsNoLeftover) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    const Bytes plain = PatternBytes(5000, 6);
    WriteBytes(dir / L"a.txt", plain);
    ASSERT_EQ(RunEncrypt(e, dir / L"a.txt"), 0);
    // A second encrypted copy whose target is also a.txt, used below to meet the waiting target.
    WriteBytes(dir / L"a.txt.mv2", ReadBytes(dir / L"a.txt.mvt"));
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::RemoveFile(dir / L"a.txt", err));
    const auto tempOf = [](const std::wstring& t) { return mvtformat::RunTempName(t, mvtformat::TempKind::Target, 0); };
    const std::wstring target = dir / L"a.txt", temp = tempOf(target);

    // DecryptFinish(0) and the two closes leave the complete target under its temporary name,
    // waiting for NameCompletedTarget or DropCompletedTarget.
    auto decryptApart = [&](const std::wstring& source, const std::wstring& to) {
        int r = e.DecryptOpen(source, to, ReadBytes(source).size());
        while (r == 0 && !e.IsCryptFinished()) r = e.DecryptStep();
        if (r == 0) r = e.DecryptFinish(0);
        e.DecryptCloseTarget();
        e.DecryptCloseSource();
        return r;
    };
    // This covers only the next target, so the waiting file is flushed later through
    // FlushCompletedTarget.
    e.SetFlushOnFinish(false);
    ASSERT_EQ(decryptApart(dir / L"a.txt.mvt", L""), 0);
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(ReadBytes(temp), plain);

    // Refused at the open, before anything is written.
    EXPECT_EQ(e.DecryptOpen(dir / L"a.txt.mv2", L"", ReadBytes(dir / L"a.txt.mv2").size()),
              E::SCERR_TARGET_EXISTS());
    // The refused open is still ended with a finish, and the waiting temporary file keeps its
    // bytes.
    e.DecryptFinish(1);
    EXPECT_EQ(ReadBytes(temp), plain);

    // A file of the temporary form that this engine did not write: drop, name and flush all leave
    // it alone, and the last two return non-zero.
    WriteBytes(tempOf(dir / L"b.txt"), plain);
    e.DropCompletedTarget(dir / L"b.txt");
    EXPECT_NE(e.NameCompletedTarget(dir / L"b.txt", false), 0);
    EXPECT_NE(e.FlushCompletedTarget(dir / L"b.txt"), 0);
    EXPECT_TRUE(Exists(tempOf(dir / L"b.txt")));
    EXPECT_FALSE(Exists(dir / L"b.txt"));

    // For the target the engine wrote itself, flushing and then naming with true both succeed, and
    // the temporary file becomes a.txt.
    EXPECT_EQ(e.FlushCompletedTarget(target), 0);
    EXPECT_EQ(e.NameCompletedTarget(target, true), 0);
    EXPECT_EQ(ReadBytes(target), plain);
    EXPECT_FALSE(Exists(temp));
    // With a.txt now present, the second copy is refused and writes no temporary file.
    EXPECT_EQ(RunDecrypt(e, dir / L"a.txt.mv2"), E::SCERR_TARGET_EXISTS());
    EXPECT_FALSE(Exists(temp));

    // A waiting target to c.txt that is dropped: its temporary file goes and the real name is
    // never made.
    ASSERT_EQ(decryptApart(dir / L"a.txt.mv2", dir / L"c.txt"), 0);
    EXPECT_TRUE(Exists(tempOf(dir / L"c.txt")));
    e.DropCompletedTarget(dir / L"c.txt");
    EXPECT_FALSE(Exists(tempOf(dir / L"c.txt")));
    EXPECT_FALSE(Exists(dir / L"c.txt"));
}

TEST(EngineRuns, CheckRunRereadsWhatWasWritten) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    WriteBytes(dir / L"c.txt", PatternBytes(3000000, 2));
    ASSERT_EQ(RunEncrypt(e, dir / L"c.txt"), 0);
    auto check = [&](const std::wstring& path, int whole) {
        // Whole 0 on the .mvt gives a check CRC equal to the data CRC; whole 1 on the plain file
        // gives one equal to the plain CRC.
        int r = e.CheckOpen(path, whole);
        while (r == 0 && !e.IsCryptFinished()) r = e.CheckStep();
        e.CheckClose();
        return r;
    };
    ASSERT_EQ(check(dir / L"c.txt.mvt", 0), 0);
    EXPECT_EQ(e.GetCheckCrc(), e.GetDataCrc());

    std::uint32_t err = 0;
    ASSERT_TRUE(platform::RemoveFile(dir / L"c.txt", err));
    ASSERT_EQ(RunDecrypt(e, dir / L"c.txt.mvt"), 0);
    ASSERT_EQ(check(dir / L"c.txt", 1), 0);
    EXPECT_EQ(e.GetCheckCrc(), e.GetPlainCrc());

    // Not an encrypted file: finished at once, matching nothing.
    ASSERT_EQ(RunEncrypt(e, dir / L"c.txt", dir / L"d.mvt"), 0);
    ASSERT_EQ(check(dir / L"c.txt", 0), 0);
    EXPECT_NE(e.GetCheckCrc(), e.GetDataCrc());
    // A missing path fails with SCERR_GENERAL, and the Windows error stays readable afterwards.
    EXPECT_EQ(check(dir / L"missing", 1), E::SCERR_GENERAL());
    EXPECT_EQ(e.GetLastWinError(), platform::winerr::kFileNotFound);
}

// The scan's size may be stale: the run takes the size of the file it holds.
// A source that grew past a block boundary was once cut there, passed its
// check and could then be wiped.
TEST(EngineRuns, SourceThatGrewOrShrankIsEncryptedWhole) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    // given plays the scan's stale size and actual the bytes on disk. 2097152 + 3000 given as
    // 2097152 grows past a block boundary; 300 given as 0 was empty when scanned.
    const struct { std::size_t actual; std::uint64_t given; } kCases[] = {
        {10000, 5000}, {10000, 20000}, {2097152 + 3000, 2097152}, {2097152, 2097152}, {300, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.given);
        const Bytes plain = PatternBytes(c.actual, static_cast<std::uint32_t>(c.given));
        WriteBytes(dir / L"g.txt", plain);
        e.InitHeader(8, 0);
        const std::wstring target = dir / L"g.mvt";
        int r = e.EncryptOpen(dir / L"g.txt", target, c.given, 4096);
        // Known right after the open, which compares the handle's real size with the size given.
        EXPECT_EQ(e.SourceSizeChanged(), c.actual != c.given);
        while (r == 0 && !e.IsCryptFinished()) r = e.EncryptStep();
        ASSERT_EQ(r, 0);
        ASSERT_EQ(e.EncryptFinish(1), 0);
        std::uint64_t size = 0;
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::FileSize(target, size, err));
        // The result follows actual, never given: 10000 bytes scanned as 5000 still give a
        // 10071-byte file.
        EXPECT_EQ(size, c.actual + 71);
        r = e.CheckOpen(target, 0);
        while (r == 0 && !e.IsCryptFinished()) r = e.CheckStep();
        e.CheckClose();
        // Rereading the whole target must reproduce the CRC the encrypt wrote, so no block was cut
        // off.
        EXPECT_EQ(e.GetCheckCrc(), e.GetDataCrc());
        ASSERT_EQ(RunDecrypt(e, target, dir / L"back"), 0);
        EXPECT_EQ(ReadBytes(dir / L"back"), plain);
        std::uint32_t ignored = 0;
        platform::RemoveFile(target, ignored);
        platform::RemoveFile(dir / L"back", ignored);
    }
}

TEST(EngineRuns, ProgressFigures) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    // 5 MiB + 7 bytes, read in 2 MiB steps: 2097152 of 5242887 bytes is just under 40 %, yet 40 is
    // expected, so the percentage is not rounded down.
    const std::size_t size = 5 * 1048576 + 7;
    WriteBytes(dir / L"big.bin", PatternBytes(size, 5));
    e.InitHeader(8, 0);
    e.ResetBytesDone();
    ASSERT_EQ(e.EncryptOpen(dir / L"big.bin", L"", size, 4096), 0);
    EXPECT_EQ(e.GetCryptPercent(), 0);
    EXPECT_EQ(e.GetCryptBytesLeft(), size);
    std::vector<int> percents;
    while (!e.IsCryptFinished()) {
        ASSERT_EQ(e.EncryptStep(), 0);
        percents.push_back(e.GetCryptPercent());
        EXPECT_EQ(e.GetCryptProgressFlag(), 1);  // 2 MiB is more than 1 %
    }
    EXPECT_EQ(percents, (std::vector<int>{40, 80, 100}));
    EXPECT_EQ(e.GetCryptBytesDone(), size);
    EXPECT_EQ(e.GetCryptBytesLeft(), 0u);
    ASSERT_EQ(e.EncryptFinish(1), 0);

    // Sizes beyond 32 bits (a sparse file: the run takes the size of the file
    // itself); a run that is never finished leaves no target.
    {
        platform::File f;
        std::uint32_t err = 0;
        ASSERT_TRUE(f.Open(dir / L"huge.bin", platform::Access::Write, platform::Disposition::CreateNew,
                           platform::kShareNone, platform::kFlagNone, err));
        // Seeking to 3 << 31 (6 GiB) and setting the end makes a sparse file with no data written.
        ASSERT_TRUE(f.Seek(3ull << 31, err) && f.SetEnd(err));
    }
    e.InitHeader(8, 0);
    ASSERT_EQ(e.EncryptOpen(dir / L"huge.bin", dir / L"huge.mvt", 3ull << 31, 4096), 0);
    EXPECT_EQ(e.GetCryptBytesLeft(), 3ull << 31);
    ASSERT_EQ(e.EncryptStep(), 0);
    // One step does one 2 MiB block; 2 MiB of 6 GiB is under 0.04 %, reported as 0.
    EXPECT_EQ(e.GetCryptBytesLeft(), (3ull << 31) - 2097152);
    EXPECT_EQ(e.GetCryptPercent(), 0);
    // The handles are closed without any finish, and no huge.mvt may remain.
    e.EncryptCloseTarget();
    e.EncryptCloseSource();
    EXPECT_FALSE(Exists(dir / L"huge.mvt"));

    // An empty source is done at once.
    WriteBytes(dir / L"empty.txt", {});
    ASSERT_EQ(RunEncrypt(e, dir / L"empty.txt"), 0);
    EXPECT_EQ(e.GetCryptPercent(), 100);
    // No byte entered the CRC, so it stays at its start register 0xFFFFFFFF.
    EXPECT_EQ(e.GetDataCrc(), 0xFFFFFFFFu);
}

// Nothing reads the source after the finish, not even for a file of
// several blocks: the caller overwrites it through the handle.
TEST(EngineRuns, SourceStaysOpenForTheCallerAfterFinish) {
    C_MVT_SC_ENGINE& e = Shared();
    for (std::size_t size : {5000u, 2 * 2097152u + 5000u}) {
        SCOPED_TRACE(size);
        TempDir dir;
        WriteBytes(dir / L"w.txt", PatternBytes(size, 1));
        e.InitHeader(8, 0);
        int r = e.EncryptOpen(dir / L"w.txt", L"", size, 4096);
        while (r == 0 && !e.IsCryptFinished()) r = e.EncryptStep();
        // With 0 the finish keeps the source open and leaves the complete target under its
        // temporary name.
        ASSERT_EQ(e.EncryptFinish(0), 0);
        e.EncryptCloseTarget();
        EXPECT_TRUE(Exists(e.GetTargetTempName()));  // complete: kept, waiting for its name
        // Naming with false gives the waiting target its real name without a flush.
        EXPECT_EQ(e.NameCompletedTarget(dir / L"w.txt.mvt", false), 0);
        EXPECT_TRUE(Exists(dir / L"w.txt.mvt"));

        platform::File& source = e.GetSourceHandle();
        ASSERT_TRUE(source.IsOpen());
        std::uint32_t err = 0;
        std::size_t written = 0;
        const Bytes zeros(size, 0);
        ASSERT_TRUE(source.Seek(0, err));
        // Zeros of the same length are written through the engine's own source handle, as the
        // caller would do to overwrite it.
        ASSERT_TRUE(source.Write(zeros.data(), zeros.size(), written, err));
        ASSERT_TRUE(source.Flush(err));
        e.EncryptCloseSource();
        EXPECT_FALSE(e.GetSourceHandle().IsOpen());
        EXPECT_TRUE(testutil::FileHolds(dir / L"w.txt", zeros));
    }
}

TEST(EngineRuns, TargetsAreFlushedUnlessTheCallerSkipsItForOneTarget) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    WriteBytes(dir / L"a.txt", PatternBytes(3000, 2));
    // The shared engine counts flushes across all tests, so only the difference from start is
    // compared.
    const std::uint64_t start = e.GetFlushedTargets();
    ASSERT_EQ(RunEncrypt(e, dir / L"a.txt"), 0);
    EXPECT_EQ(e.GetFlushedTargets(), start + 1);

    // Skipped for the next target only; the decryption after it flushes again.
    e.SetFlushOnFinish(false);
    ASSERT_EQ(RunEncrypt(e, dir / L"a.txt", dir / L"b.mvt"), 0);
    EXPECT_EQ(e.GetFlushedTargets(), start + 1);
    ASSERT_EQ(RunDecrypt(e, dir / L"b.mvt", dir / L"b.txt"), 0);
    EXPECT_EQ(e.GetFlushedTargets(), start + 2);
    EXPECT_EQ(ReadBytes(dir / L"b.txt"), PatternBytes(3000, 2));
}

// A file of several blocks is read and enciphered a block ahead while the
// block before is written. The bytes must stay those of one block after the
// other: the keystream renewed per block, the CRCs, the progress of each
// step, and the padding of a short last block, which is what the block
// before left behind it, enciphered.
TEST(EngineRuns, BlocksReadAheadGiveTheBytesOfOneBlockAfterTheOther) {
    C_MVT_SC_ENGINE& e = Shared();
    constexpr std::size_t kBlock = 2097152;
    for (std::size_t size : {kBlock - 1, kBlock, kBlock + 1, 2 * kBlock, 3 * kBlock + 12345}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const Bytes plain = PatternBytes(size, static_cast<std::uint32_t>(size));
        WriteBytes(dir / L"f.bin", plain);
        e.InitHeader(8, 0);
        int r = e.EncryptOpen(dir / L"f.bin", L"", size, 4096);
        std::vector<std::uint64_t> done;
        while (r == 0 && !e.IsCryptFinished()) {
            r = e.EncryptStep();
            // The bytes done after each step must be each block's end in turn: for 3 × 2 MiB +
            // 12345 that is 2097152, 4194304, 6291456 and 6303801.
            done.push_back(e.GetCryptBytesDone());
        }
        ASSERT_EQ(r, 0);
        std::vector<std::uint64_t> want;
        for (std::size_t at = 0; at < size; at += kBlock) want.push_back(std::min(at + kBlock, size));
        EXPECT_EQ(done, want);
#ifndef _WIN32
        // The temporary target is read before the finish, while it still holds the padded last
        // block.
        const Bytes padded = ReadBytes(e.GetTargetTempName());  // Windows holds the target unshared
#endif
        ASSERT_EQ(e.EncryptFinish(1), 0);

        const Bytes enc = ReadBytes(dir / L"f.bin.mvt");
        ASSERT_EQ(enc.size(), 71 + size);
        const auto h = mvtformat::LoadHeader(enc.data());
        EXPECT_EQ(h.dataCrc, Crc32Update(enc.data() + 71, size, kCrc32Start));
        Bytes model = plain;
        ASSERT_EQ(e.SetSalt(h.salt.data()), 1);
        // last is the offset of the final block and n its length: for 2 MiB + 1, last is 2097152
        // and n is 1; for exactly 2 MiB, last is 0 and n is the whole block.
        const std::size_t last = (size - 1) / kBlock * kBlock, n = size - last;
        for (std::size_t at = 0; at < last; at += kBlock) e.CryptBuffer(model.data() + at, kBlock, 8);
        Bytes tail(model.begin() + static_cast<std::ptrdiff_t>(last), model.end());
        // behind points at the previous block's ciphertext; its bytes from n up to n plus the
        // padding are appended to the short tail, and the whole tail is enciphered in one call.
        if (n < kBlock && last > 0) {
            const std::size_t w = n + A::PaddingCount(e);
            const auto behind = enc.begin() + static_cast<std::ptrdiff_t>(71 + last - kBlock);
            tail.insert(tail.end(), behind + static_cast<std::ptrdiff_t>(n), behind + static_cast<std::ptrdiff_t>(w));
        }
        e.CryptBuffer(tail.data(), tail.size(), 8);
        // Only the first n enciphered bytes are data; the rest is the padding that the finish cuts
        // off.
        std::copy(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(n), model.begin() + static_cast<std::ptrdiff_t>(last));
        EXPECT_TRUE(std::equal(model.begin(), model.end(), enc.begin() + 71));
#ifndef _WIN32
        // Where the target could be read early, it must hold the enciphered tail with its padding
        // in place before the cut.
        if (tail.size() > n) {
            ASSERT_EQ(padded.size(), 71 + last + tail.size());
            EXPECT_TRUE(std::equal(tail.begin(), tail.end(), padded.begin() + static_cast<std::ptrdiff_t>(71 + last)));
        }
#endif

        ASSERT_EQ(RunDecrypt(e, dir / L"f.bin.mvt", dir / L"back.bin"), 0);
        EXPECT_TRUE(testutil::FileHolds(dir / L"back.bin", plain));
        EXPECT_EQ(e.GetPlainCrc(), Crc32Update(plain.data(), size, kCrc32Start));
        EXPECT_EQ(e.GetDataCrc(), h.dataCrc);
    }
}

// Files written elsewhere may carry other block sizes. Blocks too small to be
// worth a hand-over and blocks larger than half the buffer go one after the
// other; the rest are read ahead.
TEST(DecryptRun, EveryBlockSizeDecryptsWhole) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    const std::size_t size = 5 * 1048576 + 4321;
    const Bytes plain = PatternBytes(size, 17);
    WriteBytes(dir / L"p.bin", plain);
    ASSERT_EQ(RunEncrypt(e, dir / L"p.bin", dir / L"base.mvt"), 0);
    const Bytes base = ReadBytes(dir / L"base.mvt");
    // For each block size the header gets that size, the data is enciphered again per block of
    // that size, and the data CRC is recomputed, as another writer would have done.
    for (std::uint32_t block : {32768u, 1048576u, 2129920u, 4194304u}) {
        SCOPED_TRACE(block);
        auto h = mvtformat::LoadHeader(base.data());
        h.blockSize = block;
        Bytes data = plain;
        ASSERT_EQ(e.SetSalt(h.salt.data()), 1);
        for (std::size_t at = 0; at < size; at += block) e.CryptBuffer(data.data() + at, std::min<std::size_t>(block, size - at), 8);
        h.dataCrc = Crc32Update(data.data(), size, kCrc32Start);
        // The first 71 bytes of the base file, with the header overwritten by the changed copy and
        // the new data appended.
        Bytes file(base.begin(), base.begin() + 71);
        mvtformat::StoreHeader(h, file.data());
        file.insert(file.end(), data.begin(), data.end());
        WriteBytes(dir / L"b.mvt", file);
        ASSERT_EQ(RunDecrypt(e, dir / L"b.mvt", dir / L"b.bin"), 0);
        EXPECT_TRUE(testutil::FileHolds(dir / L"b.bin", plain));
        EXPECT_EQ(e.GetPlainCrc(), Crc32Update(plain.data(), size, kCrc32Start));
        std::uint32_t err = 0;
        ASSERT_TRUE(platform::RemoveFile(dir / L"b.bin", err));
    }
}

// A fault in the middle of a large file, met while the next block is on its
// way, ends the run with the code of that fault, and the target goes. So
// does a run that the caller stops between two steps.
TEST(EngineRuns, FaultsInTheMiddleOfALargeFile) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    const std::size_t size = 4 * 2097152 + 777;
    const Bytes plain = PatternBytes(size, 9);
    WriteBytes(dir / L"big.bin", plain);
    ASSERT_EQ(RunEncrypt(e, dir / L"big.bin", dir / L"big.mvt"), 0);
    const Bytes encrypted = ReadBytes(dir / L"big.mvt");
    WriteBytes(dir / L"other", {});
#ifdef _WIN32
    const std::wstring fullDevice = L"Z:\\dev\\full";  // Wine's view of the host
#else
    const std::wstring fullDevice = L"/dev/full";
#endif
    enum class Fault { Read, Write, DiskFull, Stop };
    const struct { const char* what; bool encrypt; Fault fault; int code; } kCases[] = {
        {"encrypt, read", true, Fault::Read, E::SCERR_READ()},
        {"encrypt, write", true, Fault::Write, E::SCERR_WRITE()},
        {"encrypt, disk full", true, Fault::DiskFull, E::SCERR_DISK_FULL()},
        {"encrypt, stopped", true, Fault::Stop, 0},
        {"decrypt, read", false, Fault::Read, E::SCERR_READ()},
        {"decrypt, write", false, Fault::Write, E::SCERR_WRITE()},
        {"decrypt, disk full", false, Fault::DiskFull, E::SCERR_DISK_FULL()},
        {"decrypt, stopped", false, Fault::Stop, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::wstring source = c.encrypt ? dir / L"big.bin" : dir / L"big.mvt";
        const std::wstring target = dir / L"out";
        auto step = [&] { return c.encrypt ? e.EncryptStep() : e.DecryptStep(); };
        if (c.encrypt) e.InitHeader(8, 0);
        // A decrypt is given size + 71, the length of the encrypted file.
        int r = c.encrypt ? e.EncryptOpen(source, target, size, 4096) : e.DecryptOpen(source, target, size + 71);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(step(), 0);
        ASSERT_EQ(step(), 0);  // the third block is on its way

        // A handle opened the wrong way fails every read or write.
        platform::File broken;
        std::uint32_t err = 0;
        // For a read fault the source is swapped for a write-only handle; for a write fault the
        // target is swapped for a read-only one; for a full disk it is swapped for a device that
        // is always full.
        if (c.fault == Fault::Read) {
            ASSERT_TRUE(broken.Open(dir / L"other", platform::Access::Write, platform::Disposition::OpenExisting,
                                    platform::kShareNone, platform::kFlagNone, err));
            A::SwapSource(e, broken);
        } else if (c.fault != Fault::Stop) {
            const bool full = c.fault == Fault::DiskFull;
            ASSERT_TRUE(broken.Open(full ? fullDevice : dir / L"other", full ? platform::Access::Write : platform::Access::Read,
                                    platform::Disposition::OpenExisting, platform::kShareNone, platform::kFlagNone, err));
            A::SwapTarget(e, broken);
        }
        broken.Close();  // the run's own handle
        while (c.fault != Fault::Stop && r == 0 && !e.IsCryptFinished()) r = step();
        EXPECT_EQ(r, c.code);
        if (c.fault == Fault::DiskFull) {
            EXPECT_EQ(e.GetLastWinError(), platform::winerr::kDiskFull);
        }
        // The finish returns the same fault code, removes the target and leaves the source as it
        // was.
        EXPECT_EQ(c.encrypt ? e.EncryptFinish(1) : e.DecryptFinish(1), c.code);
        EXPECT_FALSE(Exists(target));
        EXPECT_TRUE(testutil::FileHolds(source, c.encrypt ? plain : encrypted));
    }
}

TEST(EngineRuns, RecognisesEncryptedFiles) {
    C_MVT_SC_ENGINE& e = Shared();
    TempDir dir;
    WriteBytes(dir / L"x.txt", PatternBytes(10, 1));
    ASSERT_EQ(RunEncrypt(e, dir / L"x.txt"), 0);
    const auto magic = C_MVT_SC_ENGINE_CONST::GetFileMagic();
    // The magic padded with zeros to 67 and then 68 bytes: both count as encrypted, so recognition
    // goes by the magic, not by a whole header.
    Bytes header67(magic.begin(), magic.end());
    header67.resize(67);
    WriteBytes(dir / L"short.mvt", header67);
    header67.resize(68);
    WriteBytes(dir / L"bare.mvt", header67);
    const struct { std::wstring path; int encrypted; } kCases[] = {
        {dir / L"x.txt.mvt", 1}, {dir / L"bare.mvt", 1}, {dir / L"short.mvt", 1},  // cut: damaged, still encrypted
        {dir / L"x.txt", 0},     {dir / L"missing", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(C_MVT_SC_ENGINE::IsEncryptedFile(c.path), c.encrypted);
        // IsNotEncryptedFile gives the opposite in every case, so a missing file counts as not
        // encrypted.
        EXPECT_EQ(C_MVT_SC_ENGINE::IsNotEncryptedFile(c.path), 1 - c.encrypted);
    }
    // U+0100 is beyond the 0–255 range and counts as non-ANSI; U+00FF does not.
    EXPECT_EQ(C_MVT_SC_ENGINE::HasNonAnsiFileName(L"C:\\a\\b.\u0100"), 1);
    EXPECT_EQ(C_MVT_SC_ENGINE::HasNonAnsiFileName(L"C:\\a\\b.\u00FF"), 0);

    Bytes buf = PatternBytes(100, 1);
    // Code 16 leaves the buffer unchanged, while code 8 enciphers it in place.
    e.CryptBuffer(buf.data(), buf.size(), 16);  // only code 8 enciphers
    EXPECT_EQ(buf, PatternBytes(100, 1));
    e.CryptBuffer(buf.data(), buf.size(), 8);
    EXPECT_NE(buf, PatternBytes(100, 1));
}

TEST(LoadPad, CodesAndAFailedLoadLeavesNothingInUse) {
    TempDir dir;
    // 3,293,184 bytes is the length that loads; one byte fewer fails and one more loads only its
    // first 3,293,184.
    const Bytes pad = PatternBytes(3293184, 21);
    WriteBytes(dir / L"PAD", pad);
    Bytes shorter = pad;
    shorter.pop_back();
    WriteBytes(dir / L"short", shorter);
    Bytes longer = pad;
    longer.push_back(1);
    WriteBytes(dir / L"long", longer);
    std::uint32_t err = 0;
    ASSERT_TRUE(platform::CreateDirectories(dir / L"folder", err));
    WriteBytes(dir / L"a.txt", PatternBytes(10, 1));

    C_MVT_SC_ENGINE e;
    ASSERT_EQ(e.AllocateKeyMemory(), 1);
    Check good{}, out{};
    ASSERT_EQ(e.LoadPad(dir / L"PAD", good.data()), 1);
    EXPECT_EQ(e.GetPadFileName(), dir / L"PAD");
    ASSERT_EQ(e.LoadPad(dir / L"long", out.data()), 1);  // its first 3,293,184 bytes
    EXPECT_EQ(out, good);

    const struct { std::wstring path; int code; } kCases[] = {
        {dir / L"short", E::SCERR_WRITE()},
        {dir / L"missing", -53},
        {dir / L"folder", -53},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        // Each case starts from a good PAD and an active passphrase, so the failed load must be
        // seen clearing both.
        ASSERT_EQ(e.LoadPad(dir / L"PAD", good.data()), 1);
        ActivatePhrase(e, L"secret");
        out.fill(0x77);
        EXPECT_EQ(e.LoadPad(c.path, out.data()), c.code);
        EXPECT_EQ(out, (Check{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}));  // not written
        // After a failed load, the PAD check and every key table byte are zero, and encryption is
        // refused as if no PAD had been loaded.
        EXPECT_EQ(A::PadCheck(e), Check{});
        auto t = A::KeyTables(e);
        EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](auto b) { return b == 0; }));
        EXPECT_EQ(RunEncrypt(e, dir / L"a.txt"), E::SCERR_SETUP());
        EXPECT_FALSE(Exists(dir / L"a.txt.mvt"));
    }
}
