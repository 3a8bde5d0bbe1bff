// The two chime sounds as complete RIFF WAVE file images (mono, 16-bit PCM, 44100 Hz).
#pragma once
#include <cstdint>
#include <vector>

namespace kelvo {

// "SOUND1": one beep, 26708 bytes. "SOUND2": two beeps, 69058 bytes.
// Each is RIFF/WAVE, a 16-byte "fmt " chunk, the "data" chunk, then a LIST/INFO chunk whose
// IART text names the sound ("Sound1" / "Sound2").
std::vector<std::uint8_t> halfHourChimeWave();  // SOUND1
std::vector<std::uint8_t> hourChimeWave();      // SOUND2

inline constexpr int kChimeSampleRate = 44100;
inline constexpr int kChimeHigh = 4916;  // square-wave top; the bottom is 0

}  // namespace kelvo
