#pragma once
// Little-endian numbers in byte buffers: record images, key buffers and packed fields. A value is stored and
// loaded by its bytes, so the buffer needs no alignment.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace le {

template <typename T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// Writes `value` at buffer + offset, least significant byte first.
template <Scalar T>
inline void Put(void* buffer, std::size_t offset, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    std::memcpy(static_cast<unsigned char*>(buffer) + offset, raw, sizeof(T));
}

// Reads a T stored least significant byte first at buffer + offset.
template <Scalar T>
inline T Take(const void* buffer, std::size_t offset = 0) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, static_cast<const unsigned char*>(buffer) + offset, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

}  // namespace le
