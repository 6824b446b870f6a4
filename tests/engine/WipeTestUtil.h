// Helpers of the wipe engines' tests: a reach into the engines' files,
// links, and a small scratch volume that can be filled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/WipeEngine.h"
#include "engine/WipeFreeSpace.h"
#include "platform/File.h"
#include "util/TestFiles.h"

using testutil::StepBytes;
using testutil::TempDir;
using testutil::WriteBytes;

struct WipeTestAccess {
    // The file the engine writes, to read a pass back through its own handle.
    static platform::File* Target(C_WIPE_ENGINE& e) { return e.target_; }
    // Pretends the volume promised more than it holds: the last fill file is
    // longer on paper than the space behind it.
    static void OverstateLastFile(C_WIPE_FREESPACE& e, std::uint64_t extra) {
        e.tempFiles_.back().size += extra;
        e.reservedBytes_ += extra;
        e.leftInPass_ = e.reservedBytes_;
        e.percentStep_ = (e.reservedBytes_ + 50) / 100;
    }
    static std::size_t FillFileCount(const C_WIPE_FREESPACE& e) { return e.tempFiles_.size(); }
};

// Sets or clears the read-only mark.
bool SetReadOnly(const std::wstring& path, bool readOnly);

// Reads the whole file from the start through an open handle.
std::vector<std::uint8_t> ReadAll(platform::File& f);

// True when every byte is b.
bool AllBytes(const std::vector<std::uint8_t>& data, std::uint8_t b);

// A symbolic link to a file; false where the system cannot make one.
bool MakeFileLink(const std::wstring& link, const std::wstring& target);

// Names of the entries of a folder that start with prefix, hidden ones too.
std::vector<std::wstring> EntriesStartingWith(const std::wstring& folder, const std::wstring& prefix);

// A small volume of its own (a tmpfs of a few MiB), never the real disk.
// Natively the test mounts one; under Wine the host maps drive T: to one
// before the run. root is empty, with why set, when there is none.
struct ScratchVolume {
    ScratchVolume();
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;
    std::wstring root;
    std::string why;
  private:
    std::string mountPoint_;
};
