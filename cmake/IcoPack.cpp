// Joins PNG pictures into one .ico file, every picture stored as the PNG it
// is (32-bit colour with alpha). ImageMagick stores only the 256-pixel size
// so and the others as uncompressed bitmaps, three times larger: the
// programs' size bound leaves no room for that. Built for the build
// machine and run by cmake/MakeIcon.cmake:
//   icopack out.ico 16.png 24.png ... 256.png
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
std::uint32_t Big32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icopack out.ico picture.png...\n");
        return 2;
    }
    std::vector<Bytes> pictures;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Signature, then IHDR: width, height, bit depth 8, colour type 6 (RGBA).
        static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (b.size() < 26 || !std::equal(kSig, kSig + 8, b.begin()) || b[24] != 8 || b[25] != 6 ||
            Big32(b, 16) > 256 || Big32(b, 20) > 256) {
            std::fprintf(stderr, "icopack: %s is no RGBA PNG of at most 256 pixels\n", argv[i]);
            return 1;
        }
        pictures.push_back(std::move(b));
    }
    Bytes out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // icon
    Put16(out, static_cast<unsigned>(pictures.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (const Bytes& p : pictures) {
        out.push_back(Big32(p, 16) & 0xFF);  // 256 is written as 0
        out.push_back(Big32(p, 20) & 0xFF);
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<std::uint32_t>(p.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(p.size());
    }
    for (const Bytes& p : pictures) out.insert(out.end(), p.begin(), p.end());
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return file ? 0 : 1;
}
