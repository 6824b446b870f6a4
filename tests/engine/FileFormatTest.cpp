/*
 * Tests the helpers of the encrypted-file format: how a header is laid out and accepted, how
 * extensions and names pass between a path and the header, and which temporary names a run may
 * use. Most tests drive a table of cases through one helper. SCOPED_TRACE or a streamed message
 * names the failing case, so one bad row does not hide the others. Error codes are compared with
 * C_MVT_SC_ENGINE_ERROR's values, and 0 means the header was accepted.
 */
#include <gtest/gtest.h>

#include "engine/FileFormat.h"
#include "engine/ScEngineConst.h"

using namespace mvtformat;
using E = C_MVT_SC_ENGINE_ERROR;

// Each field gets a distinct pattern, so a misplaced or swapped field shows up as wrong bytes at a
// fixed offset.
TEST(FileFormat, HeaderFieldsAtTheirOffsets) {
    EncryptedFileHeader h = NewHeader(8);
    h.extensionLength = 3;
    h.dataCrc = 0x11223344u;
    h.padCheck = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    h.phraseCheck = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
    h.salt = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7};
    // Every byte of the two times differs, so the byte order checked below is visible: at offset
    // 52 the lowest byte 0x08 comes first, and 0x01 comes last at 59.
    h.creationTime = 0x0102030405060708ull;
    h.lastWriteTime = 0x1112131415161718ull;
    // 68 bytes is the whole header, because the last field starts at offset 60 and holds 8 bytes.
    std::uint8_t b[68];
    StoreHeader(h, b);
    // Multi-byte integers are stored least significant byte first; for example, dataCrc 0x11223344
    // is stored as 44 33 22 11 at offset 24. Offsets 12 to 23, apart from the extension length at
    // 22, keep what NewHeader(8) set, and its argument appears at offset 21.
    const struct { std::size_t off; std::vector<std::uint8_t> bytes; } kFields[] = {
        {0, {0x79, 0xFC, 0x2E, 0x31, 0x32, 0x25, 0x39, 0x69, 0x64, 0x66, 0x37, 0x20}},
        {12, {0x00, 0x00, 0x20, 0x00}},  // 2,097,152
        {16, {0x15, 0x00, 0x01, 0x00}},  // 65,557
        {20, {2}},
        {21, {8}},
        {22, {3}},
        {23, {1}},
        {24, {0x44, 0x33, 0x22, 0x11}},
        {28, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}},
        {36, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7}},
        {44, {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7}},
        {52, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {60, {0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11}},
    };
    for (const auto& f : kFields) {
        SCOPED_TRACE(f.off);
        EXPECT_EQ(std::vector<std::uint8_t>(b + f.off, b + f.off + f.bytes.size()), f.bytes);
    }
    // Storing what LoadHeader read must give the same 68 bytes, so the two functions agree on
    // every field, including those that only NewHeader set.
    std::uint8_t again[68];
    StoreHeader(LoadHeader(b), again);
    EXPECT_TRUE(std::equal(b, b + 68, again));
}

// Each case changes one field of a fresh NewHeader(8). The values one past each end show that
// block sizes from 32768 to 4194304 inclusive pass. The magic is checked first: a broken magic
// together with block size 1 reports not encrypted rather than a header error. A cleared CRC flag
// is still a valid header.
TEST(FileFormat, FormatAcceptance) {
    const struct { const char* what; void (*change)(EncryptedFileHeader&); int code; } kCases[] = {
        {"as written", [](EncryptedFileHeader&) {}, 0},
        {"smallest block", [](EncryptedFileHeader& h) { h.blockSize = 32768; }, 0},
        {"largest block", [](EncryptedFileHeader& h) { h.blockSize = 4194304; }, 0},
        {"block too small", [](EncryptedFileHeader& h) { h.blockSize = 32767; }, E::SCERR_HEADER()},
        {"block too large", [](EncryptedFileHeader& h) { h.blockSize = 4194305; }, E::SCERR_HEADER()},
        {"format number", [](EncryptedFileHeader& h) { h.formatNumber = 65556; }, E::SCERR_HEADER()},
        {"format byte", [](EncryptedFileHeader& h) { h.formatByte = 1; }, E::SCERR_HEADER()},
        {"key length code", [](EncryptedFileHeader& h) { h.keyLengthCode = 16; }, E::SCERR_HEADER()},
        {"no magic", [](EncryptedFileHeader& h) { h.magic[11] ^= 1; }, E::SCERR_NOT_ENCRYPTED()},
        {"magic before block size", [](EncryptedFileHeader& h) { h.magic[0] = 0; h.blockSize = 1; },
         E::SCERR_NOT_ENCRYPTED()},
        {"no CRC is still a header", [](EncryptedFileHeader& h) { h.crcFlag = 0; }, 0},
    };
    for (const auto& c : kCases) {
        EncryptedFileHeader h = NewHeader(8);
        c.change(h);
        EXPECT_EQ(CheckHeaderFormat(h), c.code) << c.what;
    }
}

// The cases show that PathExtension takes the text after the last dot of the file-name part only.
// A leading dot makes the rest the extension, and a trailing dot gives an empty one.
// HasNonAnsiFileName is expected true only when the extension itself has characters outside
// Latin-1.
TEST(FileFormat, StoredExtensionOfTheSource) {
    const struct { std::wstring path; std::wstring ext; bool nonAnsi; } kCases[] = {
        {L"C:\\data\\report.doc", L"doc", false},
        {L"C:\\data\\archive.tar.gz", L"gz", false},
        {L"C:\\data\\README", L"", false},
        {L"C:\\data.d\\README", L"", false},     // the dot of a folder is no extension
        {L"C:\\data\\.profile", L"profile", false},
        {L"C:\\data\\name.", L"", false},
        {L"D:name.txt", L"txt", false},
        {L"C:\\data\\caf\u00E9.r\u00E9sum\u00E9", L"r\u00E9sum\u00E9", false},
        {L"C:\\data\\doc.\u65E5\u672C", L"\u65E5\u672C", true},
        {L"C:\\\u65E5\u672C\\doc.txt", L"txt", false},  // only the extension counts
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(std::wstring(PathExtension(c.path)), c.ext);
        EXPECT_EQ(HasNonAnsiFileName(c.path), c.nonAnsi);
    }
    // Latin-1 bytes, cut to 255.
    EXPECT_EQ(StoredExtensionOf(L"a.r\u00E9s"), (std::vector<std::uint8_t>{'r', 0xE9, 's'}));
    // A 300-character extension is cut to 255 bytes, which matches the one-byte extension length
    // at header offset 22.
    EXPECT_EQ(StoredExtensionOf(L"a." + std::wstring(300, L'x')).size(), 255u);
}

// Header bytes may hold anything. Each case that would put a separator, drive colon, '..', a
// leading or trailing dot, a control byte, or a wildcard or redirect character into the target
// name must be refused. Surrounding spaces are trimmed, and all spaces give an empty extension.
TEST(FileFormat, StoredExtensionFromAFileIsOutsideInput) {
    const struct { std::string bytes; bool ok; std::wstring ext; } kCases[] = {
        {"doc", true, L"doc"},
        {"  doc  ", true, L"doc"},
        {"", true, L""},
        {"   ", true, L""},
        {"aux", true, L"aux"},          // report.aux is an ordinary file
        {"tar.gz", true, L"tar.gz"},
        {"r\xE9s", true, L"r\u00E9s"},  // Latin-1
        {"..\\..\\evil", false, {}},
        {"x\\y", false, {}},
        {"x/y", false, {}},
        {"c:x", false, {}},
        {"..", false, {}},
        {"a..b", false, {}},
        {".", false, {}},
        {".txt", false, {}},
        {"txt.", false, {}},
        {std::string("t\0t", 3), false, {}},
        {"t\tt", false, {}},
        {"t\x7Ft", false, {}},
        {"t*", false, {}},
        {"t?", false, {}},
        {"t\"", false, {}},
        {"t<>", false, {}},
        {"t|", false, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bytes);
        std::wstring ext;
        EXPECT_EQ(AcceptStoredExtension(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), ext),
                  c.ok);
        // ext is compared only on success, since these cases expect nothing of its content after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(ext, c.ext);
        }
    }
}

// DecryptTargetName drops a trailing .mvt and/or .mv2 in any case. It then appends the stored
// extension unless the name already ends with it, compared without case, Latin-1 letters included,
// and keeps the existing spelling. For example, report.DOC.mvt with doc gives report.DOC, and
// report.mvt gives report.doc.
TEST(FileFormat, DecryptedNameBesideTheEncryptedFile) {
    const struct { std::wstring path; std::wstring ext; std::wstring target; } kCases[] = {
        {L"C:\\d\\report.doc.mvt", L"doc", L"C:\\d\\report.doc"},
        {L"C:\\d\\report.mvt", L"doc", L"C:\\d\\report.doc"},       // renamed by a user
        {L"C:\\d\\report.DOC.mvt", L"doc", L"C:\\d\\report.DOC"},   // already there, any case
        {L"C:\\d\\report.doc.MVT.mv2", L"doc", L"C:\\d\\report.doc"},
        {L"C:\\d\\report.doc.mv2", L"doc", L"C:\\d\\report.doc"},
        {L"C:\\d\\README.mvt", L"", L"C:\\d\\README"},
        {L"C:\\d\\caf\u00C9.mvt", L"\u00E9t\u00E9", L"C:\\d\\caf\u00C9.\u00E9t\u00E9"},
        {L"C:\\d\\x.\u00C9T\u00C9.mvt", L"\u00E9t\u00E9", L"C:\\d\\x.\u00C9T\u00C9"},
        {L"C:\\d\\report.doc", L"doc", L"C:\\d\\report.doc"},       // no suffix: the same name, which exists
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(DecryptTargetName(c.path, c.ext), c.target);
    }
}

// The first list must all count as devices: any case, an extension, trailing spaces or dots,
// digits 0 to 9 and superscripts one to three after COM and LPT. The second list must not: a
// device word as extension, a leading space, two digits, or a superscript four. The streamed
// length tells apart cases whose characters a log cannot show.
TEST(FileFormat, ReservedDeviceNames) {
    for (const wchar_t* name : {L"CON", L"con.txt", L"Nul", L"aux.doc", L"PRN", L"COM1", L"lpt9.x", L"nul .txt",
                                L"COM0", L"lpt0.log", L"CONIN$", L"conout$.txt", L"Conin$ .x", L"COM\u00B9",
                                L"lpt\u00B2.doc", L"LPT\u00B3", L"com\u00B9 .txt", L"CON...", L"nul . .",
                                L"PRN  ", L"aux.tar.gz"})
        EXPECT_TRUE(IsReservedDeviceName(name)) << std::wstring(name).size();
    for (const wchar_t* name : {L"report.aux", L"console", L"COM10", L"lpt", L"x.con", L"", L"COM\u2074",
                                L"CONIN", L"conout", L"conin$x", L" CON", L"COM\u00B9\u00B2", L"lpt-1"})
        EXPECT_FALSE(IsReservedDeviceName(name)) << std::wstring(name).size();
}

// A temporary name lies beside the file it stands for, tied to that file's
// name in any case, of one fixed shape that the scans know and a user's
// file name does not have by accident ("report~mvt" is an ordinary name).
TEST(FileFormat, TemporaryNamesOfARun) {
    // The name part is 16 characters: ~mvt at indices 8 to 11, a middle part at 12 to 19, and then
    // a dot, the kind letter and two digits at 20 to 23.
    const std::wstring t = RunTempName(L"C:\\docs\\report.doc.mvt", TempKind::Target, 0);
    ASSERT_EQ(t.size(), 8 + kTempNameLength);
    EXPECT_EQ(t.substr(0, 12), L"C:\\docs\\~mvt");
    EXPECT_EQ(t.substr(20), L".t00");
    EXPECT_TRUE(IsRunTempName(FileNamePart(t)));
    // The same name in another case gives the same temporary name, so the middle part ignores
    // case.
    EXPECT_EQ(RunTempName(L"C:\\docs\\REPORT.DOC.MVT", TempKind::Target, 0), t);
    EXPECT_EQ(RunTempName(L"C:\\docs\\report.doc.mvt", TempKind::Target, 42).substr(20), L".t42");
    // Source and target temporaries of one file share everything up to index 20 and differ only in
    // the kind letter and number.
    EXPECT_EQ(RunTempName(L"C:\\docs\\report.doc.mvt", TempKind::Source, 3).substr(0, 20), t.substr(0, 20));
    EXPECT_EQ(RunTempName(L"C:\\docs\\report.doc.mvt", TempKind::Source, 3).substr(20), L".s03");
    EXPECT_NE(RunTempName(L"C:\\docs\\report.doc", TempKind::Target, 0), t);
    // A folder one character longer shifts the name part by one index but leaves it unchanged, so
    // the middle part depends on the file name and not on the folder.
    EXPECT_EQ(RunTempName(L"C:\\other\\report.doc.mvt", TempKind::Target, 0).substr(9), t.substr(8));

    // ~mvt and the hex digits may be in either case, the kind letter is t or s, and exactly two
    // digits follow.
    for (const wchar_t* name : {L"~mvt1F0C33A7.t00", L"~MVT1f0c33a7.S99", L"~mvt00000000.s50"})
        EXPECT_TRUE(IsRunTempName(name)) << name;
    // Rejected: the marker anywhere but at the start, a missing or extra digit, a non-hex
    // character, another kind letter, another separator, or anything appended.
    for (const wchar_t* name : {L"report.doc~mvt", L"~mvt", L"~mvt1F0C33A7.t0", L"~mvt1F0C33A7.t000",
                                L"~mvt1F0C33G7.t00", L"~mvt1F0C33A7.x00", L"~mvt1F0C33A7.tx0", L"~mvt1F0C33A7-t00",
                                L"x~mvt1F0C33A7.t0", L"~mvt1F0C33A7.t00.txt", L""})
        EXPECT_FALSE(IsRunTempName(name)) << name;
}

// A temporary name fits wherever the real name fits: its name part is short
// for a name of any length, and a whole path that the short name makes
// longer than the system's limit takes the long form, which reads back as
// the usual path.
TEST(FileFormat, TemporaryNamesFitWhereTheRealNameFits) {
    // For every name length from 1 to 255, the temporary name part stays kTempNameLength long.
    for (std::size_t n = 1; n <= 255; ++n) {
        const std::wstring name = std::wstring(n - 1, L'n') + L"x";
        EXPECT_EQ(FileNamePart(RunTempName(L"C:\\" + name, TempKind::Target, 99)).size(), kTempNameLength) << n;
    }
    const struct {
        std::wstring path, head;
    } kCases[] = {
        {L"C:\\" + std::wstring(kMaxPath - 3, L'n'), L"C:\\~mvt"},
        {L"C:\\" + std::wstring(240, L'd') + L"\\" + std::wstring(11, L'n'), L"\\\\?\\C:\\ddd"},
        {L"\\\\srv\\share\\" + std::wstring(238, L'd') + L"\\a.mvt", L"\\\\?\\UNC\\srv\\share\\ddd"},
        {L"C:\\" + std::wstring(238, L'd') + L"\\" + std::wstring(11, L'n'), L"C:\\ddd"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.path.size());
        const std::wstring temp = RunTempName(c.path, TempKind::Target, 0);
        EXPECT_EQ(temp.substr(0, c.head.size()), c.head);
        const std::wstring usual = UsualPathForm(temp);
        // UsualPathForm turns the long form back into the usual path, which starts with the same
        // folder and is no longer than that folder plus kTempNameLength. So the temporary file
        // lies beside the real one.
        EXPECT_LE(usual.size(), c.path.size() - FileNamePart(c.path).size() + kTempNameLength);
        EXPECT_EQ(usual.substr(0, c.path.size() - FileNamePart(c.path).size()),
                  c.path.substr(0, c.path.size() - FileNamePart(c.path).size()));
        EXPECT_TRUE(temp.size() <= 259 || temp.starts_with(L"\\\\?\\")) << temp.size();
    }
}
