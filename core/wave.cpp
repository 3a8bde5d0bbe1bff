#include "core/wave.h"

#include <cstddef>
#include <string_view>

#include "core/bytes.h"

namespace kelvo {
namespace {

constexpr int kBeepHz = 970;
constexpr int kBeepSamples = 13230;         // 0.30 s
constexpr int kSecondBeepStart = 20727;     // 0.47 s after the first
constexpr int kHalfHourSamples = 13318;
constexpr int kHourSamples = 34493;
static_assert(kBeepSamples <= kHalfHourSamples);
static_assert(kSecondBeepStart > kBeepSamples && kSecondBeepStart + kBeepSamples <= kHourSamples);

void putText(std::vector<std::uint8_t>& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// A square wave starting high. The half period is worked out per sample rather than
// rounded once, so the pitch is 970 Hz on average instead of drifting to 959 Hz.
void addBeep(std::vector<std::int16_t>& samples, int start) {
    for (int k = 0; k < kBeepSamples; ++k) {
        const long long halfPeriods = static_cast<long long>(k) * 2 * kBeepHz / kChimeSampleRate;
        if (halfPeriods % 2 == 0) samples[static_cast<std::size_t>(start + k)] = kChimeHigh;
    }
}

std::vector<std::uint8_t> waveFile(const std::vector<std::int16_t>& samples, std::string_view artist) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    constexpr std::uint32_t kListBytes = 4 + 4 + 4 + 8;  // "INFO", "IART", its size, its text
    const std::uint32_t riffBytes = 4 + (8 + 16) + (8 + dataBytes) + (8 + kListBytes);

    std::vector<std::uint8_t> out;
    out.reserve(8 + riffBytes);
    putText(out, "RIFF");
    put32(out, riffBytes);
    putText(out, "WAVE");

    putText(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(kChimeSampleRate));
    put32(out, static_cast<std::uint32_t>(kChimeSampleRate) * 2);  // bytes per second
    put16(out, 2);   // bytes per sample frame
    put16(out, 16);  // bits per sample

    putText(out, "data");
    put32(out, dataBytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));

    putText(out, "LIST");
    put32(out, kListBytes);
    putText(out, "INFO");
    putText(out, "IART");
    put32(out, 8);
    putText(out, artist);
    for (std::size_t i = artist.size(); i < 8; ++i) out.push_back(0);
    return out;
}

}  // namespace

std::vector<std::uint8_t> halfHourChimeWave() {
    std::vector<std::int16_t> samples(kHalfHourSamples, 0);
    addBeep(samples, 0);
    return waveFile(samples, "Sound1");
}

std::vector<std::uint8_t> hourChimeWave() {
    std::vector<std::int16_t> samples(kHourSamples, 0);
    addBeep(samples, 0);
    addBeep(samples, kSecondBeepStart);
    return waveFile(samples, "Sound2");
}

}  // namespace kelvo
