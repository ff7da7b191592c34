#include "base/lbwstring.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of character number n (the end when the text is shorter).
std::size_t OffsetOfChar(const std::string& s, std::size_t n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
        --n;
    }
    return i;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

cLBW_STRING cLBW_STRING::format(const char* fmt, ...) {
    if (fmt == nullptr) return {};
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    return cLBW_STRING(std::move(out));
}

std::size_t cLBW_STRING::char_count() const {
    std::size_t n = 0;
    for (unsigned char c : text_) n += !IsContinuation(c);
    return n;
}

cLBW_STRING& cLBW_STRING::strip(int type, char c) {
    const char set[2] = {c, '\0'};
    if (c == '\0') return *this;
    return strip_any(type, set);
}

cLBW_STRING& cLBW_STRING::strip_any(int kind, const char* chars) {
    if (chars == nullptr || *chars == '\0') return *this;
    if (kind == kStripTrailing || kind == kStripBoth) {
        const auto last = text_.find_last_not_of(chars);
        text_.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (kind == kStripLeading || kind == kStripBoth) {
        const auto first = text_.find_first_not_of(chars);
        text_.erase(0, first == std::string::npos ? text_.size() : first);
    }
    return *this;
}

cLBW_STRING cLBW_STRING::left(std::size_t n) const { return cLBW_STRING(text_.substr(0, OffsetOfChar(text_, n))); }

cLBW_STRING cLBW_STRING::mid(std::size_t pos, std::size_t n) const {
    const std::size_t from = OffsetOfChar(text_, pos);
    if (n == std::string::npos) return cLBW_STRING(text_.substr(from));
    const std::size_t to = from + OffsetOfChar(text_.substr(from), n);
    return cLBW_STRING(text_.substr(from, to - from));
}

cLBW_STRING cLBW_STRING::right(std::size_t n) const {
    const std::size_t count = char_count();
    return n >= count ? *this : mid(count - n);
}

int cLBW_STRING::replace(const cLBW_STRING& from, const cLBW_STRING& to) {
    if (from.empty()) return 0;
    int count = 0;
    std::size_t at = 0;
    while ((at = text_.find(from.text_, at)) != std::string::npos) {
        text_.replace(at, from.text_.size(), to.text_);
        at += to.text_.size();
        ++count;
    }
    return count;
}

cLBW_STRING& cLBW_STRING::upper() {
    for (char& c : text_) c = Upper(c);
    return *this;
}

cLBW_STRING& cLBW_STRING::lower() {
    for (char& c : text_) c = Lower(c);
    return *this;
}

int cLBW_STRING::compare_nocase(const cLBW_STRING& other) const {
    const std::size_t n = std::min(text_.size(), other.text_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(Lower(text_[i]));
        const unsigned char b = static_cast<unsigned char>(Lower(other.text_[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return text_.size() == other.text_.size() ? 0 : (text_.size() < other.text_.size() ? -1 : 1);
}
