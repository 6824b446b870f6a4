// The preparation: may setup run, are the carried files what they should
// be, and out into the temporary folder with them. Runs on a worker while
// the wizard shows "Please wait..."; it never touches a window.
#include <windows.h>

#include <chrono>
#include <thread>

#include "engine/Sha256.h"
#include "platform/File.h"
#include "platform/Outcome.h"
#include "platform/Path.h"
#include "platform/SingleInstanceWin.h"
#include "platform/UniqueHandleWin.h"
#include "settings/SetupInfo.h"
#include "setup/CarriedDigests.h"
#include "setup/SetupIds.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWin.h"

namespace {

constexpr std::uint64_t kMaxUserPicture = 5u * 1024 * 1024;
constexpr std::size_t kMinAgreementLength = 2000;

std::vector<std::uint8_t> ResourceBytes(int id) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return {};
    HGLOBAL loaded = LoadResource(self, found);
    const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = SizeofResource(self, found);
    if (!data || size == 0) return {};
    return {data, data + size};
}

// The one place where setup takes a digest.
std::string DigestOf(const std::vector<std::uint8_t>& bytes) {
    return sha256::ToHex(sha256::Of(bytes.data(), bytes.size()));
}

std::string Ansi(const wchar_t* name) {
    std::string s;
    for (const wchar_t* p = name; *p; ++p) s.push_back(static_cast<char>(*p));
    return s;
}

// A user's own picture beside the setup, when there is one to take: none
// when it is missing, empty, too large or cannot be read, and the carried
// one is used.
std::optional<std::vector<std::uint8_t>> FindUserPicture(const std::wstring& path) {
    if (!platform::FileExists(path)) return std::nullopt;
    std::uint64_t size = 0;
    std::uint32_t err = 0;
    if (!platform::FileSize(path, size, err) || size > kMaxUserPicture) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes, err) || bytes.empty()) return std::nullopt;
    return bytes;
}

FILETIME LocalStamp(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    FILETIME local = {}, utc = {};
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

// Help files and pictures keep the stamps they always had; everything else
// carries the suite's release time.
void SetInstalledFileTime(HANDLE file, const std::wstring& extension) {
    FILETIME t;
    if (extension == L".chm" || extension == L".hlp") t = LocalStamp(2017, 1, 19, 2, 4, 19);
    else if (extension == L".bmp") t = LocalStamp(2006, 10, 1, 18, 30, 2);
    else t = LocalStamp(2020, 7, 8, 21, 25, 38);
    SetFileTime(file, &t, &t, &t);
}

// Done when nothing is left at path; else Failed with the removal's error
// and the path (nothing shown: the caller says what it was for).
platform::Outcome DeleteIfPresent(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return platform::Outcome::Done();
    DeleteFileW(path.c_str());
    const DWORD error = GetLastError();
    // A removal that succeeded may leave the name taken until the last
    // handle goes: that counts as not removed.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return platform::Outcome::Done();
    return platform::Outcome::Failed(0, platform::SystemError(error), path);
}

// The digest of the whole content through an open handle, from its start:
// Done with it in hex, or Failed with the system's error (nothing shown:
// the caller says what it was for).
platform::Result<std::string> DigestThrough(HANDLE h) {
    const auto failed = [] { return platform::Outcome::Failed(0, platform::SystemError(GetLastError())); };
    LARGE_INTEGER zero = {};
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN)) return failed();
    sha256::Hasher hasher;
    std::vector<std::uint8_t> buf(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) return failed();
        if (got == 0) break;
        hasher.Update(buf.data(), got);
    }
    return {platform::Outcome::Done(), sha256::ToHex(hasher.Finish())};
}

// A folder opened so that it cannot be renamed or removed while held.
platform::UniqueHandle HoldFolder(const std::wstring& folder) {
    return platform::UniqueHandle(CreateFileW(StripTrailingBackslashes(folder).c_str(), FILE_LIST_DIRECTORY,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

constexpr wchar_t kHelperFolder[] = L"helper";

// The install helper under its runnable name, alone in a fresh folder of
// its own, then held: opened for reading with sharing that allows reading
// only, so nobody can write, replace or delete it while setup runs, and
// checked through that handle. Whoever opened it in the moment between
// writing and holding makes the hold fail; whoever changed it makes the
// check fail. Failed (kPreparingFailed, the system's error, the folder or
// the helper) at the first step that fails.
platform::Outcome WriteHeldHelper(SetupState& s, const CarriedFile& f) {
    using platform::Outcome;
    const auto failed = [](const std::wstring& at, DWORD error) {
        return Outcome::Failed(sutxt::kPreparingFailed, platform::SystemError(error), at);
    };
    const std::wstring folder = s.tempFolder + kHelperFolder;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return failed(folder, GetLastError());
    s.helperFolderHold = HoldFolder(folder);
    if (!s.helperFolderHold.get()) return failed(folder, GetLastError());
    const std::wstring path = HelperPath(s);
    {
        platform::UniqueHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.get()) return failed(path, GetLastError());
        DWORD done = 0;
        if (!f.bytes.empty() &&
            !WriteFile(out.get(), f.bytes.data(), static_cast<DWORD>(f.bytes.size()), &done, nullptr))
            return failed(path, GetLastError());
        // A write cut short found the medium full.
        if (done != f.bytes.size()) return failed(path, ERROR_DISK_FULL);
        SetInstalledFileTime(out.get(), L".exe");
        if (!FlushFileBuffers(out.get())) return failed(path, GetLastError());
    }
    s.helperHold = platform::UniqueHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!s.helperHold.get()) return failed(path, GetLastError());
    const platform::Result<std::string> digest = DigestThrough(s.helperHold.get());
    if (!digest.Ok()) return failed(path, digest.Ended().System().code);
    // Changed between its write and its hold: no system error says so.
    if (digest.Value() != f.sha256) return failed(path, 0);
    return Outcome::Done();
}

void WriteDigestList(const SetupState& s, const std::wstring& path) {
    const std::string text = setup::DigestListText(s.digests);
    std::uint32_t err = 0;
    // The list only helps someone who checks the unpacked files by hand.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    platform::Ignore(platform::WriteFileAtomic(path, bytes, err));
}

}  // namespace

SetupState::SetupState() : texts(kSetupLastTextId, SetupProgramTexts()) {
    carried = {
        {L"mvt.exe", IDR_CARRIED_MVT, MVT_DIGEST_MVT, {}},
        {setup::kStarterFile, IDR_CARRIED_STARTER, MVT_DIGEST_STARTER, {}},
        {L"init.exe", IDR_CARRIED_INIT, MVT_DIGEST_INIT, {}},
        {L"install.exe", IDR_CARRIED_INSTALL, MVT_DIGEST_INSTALL, {}},
        {L"uninstall.exe", IDR_CARRIED_UNINSTALL, MVT_DIGEST_UNINSTALL, {}},
        {L"mvt.bmp", IDR_CARRIED_BITMAP, MVT_DIGEST_BITMAP, {}},
        {L"mvt_de.chm", IDR_CARRIED_HELP_DE, MVT_DIGEST_HELP_DE, {}},
        {L"mvt_en.chm", IDR_CARRIED_HELP_EN, MVT_DIGEST_HELP_EN, {}},
    };
}

CarriedFile* SetupState::File(const wchar_t* name) {
    for (CarriedFile& f : carried) {
        if (LowerPath(f.name) == LowerPath(name)) return &f;
    }
    return nullptr;
}

platform::Outcome VerifyEmbeddedFiles(SetupState& s) {
    s.digests.clear();
    for (CarriedFile& f : s.carried) {
        f.bytes.clear();
        bool check = true;
        if (f.resource == IDR_CARRIED_BITMAP) {
            // The user's own picture replaces the carried one unchecked.
            if (std::optional<std::vector<std::uint8_t>> own = FindUserPicture(s.ownFolder + L"mvt.bmp")) {
                f.bytes = std::move(*own);
                check = false;
            }
        }
        if (f.bytes.empty()) f.bytes = ResourceBytes(f.resource);
        const std::string digest = DigestOf(f.bytes);
        if (check && digest != f.sha256) return platform::Outcome::Failed(sutxt::kSetupCorrupt, {}, f.name);
        s.digests.push_back({digest, Ansi(f.name)});
    }
    return platform::Outcome::Done();
}

platform::Outcome WriteBufferToFile(bool keep, const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    const auto failed = [](const std::wstring& at) { return platform::Outcome::Failed(0, platform::SystemError(GetLastError()), at); };
    if (platform::Outcome gone = DeleteIfPresent(path); !gone.Ok()) return gone;
    const std::wstring extension = LowerPath(ExtensionOf(path));
    const bool program = extension == L".exe";
    const std::wstring written = program ? path.substr(0, path.size() - 4) + L".ex_" : path;
    if (program) {
        if (platform::Outcome gone = DeleteIfPresent(written); !gone.Ok()) return gone;
    }
    platform::UniqueHandle h(
        CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.get()) return failed(written);
    DWORD done = 0;
    bool whole = bytes.empty() || WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    DWORD writeError = whole ? 0 : GetLastError();
    // A write cut short found the medium full.
    if (whole && !bytes.empty() && done != bytes.size()) {
        whole = false;
        writeError = ERROR_DISK_FULL;
    }
    SetInstalledFileTime(h.get(), extension);
    if (!whole) return platform::Outcome::Failed(0, platform::SystemError(writeError), written);
    if (!SetEndOfFile(h.get()) || !FlushFileBuffers(h.get())) return failed(written);
    h = platform::UniqueHandle();
    if (program && !keep && !MoveFileExW(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return failed(path);
    return platform::Outcome::Done();
}

platform::Outcome WriteCheckedFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                                   const std::wstring& extension) {
    DWORD failed = 0;
    // The first failure's own code, before any later call changes it.
    const auto step = [&failed](bool ok) {
        if (!ok && failed == 0) failed = GetLastError();
        return ok;
    };
    bool ok = false;
    {
        platform::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!step(h.get() != nullptr)) return platform::Outcome::Failed(0, platform::SystemError(failed), path);
        DWORD done = 0;
        ok = bytes.empty() || step(WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
        // A write cut short found the medium full.
        if (ok && !bytes.empty() && done != bytes.size()) {
            ok = false;
            if (failed == 0) failed = ERROR_DISK_FULL;
        }
        ok = ok && step(SetEndOfFile(h.get())) && step(FlushFileBuffers(h.get()));
        SetInstalledFileTime(h.get(), LowerPath(extension));
        if (ok) {
            const platform::Result<std::string> back = DigestThrough(h.get());
            if (!back.Ok() && failed == 0) failed = back.Ended().System().code;
            ok = back.Ok() && back.Value() == DigestOf(bytes);
        }
    }
    if (ok) return platform::Outcome::Done();
    DeleteFileW(path.c_str());
    return platform::Outcome::Failed(0, platform::SystemError(failed), path);
}

bool FileHasDigest(const std::wstring& path, const char* sha256) {
    platform::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.get() && sha256 && DigestThrough(h.get()).Value() == sha256;
}

platform::Outcome ExtractToTempFolder(SetupState& s) {
    using platform::Outcome;
    // The folder is fresh (made by the main routine); an empty one stays.
    std::uint32_t err = 0;
    if (!platform::CreateDirectories(StripTrailingBackslashes(s.tempFolder), err))
        return Outcome::Failed(sutxt::kPreparingFailed, platform::SystemError(err), s.tempFolder);
    for (const wchar_t* name : {L"uninstall.exe", L"install.exe", L"init.exe", L"mvt.exe", L"mvt.bmp", L"mvt_de.chm",
                                L"mvt_en.chm", setup::kStarterFile}) {
        const std::wstring path = s.tempFolder + name;
        const CarriedFile* f = s.File(name);
        if (!f) return Outcome::Failed(sutxt::kPreparingFailed, {}, path);
        // Only the install helper is stored runnable, and held.
        if (f->resource == IDR_CARRIED_INSTALL) {
            if (Outcome held = WriteHeldHelper(s, *f); !held.Ok()) return held;
            continue;
        }
        const Outcome written = WriteBufferToFile(true, path, f->bytes);
        if (!written.Ok()) return Outcome::Failed(sutxt::kPreparingFailed, written.System(), written.Path());
    }
    WriteDigestList(s, s.tempFolder + L"_sha256.txt");
    return Outcome::Done();
}

platform::Outcome HoldTempFolder(SetupState& s) {
    // No FILE_SHARE_DELETE: the folder cannot be renamed or removed while
    // held, so its path keeps naming the folder that setup made.
    s.tempFolderHold = HoldFolder(s.tempFolder);
    if (s.tempFolderHold.get()) return platform::Outcome::Done();
    return platform::Outcome::Failed(0, platform::SystemError(GetLastError()), s.tempFolder);
}

std::wstring HelperPath(const SetupState& s) { return s.tempFolder + kHelperFolder + L"\\install.exe"; }

void ReleaseTempFolder(SetupState& s) {
    s.helperHold = platform::UniqueHandle();
    s.helperFolderHold = platform::UniqueHandle();
    s.tempFolderHold = platform::UniqueHandle();
}

bool HelperIsOurs(const SetupState& s) {
    if (!s.helperHold.get() || !s.helperFolderHold.get() || !s.tempFolderHold.get()) return false;
    // The path may have come to name another file (a parent folder renamed
    // and rebuilt): the file behind the path must be the held one, and its
    // content the carried helper's.
    platform::UniqueHandle now(CreateFileW(HelperPath(s).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION held = {}, named = {};
    if (!now.get() || !GetFileInformationByHandle(s.helperHold.get(), &held) ||
        !GetFileInformationByHandle(now.get(), &named))
        return false;
    if (held.dwVolumeSerialNumber != named.dwVolumeSerialNumber || held.nFileIndexHigh != named.nFileIndexHigh ||
        held.nFileIndexLow != named.nFileIndexLow)
        return false;
    // A digest that cannot be read is empty, and no file's.
    return DigestThrough(now.get()).Value() == MVT_DIGEST_INSTALL;
}

platform::Outcome PrepareSetup(SetupState& s) {
    using platform::Outcome;
    const auto start = std::chrono::steady_clock::now();
    {
        const C_SETUP_INFO info;
        s.admin = info.IsUserAdmin();
        if (info.LoggedOnSessionCount() >= 2) return Outcome::Refused(sutxt::kOtherUserLoggedOn);
    }
    for (const wchar_t* name : {instance::kStarterMutexName, instance::kInitMutexName, instance::kMainMutexName}) {
        if (instance::IsMutexTaken(name)) return Outcome::Refused(sutxt::kQuitMorvantide);
    }
    if (FindWindowW(L"clsMorvantideSetup", nullptr)) return Outcome::Refused(sutxt::kOldSetupRunning);
    if (FindWindowW(L"clsMorvantideUSB", nullptr) || FindWindowW(L"clsMorvantide", nullptr))
        return Outcome::Refused(sutxt::kQuitMorvantide);
    if (Outcome verified = VerifyEmbeddedFiles(s); !verified.Ok()) return verified;
    if (Outcome extracted = ExtractToTempFolder(s); !extracted.Ok()) return extracted;

    // The agreement texts come out of the extracted main program, opened
    // as data, never run.
    platform::UniqueLibrary mvt(LoadLibraryExW((s.tempFolder + L"mvt.ex_").c_str(), nullptr,
                                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!mvt) return Outcome::Failed(sutxt::kLicenseConflict, platform::SystemError(GetLastError()), s.tempFolder + L"mvt.ex_");
    const int ids[3] = {kAgreementGermanResource, kAgreementEnglishResource, kAgreementFrenchResource};
    bool complete = true;
    for (int i = 0; i < 3; ++i) {
        s.agreements[i] = ReadAgreementText(mvt.get(), ids[i]);
        complete = complete && s.agreements[i].size() >= kMinAgreementLength;
    }
    mvt.reset();
    if (!complete) return Outcome::Failed(sutxt::kLicenseConflict, {}, s.tempFolder + L"mvt.ex_");

    // The preparation page stays in view a moment.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(s.preparePauseMs))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Outcome::Done();
}
