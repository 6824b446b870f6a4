// A file system of our own for the scan rules: a table of names with their
// attributes, sizes and first bytes, answered the way Windows answers.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "runs/ScanSystem.h"
#include "runs/ScanText.h"

namespace scantest {

struct FakeNode {
    std::uint32_t attributes = scanattr::kArchive;
    std::vector<std::uint8_t> bytes;
    bool locked = false;  // held open by someone without sharing
    std::uint32_t reparseTag = 0;
};

class FakeScanSystem : public ScanSystem {
  public:
    std::wstring cwd = L"C:\\WORK";
    std::map<std::wstring, FakeNode> nodes;  // keys upper case, no trailing "\"
    std::map<std::wstring, std::uint32_t> driveTypes{{L"C:", scandrive::kFixed}, {L"D:", scandrive::kFixed}};
    std::map<std::wstring, std::wstring> longForms;  // upper-case short path -> long path
    std::vector<std::wstring> noInfo;                // roots whose volume data cannot be read
    std::uint64_t cluster = 4096;
    mutable std::vector<std::pair<int, std::wstring>> shown;

    void File(const std::wstring& path, std::size_t size = 10, std::uint32_t attrs = scanattr::kArchive) {
        nodes[UpperPath(path)] = FakeNode{attrs, std::vector<std::uint8_t>(size, 0x41)};
    }
    void Bytes(const std::wstring& path, std::vector<std::uint8_t> bytes) {
        nodes[UpperPath(path)] = FakeNode{scanattr::kArchive, std::move(bytes)};
    }
    void Folder(const std::wstring& path, std::uint32_t attrs = 0) {
        nodes[UpperPath(path)] = FakeNode{scanattr::kDirectory | attrs, {}};
    }
    FakeNode& Node(const std::wstring& path) { return nodes.at(UpperPath(path)); }

    std::wstring FullPath(const std::wstring& path) const override;
    std::wstring LongPath(const std::wstring& path) const override;
    bool IsDriveRoot(const std::wstring& path) const override;
    std::wstring PathRoot(const std::wstring& path) const override;
    std::optional<ScanFound> FindOne(const std::wstring& path) const override;
    std::optional<std::uint32_t> Attributes(const std::wstring& path) const override;
    bool CanListFolder(const std::wstring& folder) const override;
    bool ReadFileStart(const std::wstring& path, std::int64_t readFrom, std::size_t n, std::int64_t& size,
                       std::vector<std::uint8_t>& bytes) const override;
    std::uint32_t DriveType(const std::wstring& rootPath) const override;
    bool ClusterBytes(const std::wstring& rootPath, std::uint64_t& bytes) const override;
    bool FileSystemName(const std::wstring& rootPath, std::wstring& name) const override;
    void ShowText(void* dialog, int control, const std::wstring& text) const override;

  private:
    const FakeNode* Find(const std::wstring& path) const;
};

}  // namespace scantest
