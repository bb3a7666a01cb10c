// gen-audio OUTPUT_DIR: writes the game's effects and music loop as WAV files.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "synth.h"

namespace {

bool Write(const std::filesystem::path& path, const genaudio::Clip& clip) {
    const auto bytes = genaudio::EncodeWav(clip);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state and the write does not clear it, so this
    // test reports that case too.
    if (!f) {
        std::fprintf(stderr, "gen-audio: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-18s %6.2f s %8zu bytes\n", path.filename().c_str(),
                static_cast<double>(clip.samples.size()) / clip.rate, bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-audio OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code is not examined; a folder that cannot be made shows up as failed writes
    // below.
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    // Write stands left of the && so that the remaining files are still attempted after one fails.
    for (const auto& fx : genaudio::MakeEffects()) ok = Write(dir / fx.file, fx.clip) && ok;
    ok = Write(dir / "music_loop.wav", genaudio::MakeMusicLoop()) && ok;
    return ok ? 0 : 1;
}
