#pragma once
// Figures kept at byte offsets of a page's record image or of a return-record block held as bytes.

#include <cstddef>
#include <cstring>

template <class T>
T ImageAt(const unsigned char* image, std::size_t offset) {
    T value{};
    std::memcpy(&value, image + offset, sizeof value);
    return value;
}

template <class T>
void PutImageAt(unsigned char* image, std::size_t offset, const T& value) {
    std::memcpy(image + offset, &value, sizeof value);
}
