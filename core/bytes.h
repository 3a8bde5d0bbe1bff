// Little-endian bytes: written into the WAVE and bitmap images, read back by their tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

inline void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

inline std::uint32_t u16At(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8));
}

inline std::uint32_t u32At(const Bytes& b, std::size_t at) { return u16At(b, at) | (u16At(b, at + 2) << 16); }

}  // namespace kelvo
