/*
 * Checks the two generated chime sounds as finished WAV bytes, from the container down to the
 * waveform. The header test fixes the offsets that samplesOf relies on; samplesOf then decodes the
 * data chunk, and beepsOf groups the samples into beeps whose count, length, spacing and pitch are
 * measured. The last test compares the same bytes with the resource files on disk.
 */
#include "core/wave.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace kelvo {
namespace {

// Copies by length, so NUL bytes stay in the result; the padded artist text needs that. The range
// must lie inside the buffer.
std::string textAt(const Bytes& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Takes the data size in bytes from offset 40 and steps two bytes per sample from offset 44. The
// cast to int16_t restores the sign, so a negative sample would not show up as a large positive
// one.
std::vector<int> samplesOf(const Bytes& wave) {
    const std::uint32_t bytes = u32At(wave, 40);
    std::vector<int> samples;
    for (std::size_t i = 44; i < 44 + bytes; i += 2) samples.push_back(static_cast<std::int16_t>(u16At(wave, i)));
    return samples;
}

// A beep is a stretch of high samples in which no gap of silence is longer than a
// few cycles; its end is one past its last high sample.
struct Beep {
    int start, end;
};
// Silent samples are skipped, so only a high sample can open or extend a beep. The low half of a
// 970 Hz cycle lasts about 23 samples, well under 200, while the pause between two beeps (0.47 -
// 0.30 s) is about 7500 and starts a new one.
std::vector<Beep> beepsOf(const std::vector<int>& samples) {
    constexpr int kLongestGapInABeep = 200;
    std::vector<Beep> beeps;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        if (samples[static_cast<std::size_t>(i)] == 0) continue;
        if (beeps.empty() || i - beeps.back().end > kLongestGapInABeep) beeps.push_back({i, i + 1});
        else beeps.back().end = i + 1;
    }
    return beeps;
}

struct Sound {
    const char* name;
    Bytes (*make)();
    std::uint32_t samples;
    std::string_view artist;
    int beeps;
};
const Sound kSounds[] = {
    {"SOUND1", halfHourChimeWave, 13318, "Sound1", 1},
    {"SOUND2", hourChimeWave, 34493, "Sound2", 2},
};

TEST(Wave, HeaderChunksAndTrailer) {
    for (const Sound& s : kSounds) {
        SCOPED_TRACE(s.name);
        const Bytes w = s.make();
        const std::uint32_t data = s.samples * 2;
        const std::size_t list = 44 + data;
        // The 28 trailing bytes are the LIST header (8), "INFO" (4), the IART header (8) and the
        // padded text (8). For SOUND1 that makes 44 + 26636 + 28 = 26708. A wrong size stops the
        // test here, before the fixed offsets below are read.
        ASSERT_EQ(w.size(), 44 + data + 28);

        const struct { std::size_t at; std::string_view text; } texts[] = {
            {0, "RIFF"}, {8, "WAVE"}, {12, "fmt "}, {36, "data"},
            {list, "LIST"}, {list + 8, "INFO"}, {list + 12, "IART"},
        };
        for (const auto& t : texts) EXPECT_EQ(textAt(w, t.at, t.text.size()), t.text) << "at " << t.at;

        // The RIFF size leaves out its own first 8 bytes, and the LIST size of 20 likewise leaves
        // out the LIST header. The width selects a 16-bit or 32-bit read.
        const struct { std::size_t at; int width; std::uint32_t value; } values[] = {
            {4, 4, static_cast<std::uint32_t>(w.size() - 8)},
            {16, 4, 16}, {20, 2, 1}, {22, 2, 1}, {24, 4, 44100}, {28, 4, 88200}, {32, 2, 2}, {34, 2, 16},
            {40, 4, data},
            {list + 4, 4, 20}, {list + 16, 4, 8},
        };
        for (const auto& v : values)
            EXPECT_EQ(v.width == 2 ? u16At(w, v.at) : u32At(w, v.at), v.value) << "at " << v.at;

        std::string artist(s.artist);
        artist.resize(8, '\0');
        EXPECT_EQ(textAt(w, list + 20, 8), artist);
    }
}

TEST(Wave, FileSizes) {
    EXPECT_EQ(halfHourChimeWave().size(), 26708u);
    EXPECT_EQ(hourChimeWave().size(), 69058u);
    EXPECT_EQ(u32At(halfHourChimeWave(), 4), 26700u);
    EXPECT_EQ(u32At(hourChimeWave(), 4), 69050u);
}

TEST(Wave, SamplesAreSilenceOrTheSquareTop) {
    for (const Sound& s : kSounds) {
        const auto samples = samplesOf(s.make());
        int high = 0;
        for (int v : samples) {
            ASSERT_TRUE(v == 0 || v == kChimeHigh) << s.name << ": " << v;
            high += v == kChimeHigh;
        }
        EXPECT_GT(high, 0) << s.name;
    }
}

TEST(Wave, BeepCountsLengthsAndTiming) {
    constexpr double kRate = kChimeSampleRate;
    for (const Sound& s : kSounds) {
        SCOPED_TRACE(s.name);
        const auto samples = samplesOf(s.make());
        const auto beeps = beepsOf(samples);
        ASSERT_EQ(static_cast<int>(beeps.size()), s.beeps);
        EXPECT_EQ(beeps[0].start, 0);
        // 0.30 s is 13230 samples and the tolerance about 88, which leaves room for a beep whose
        // last low half-cycle is not counted in its end.
        for (const Beep& b : beeps) EXPECT_NEAR((b.end - b.start) / kRate, 0.30, 0.002);
        if (beeps.size() == 2) {
            EXPECT_NEAR((beeps[1].start - beeps[0].start) / kRate, 0.47, 0.002);
            for (int i = beeps[0].end; i < beeps[1].start; ++i)
                ASSERT_EQ(samples[static_cast<std::size_t>(i)], 0) << "between the beeps at " << i;
        }
        // The sound ends in silence, so that a sound card does not click.
        EXPECT_GT(static_cast<int>(samples.size()) - beeps.back().end, 50);
        EXPECT_EQ(samples.back(), 0);
    }
}

// One period is 44100 / 970, about 45.5 samples, so a half period is about 22.7 and each run must
// be 22 or 23 samples. The last run is not measured, because no change of level follows it inside
// the beep.
TEST(Wave, BeepIsAnEvenSquareWaveNear970Hz) {
    for (const Sound& s : kSounds) {
        SCOPED_TRACE(s.name);
        const auto samples = samplesOf(s.make());
        for (const Beep& b : beepsOf(samples)) {
            // Each high and each low run inside the beep is half a period long.
            std::vector<int> rises;
            int run = 0;
            for (int i = b.start; i < b.end; ++i) {
                const bool high = samples[static_cast<std::size_t>(i)] != 0;
                // The test on b.start comes first because the first beep starts at sample 0, which
                // has no sample before it.
                const bool changed = i > b.start && high != (samples[static_cast<std::size_t>(i - 1)] != 0);
                if (changed) {
                    EXPECT_TRUE(run == 22 || run == 23) << "run of " << run << " ending at " << i;
                    run = 0;
                }
                if (high && (i == b.start || changed)) rises.push_back(i);
                ++run;
            }
            ASSERT_GT(rises.size(), 100u);
            // N rises enclose N - 1 whole periods, hence the minus one. Averaging over more than
            // 100 rises evens out the 22 or 23 sample rounding.
            const double hz =
                static_cast<double>(rises.size() - 1) * kChimeSampleRate / (rises.back() - rises.front());
            EXPECT_NEAR(hz, 970.0, 3.0);
        }
    }
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty result, which the caller reports as missing.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Wave, GeneratedResourcesMatch) {
    const struct { const char* file; Bytes (*make)(); } cases[] = {
        {"SOUND1.wav", halfHourChimeWave}, {"SOUND2.wav", hourChimeWave}};
    for (const auto& c : cases) {
        const Bytes onDisk = readFile(std::string(KELVO_GENERATED_RES) + "/" + c.file);
        ASSERT_FALSE(onDisk.empty()) << c.file << " missing from " << KELVO_GENERATED_RES;
        EXPECT_TRUE(onDisk == c.make()) << c.file << " differs";  // not EXPECT_EQ: no byte dump
    }
}

}  // namespace
}  // namespace kelvo
