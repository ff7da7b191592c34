// Reading an input file whole, with a limit on its size: a practice file or keying script that is a device, an
// endless pipe or a file of gigabytes is refused with a reason instead of exhausting memory.
#pragma once

#include <cstddef>
#include <string>

namespace kq {

// The largest input file read whole: 256 MB. CTAX_INPUT_LIMIT (a number of bytes) lowers it, for tests.
std::size_t InputLimit();

// Reads the file at `path` whole into *text. False with a reason ("cannot be read: ...", "is a folder", "is larger
// than 256 MB") when it cannot be read or holds more than `limit` bytes; *text is then left empty.
[[nodiscard]] bool ReadBoundedFile(const std::string& path, std::size_t limit, std::string* text, std::string* error);

// The limit as people read it: "256 MB", "1000 bytes".
std::string SizeText(std::size_t bytes);

}  // namespace kq
