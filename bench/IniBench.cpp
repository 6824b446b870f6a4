// Reading, grouping and writing a settings file whose favourites list fills
// it up to the reader's 10 MiB limit, at growing sizes: the time per
// favourite stays flat (the fitted complexity is N), so a large list never
// makes the program seem to hang at start. The grouping asks a file system
// made of a hash table, so the figures are the list's own cost.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "settings/IniData.h"
#include "settings/IniFav.h"
#include "settings/IniFile.h"

namespace {

// Favourites as people keep them: folders and files, some of them twice
// (the duplicate test), about 70 bytes a line in UTF-16.
std::wstring IniText(std::int64_t favourites) {
    std::wstring text = L"\xFEFF[Morvantide]\r\nEncryptKeyLen=8\r\n\r\n[Favorites]\r\n";
    for (std::int64_t i = 0; i < favourites; ++i) {
        const std::int64_t n = i % 7 == 0 ? i / 2 : i;
        text += L"C:\\Users\\someone\\Documents\\project " + std::to_wstring(n % 997) + L"\\file" +
                std::to_wstring(n) + (n % 3 ? L".txt.mvt\r\n" : L"\r\n");
    }
    return text;
}

class TableFs final : public FavFileSystem {
  public:
    std::unordered_set<std::wstring> files;
    std::vector<std::wstring> DriveRoots() const override { return {L"C:\\"}; }
    bool IsFolder(const std::wstring&) const override { return false; }
    bool IsFile(const std::wstring& p) const override { return files.count(p) != 0; }
    std::wstring FullPath(const std::wstring& p) const override { return p; }
};

void BM_IniReadFavourites(benchmark::State& state) {
    const std::wstring text = IniText(state.range(0));
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV fav;
    for (auto _ : state) {
        ini::ApplyIniText(text, data, &fav);
        benchmark::DoNotOptimize(fav.P_FAVCOUNT());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
    state.SetComplexityN(state.range(0));
}

void BM_IniGroupFavourites(benchmark::State& state) {
    const std::wstring text = IniText(state.range(0));
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV fav;
    TableFs fs;
    ini::ApplyIniText(text, data, &fav);
    for (std::int32_t i = 0; i < fav.P_FAVCOUNT(); i += 2) fs.files.insert(fav.GETFAVORIT(i));
    for (auto _ : state) {
        state.PauseTiming();
        ini::ApplyIniText(text, data, &fav);
        state.ResumeTiming();
        fav.FAVSORT_GROUPTYPE(L"E:", L".mvt", fs);
        benchmark::DoNotOptimize(fav.P_FAVCOUNT());
    }
    state.SetComplexityN(state.range(0));
}

void BM_IniWriteFavourites(benchmark::State& state) {
    const std::wstring text = IniText(state.range(0));
    C_MVT_INI_DATA data;
    C_MVT_INI_FAV fav;
    ini::ApplyIniText(text, data, &fav);
    for (auto _ : state) {
        const auto bytes = ini::FormatIniFile(data, &fav);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

// 150000 favourites come to about 10 MiB, the reader's limit.
BENCHMARK(BM_IniReadFavourites)->RangeMultiplier(4)->Range(2344, 150000)->Complexity(benchmark::oN);
BENCHMARK(BM_IniGroupFavourites)->RangeMultiplier(4)->Range(2344, 150000)->Complexity(benchmark::oN);
BENCHMARK(BM_IniWriteFavourites)->RangeMultiplier(4)->Range(2344, 150000)->Complexity(benchmark::oN);
