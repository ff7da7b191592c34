// Text from data (a practice file, a keying script, a record) on its way to a person: control characters are refused
// where text is taken in, and escaped where text is shown, so that no name or script can move the cursor, colour
// or rewrite the terminal; a long value is quoted only in part.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kq {

// A control character of the C0 set (below U+0020) or DEL (U+007F).
inline bool IsControlByte(unsigned char ch) { return ch < 0x20 || ch == 0x7f; }

// The bytes of the control character that starts at `i` of the UTF-8 `text`: 1 for one of the C0 set or DEL, 2 for
// one of the C1 set (U+0080 to U+009F, which a terminal may run as an escape sequence: U+009B is the 8-bit CSI),
// 0 for any other character or none.
inline std::size_t ControlCharacterBytes(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (IsControlByte(ch)) return 1;
    if (ch == 0xC2 && i + 1 < text.size()) {
        const unsigned char next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

// The position of the first control character in `text` that a text may not hold; std::string_view::npos when there
// is none. A text that may run over several lines keeps its line breaks and tabs (`multiLine`); any other keeps none.
inline std::size_t FindControlCharacter(std::string_view text, bool multiLine = false) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ControlCharacterBytes(text, i) == 0) continue;
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (multiLine && (ch == '\n' || ch == '\t' || ch == '\r')) continue;
        return i;
    }
    return std::string_view::npos;
}

// "\x1b" for a control byte.
inline std::string EscapedByte(unsigned char ch) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", ch);
    return text;
}

// The control character at `i` of `text` written out: "\x1b" for one of the C0 set or DEL, "\u009b" for one of
// the C1 set; with the number of bytes it takes in `bytes`.
inline std::string EscapedControlCharacter(std::string_view text, std::size_t i, std::size_t* bytes) {
    const std::size_t n = ControlCharacterBytes(text, i);
    *bytes = n == 0 ? 1 : n;
    if (n != 2) return EscapedByte(static_cast<unsigned char>(text[i]));
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
    return escaped;
}

// A message the reason that a text holds a control character names: "holds the control character \x1b at
// character 5".
inline std::string ControlCharacterReason(std::string_view text, std::size_t at) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < at && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    std::size_t bytes = 0;
    return "holds the control character " + EscapedControlCharacter(text, at, &bytes) + " at character " +
           std::to_string(characters + 1) + " (control characters are not allowed)";
}

// The text as it may reach a terminal: every control character but a line break and a tab written as "\x1b" (or
// "\u009b" for one of the C1 set).
inline std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ControlCharacterBytes(text, i) != 0 && ch != '\n' && ch != '\t') {
            std::size_t bytes = 1;
            out += EscapedControlCharacter(text, i, &bytes);
            i += bytes;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The most characters of an offending value a message quotes.
inline constexpr std::size_t kQuotedCharacters = 80;

// A value as a message quotes it: at most kQuotedCharacters characters (never a character cut), then "..." with the
// size of the whole, and every control byte, line breaks and tabs too, escaped.
inline std::string Quoted(std::string_view text, std::size_t maxCharacters = kQuotedCharacters) {
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const bool starts = (ch & 0xC0) != 0x80;
        if (starts && characters == maxCharacters) break;
        if (starts) ++characters;
        if (ControlCharacterBytes(text, i) != 0) {
            std::size_t bytes = 1;
            out += EscapedControlCharacter(text, i, &bytes);
            i += bytes;
        } else {
            out += static_cast<char>(ch);
            ++i;
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace kq
