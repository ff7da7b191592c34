// Text helpers of the report writer: UTF-8, text conversions counted in characters, amounts by field spec, and
// the plain-text and XHTML renderers of the page model.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "rp_internal.h"

namespace rp {

// Every bad byte gives one U+FFFD and reading goes on, so the call cannot fail and the result's
// length counts characters. Padding, cutting and alignment across the report writer rest on that
// count.
std::u32string Decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many bytes follow: 0xE2 >> 4 is 14, so two more.
        // A stray continuation byte such as 0x80 matches no pattern and gets -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a single-byte character the added 1 keeps the test false at the end of the text. For
        // longer ones the last byte must lie inside it: a three-byte lead at 0 in a two-byte text
        // gives 0 + 2 >= 2 and is replaced.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each following byte adds six bits: E2 80 A6 starts as 0x2, becomes 0x80 and ends as
            // 0x2026.
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            // Just the lead byte is given up, so the byte that broke the sequence is read again as
            // a possible start of its own character.
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Undoes Decode for well-formed text. A byte that Decode replaced comes back as the three bytes of
// U+FFFD, not as the original byte.
std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Width and precision count characters here, where printf would count bytes and could split an
// accented letter. "%-6.3" with "abcd" gives "abc" and three blanks after it.
std::string FormatTextSpec(const std::string& spec, const char* text) {
    // spec is "%", flags, width, precision (without the letter).
    bool left = false;
    std::size_t i = 1;
    while (i < spec.size() && std::string("-+ #0").find(spec[i]) != std::string::npos) left |= spec[i++] == '-';
    int width = 0;
    while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') width = width * 10 + (spec[i++] - '0');
    // -1 means no precision was given. A lone "." gives 0, which cuts the text to nothing.
    int precision = -1;
    if (i < spec.size() && spec[i] == '.') {
        ++i;
        precision = 0;
        while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') precision = precision * 10 + (spec[i++] - '0');
    }
    std::u32string t = Decode(text);
    if (precision >= 0 && static_cast<int>(t.size()) > precision) t.resize(static_cast<std::size_t>(precision));
    const int pad = width - static_cast<int>(t.size());
    if (pad > 0) t = left ? t + std::u32string(pad, U' ') : std::u32string(pad, U' ') + t;
    return Encode(t);
}

}  // namespace rp

// The spec is a list of key:value words parted by blanks. Unknown keys and words without a colon
// are passed over, and a null spec leaves the defaults: two decimals, right-justified, rounded, no
// thousands separators.
std::string rp_formatamount(double amount, const char* spec) {
    int width = 0;
    int decimals = 2;
    bool right = true;
    std::string negative = "ns";
    std::string zero = "ze";
    bool round = true;
    bool groups = false;
    std::istringstream in(spec != nullptr ? spec : "");
    std::string pair;
    while (in >> pair) {
        const auto colon = pair.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = pair.substr(0, colon);
        const std::string value = pair.substr(colon + 1);
        if (key == "le") width = std::atoi(value.c_str());
        else if (key == "de") decimals = std::atoi(value.c_str());
        else if (key == "ju") right = value != "le";
        else if (key == "ne") negative = value;
        else if (key == "ze") zero = value;
        else if (key == "ro") round = value != "no";
        else if (key == "co") groups = value == "ye";
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 6) decimals = 6;
    const double scale = std::pow(10.0, decimals);
    // The sign is taken off first, so rounding works on the size of the amount: with no decimals
    // -2.5 becomes 3 and shows as -3.
    double value = std::fabs(amount) * scale;
    // A hair above the exact half so that 2.5 held as 2.4999999 still rounds up.
    value = round ? std::floor(value + 0.5 + 1e-7) : std::floor(value + 1e-7);
    // The sign depends on the rounded value too, so -0.004 at two decimals shows as 0.00 without a
    // minus.
    const bool isNegative = amount < 0 && value > 0;
    std::string text;
    if (value == 0) {
        // An unknown word for zero falls back to "ze", which sends the zero through the digit
        // formatting below.
        if (zero == "bl") text = "";
        else if (zero == "ni") text = "NIL";
        else if (zero == "da") text = "-";
        else zero = "ze";
    }
    if (value != 0 || zero == "ze") {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.0f", value);
        std::string whole = digits;
        std::string fraction;
        // The value is a whole number of the smallest unit, so it is filled with zeros until a
        // digit stands before the point: 5 at two decimals becomes "005" and then "0.05".
        if (decimals > 0) {
            while (static_cast<int>(whole.size()) <= decimals) whole.insert(0, "0");
            fraction = whole.substr(whole.size() - static_cast<std::size_t>(decimals));
            whole.erase(whole.size() - static_cast<std::size_t>(decimals));
        }
        // Commas go in from the right, so an insertion does not move the places still to come:
        // 1234567 gets one at 4, then one at 1.
        if (groups)
            for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
        text = whole + (decimals > 0 ? "." + fraction : "");
        // Brackets and minus are added before the padding below, so they count towards the width.
        if (isNegative) {
            if (negative == "br") text = "(" + text + ")";
            else if (negative != "no") text = "-" + text;
        }
    }
    const std::u32string t = rp::Decode(text);
    const int pad = width - static_cast<int>(t.size());
    if (pad > 0) text = right ? std::string(static_cast<std::size_t>(pad), ' ') + text
                              : text + std::string(static_cast<std::size_t>(pad), ' ');
    return text;
}

// Lays the cells into rows of characters, one row for each newline-separated part. Cells are
// written in order, so where two overlap the later one wins. The PDF renderer advances by the
// number of rows returned here.
std::vector<std::string> rp_renderline(const RpLine& line) {
    // Starting with one row makes a line without cells come out as one empty row, which keeps its
    // height on the page.
    std::vector<std::u32string> rows(1);
    for (const RpCell& cell : line.cells) {
        std::size_t r = 0;
        std::size_t from = 0;
        while (true) {
            const std::size_t nl = cell.text.find('\n', from);
            std::u32string part = rp::Decode(cell.text.substr(from, nl == std::string::npos ? nl : nl - from));
            // A right-justified text padded wider than its column (an amount of a field spec's length in a narrower
            // column) gives up its leading blanks down to the column's width, so that the padding never blanks
            // out the column before it.
            if (cell.justification == 2 && static_cast<int>(part.size()) > cell.width) {
                std::size_t blanks = 0;
                while (blanks < part.size() && part[blanks] == U' ' &&
                       static_cast<int>(part.size() - blanks) > cell.width)
                    ++blanks;
                part.erase(0, blanks);
            }
            if (rows.size() <= r) rows.resize(r + 1);
            const int len = static_cast<int>(part.size());
            int start = cell.position;
            // A text that fits is placed within its column: with position 10, width 8 and five
            // characters it starts at 13 when right-justified and at 11 when centred. A longer one
            // starts at the position and runs on past the column.
            if (len <= cell.width) {
                if (cell.justification == 2) start = cell.position + cell.width - len;
                else if (cell.justification == 4) start = cell.position + (cell.width - len) / 2;
            }
            std::u32string& row = rows[r];
            // The row must reach the end of the part first, since replace throws when its start
            // lies beyond the row.
            if (static_cast<int>(row.size()) < start + len) row.resize(static_cast<std::size_t>(start + len), U' ');
            row.replace(static_cast<std::size_t>(start), part.size(), part);
            if (nl == std::string::npos) break;
            from = nl + 1;
            ++r;
        }
    }
    std::vector<std::string> out;
    for (std::u32string& row : rows) {
        while (!row.empty() && row.back() == U' ') row.pop_back();
        out.push_back(rp::Encode(row));
    }
    return out;
}

std::string rp_rendertext(const RpReport& report) {
    std::string out;
    bool first = true;
    for (const RpPage& page : report.pages) {
        // The form feed stands between pages, so there is none before the first or after the last.
        if (!first) out += "\f\n";
        first = false;
        for (const auto* part : {&page.header, &page.body, &page.footer})
            for (const RpLine& line : *part)
                for (const std::string& row : rp_renderline(line)) out += row + "\n";
    }
    return out;
}

namespace {

// Going byte by byte suits UTF-8, because the bytes of a multi-byte character are all 0x80 or
// above and cannot match these four.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

// Rows go inside pre elements, where blanks and line ends are kept, so the columns laid out by
// rp_renderline stay in line.
std::string rp_renderhtml(const RpReport& report) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
        "<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
        Escape(report.title) + "</title>\n</head>\n<body>\n";
    for (const RpPage& page : report.pages) {
        out += "<pre class=\"page\" id=\"page" + std::to_string(page.number) + "\">";
        // Rows are escaped after they are laid out. Escaping the cells first would count "&amp;"
        // as five columns instead of one.
        for (const auto* part : {&page.header, &page.body, &page.footer})
            for (const RpLine& line : *part)
                for (const std::string& row : rp_renderline(line)) out += Escape(row) + "\n";
        out += "</pre>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}
