// cLBW_STRING: the base library's string. UTF-8 text held by value; lengths in bytes unless a member says
// characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class cLBW_STRING {
public:
    // Strip types of strip and strip_any: which ends are trimmed.
    enum StripType { kStripTrailing = 1, kStripLeading = 2, kStripBoth = 3 };

    cLBW_STRING() = default;
    cLBW_STRING(const char* text) : text_(text != nullptr ? text : "") {}  // null gives the empty text
    cLBW_STRING(const char* text, std::size_t bytes) : text_(text != nullptr ? std::string(text, bytes) : "") {}
    cLBW_STRING(std::string text) : text_(std::move(text)) {}
    cLBW_STRING(std::string_view text) : text_(text) {}

    // printf-style text.
    static cLBW_STRING format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    std::size_t length() const { return text_.size(); }  // bytes
    std::size_t char_count() const;                      // characters
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }

    // Trims c from the end(s) given by type (1 trailing, 2 leading, 3 both); any other type trims nothing.
    cLBW_STRING& strip(int type, char c = ' ');
    // Trims every character found in chars (ASCII) from the end(s) given by kind.
    cLBW_STRING& strip_any(int kind, const char* chars = " \t\r\n");

    // The first n characters (all when shorter); never splits a character.
    cLBW_STRING left(std::size_t n) const;
    // n characters from character position pos (to the end when n is npos).
    cLBW_STRING mid(std::size_t pos, std::size_t n = std::string::npos) const;
    // The last n characters.
    cLBW_STRING right(std::size_t n) const;

    // Byte position of text, or npos.
    std::size_t find(const cLBW_STRING& text, std::size_t from = 0) const { return text_.find(text.text_, from); }
    // Replaces every occurrence of from with to; returns the count.
    int replace(const cLBW_STRING& from, const cLBW_STRING& to);

    cLBW_STRING& upper();  // ASCII letters only
    cLBW_STRING& lower();

    // Comparison without regard to ASCII case: negative, 0 or positive.
    int compare_nocase(const cLBW_STRING& other) const;

    cLBW_STRING& operator+=(const cLBW_STRING& other) {
        text_ += other.text_;
        return *this;
    }
    cLBW_STRING& operator+=(const char* other) {
        if (other != nullptr) text_ += other;
        return *this;
    }
    cLBW_STRING& operator+=(char c) {
        text_ += c;
        return *this;
    }
    friend cLBW_STRING operator+(cLBW_STRING a, const cLBW_STRING& b) { return a += b; }
    friend cLBW_STRING operator+(cLBW_STRING a, const char* b) { return a += b; }
    friend cLBW_STRING operator+(const char* a, const cLBW_STRING& b) { return cLBW_STRING(a) += b; }

    friend bool operator==(const cLBW_STRING& a, const cLBW_STRING& b) { return a.text_ == b.text_; }
    friend bool operator==(const cLBW_STRING& a, const char* b) { return a.text_ == (b != nullptr ? b : ""); }
    friend auto operator<=>(const cLBW_STRING& a, const cLBW_STRING& b) { return a.text_ <=> b.text_; }

    char operator[](std::size_t i) const { return text_[i]; }

private:
    std::string text_;
};
