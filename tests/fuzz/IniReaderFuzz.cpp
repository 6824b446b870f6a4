// libFuzzer target for the settings-file reader: any bytes must read without
// a fault, leave only valid settings, and survive a write and a second read
// unchanged. Built and run by scripts/fuzz-ini.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "settings/IniFile.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool SameContent(const C_MVT_INI_DATA& a, const C_MVT_INI_DATA& b) {
    for (int i = 0; i < kIniSettingCount; ++i) {
        if (a.Get(static_cast<IniSetting>(i)) != b.Get(static_cast<IniSetting>(i))) return false;
    }
    return a.I_LINKLABEL() == b.I_LINKLABEL();
}

std::vector<std::wstring> Favorites(const C_MVT_INI_FAV& f) {
    std::vector<std::wstring> out;
    for (std::int32_t i = f.P_FAVLBOUND(); i <= f.P_FAVUBOUND(); ++i) out.push_back(f.GETFAVORIT(i));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the detect flag and the program's constants.
    const bool detect = bytes[0] & 1;
    const bool starter = bytes[0] & 2;
    const std::span<const std::uint8_t> file(bytes + 1, size - 1);

    C_MVT_INI_DATA data;
    starter ? data.SETCONST(L"Morvantide", -1, -1, -1) : data.SETCONST(L"Morvantide", -1, 6, 64);
    C_MVT_INI_FAV fav;
    ini::ApplyIniText(ini::DecodeIniBytes(file, detect), data, &fav);

    // Every stored value already obeys its rule.
    for (int i = 0; i < kIniSettingCount; ++i) {
        const auto s = static_cast<IniSetting>(i);
        C_MVT_INI_DATA again = data;
        again.Set(s, data.Get(s));
        Check(again.Get(s) == data.Get(s));
    }
    Check(data.I_PHRASEMINLEN() <= data.I_PHRASEMAXLEN());
    Check(!data.I_LINKLABEL().empty() && data.I_LINKLABEL().size() <= C_MVT_INI_DATA::kLinkLabelBuffer);
    for (const auto& p : Favorites(fav)) {
        Check(!p.empty() && p.find(L'"') == std::wstring::npos);
        for (wchar_t c : p) Check(static_cast<std::uint32_t>(c) >= 0x20);
    }

    // What was read is written and read back unchanged.
    C_MVT_INI_DATA back;
    starter ? back.SETCONST(L"Morvantide", -1, -1, -1) : back.SETCONST(L"Morvantide", -1, 6, 64);
    C_MVT_INI_FAV backFav;
    ini::ApplyIniText(ini::DecodeIniBytes(ini::FormatIniFile(data, &fav), true), back, &backFav);
    Check(SameContent(data, back));
    Check(Favorites(fav) == Favorites(backFav));
    return 0;
}
