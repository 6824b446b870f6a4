// The favourites list: paths with their types, filled from and written to the
// "[Favorites]" section of the settings file.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// What grouping asks of the file system; the system's answers by default,
// a table of our own in tests.
class FavFileSystem {
  public:
    virtual ~FavFileSystem() = default;
    virtual std::vector<std::wstring> DriveRoots() const = 0;  // "C:\", ...
    virtual bool IsFolder(const std::wstring& path) const = 0;
    virtual bool IsFile(const std::wstring& path) const = 0;
    virtual std::wstring FullPath(const std::wstring& path) const = 0;
};

const FavFileSystem& SystemFavFileSystem();

class C_MVT_INI_FAV {
  public:
    // Types that grouping gives an entry.
    static constexpr std::int32_t kTypeMissing = 0;
    static constexpr std::int32_t kTypeOneForm = 1;   // plain or encrypted, not both
    static constexpr std::int32_t kTypeFolder = 2;
    static constexpr std::int32_t kTypeDrive = 3;
    static constexpr std::int32_t kTypeBothForms = 4;

    // Stands for the program's own drive in USB mode.
    std::wstring C_FAV_USBDUMMYDRIVECHAR() const { return L"**"; }
    std::int32_t P_FAVLBOUND() const { return 0; }
    std::int32_t P_FAVUBOUND() const { return P_FAVCOUNT() - 1; }
    std::int32_t P_FAVCOUNT() const { return static_cast<std::int32_t>(paths_.size()); }

    void FAVINIT();
    // An index outside the bounds reads as an empty path of type 0.
    std::wstring GETFAVORIT(std::int32_t i) const;
    std::int32_t GETFAVTYPE(std::int32_t i) const;
    // Appends unless exactly the same text is listed; the text is kept as given.
    void ADDFAVORIT(const std::wstring& path);

    // Sorts, classifies and regroups: both forms, drives, folders, one form,
    // missing. drive is the program's drive ("E:" or a share root), ext the
    // encrypted-file extension (".mvt").
    void FAVSORT_GROUPTYPE(const std::wstring& drive, const std::wstring& ext,
                           const FavFileSystem& fs = SystemFavFileSystem());

  private:
    bool Valid(std::int32_t i) const { return i >= 0 && i < P_FAVCOUNT(); }
    std::vector<std::wstring> paths_;
    std::vector<std::int32_t> types_;
    // The texts listed, for a duplicate test that stays linear over a whole
    // settings file.
    std::unordered_set<std::wstring> listed_;
};
