#include "base/boundedread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kq {

namespace {
constexpr std::size_t kDefaultLimit = std::size_t{256} * 1024 * 1024;
}

std::size_t InputLimit() {
    if (const char* text = std::getenv("CTAX_INPUT_LIMIT"); text != nullptr && *text != '\0') {
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(text, &end, 10);
        if (errno == 0 && *end == '\0' && value > 0 && value < kDefaultLimit) return static_cast<std::size_t>(value);
    }
    return kDefaultLimit;
}

std::string SizeText(std::size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
    return std::to_string(bytes) + " bytes";
}

bool ReadBoundedFile(const std::string& path, std::size_t limit, std::string* text, std::string* error) {
    text->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "is a folder, not a file";
        ::close(fd);
        return false;
    }
    const std::string tooLarge = "is larger than " + SizeText(limit) + ", the most an input file may hold";
    // A regular file tells its size; a device or a pipe is read until it ends or passes the limit.
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > limit) {
        *error = tooLarge;
        ::close(fd);
        return false;
    }
    if (S_ISREG(st.st_mode)) text->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::string("cannot be read: ") + std::strerror(errno);
            text->clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (text->size() + static_cast<std::size_t>(n) > limit) {
            *error = tooLarge;
            text->clear();
            text->shrink_to_fit();
            ::close(fd);
            return false;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace kq
