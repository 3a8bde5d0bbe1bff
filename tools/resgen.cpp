// resgen OUTDIR: writes the program's sounds, icon and About pictures as files for the
// resource compiler. They are made by code in the core, so nothing binary lives in the tree.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/pictures.h"
#include "core/wave.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "resgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "resgen: cannot create %s: %s\n", dir.string().c_str(), error.message().c_str());
        return 1;
    }
    const bool ok = writeFile(dir / "SOUND1.wav", kelvo::halfHourChimeWave()) &&
                    writeFile(dir / "SOUND2.wav", kelvo::hourChimeWave()) &&
                    writeFile(dir / "MAINICON.ico", kelvo::iconFile()) &&
                    writeFile(dir / "banner.bmp", kelvo::bmpFile(kelvo::aboutBanner())) &&
                    writeFile(dir / "logo.bmp", kelvo::bmpFile(kelvo::aboutLogo()));
    return ok ? 0 : 1;
}
