#include "reportwriter/taxi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "helpers/kqerror.h"
#include "reportwriter/rp.h"

namespace {

constexpr const char* kSource = "taxi.cpp";

struct Box {
    TAXI_BOXDATA data{};
    int lines = 1;  // how many texts the box takes, one a line
    bool written = false;
    std::string text;  // the texts written, one a line
    std::string caption;
};

struct Page {
    std::string title;
    std::vector<std::uint16_t> callbacks;  // callback numbers of the page's box groups, in file order
};

struct Layout {
    std::string name;
    std::map<long, Box> boxes;
    std::map<int, Page> pages;
};

std::map<int, Layout>& Layouts() {
    static std::map<int, Layout> layouts;
    return layouts;
}

int g_nextHandle = 1;
int g_current = 0;

// Bytes of the longest prefix of at most `chars` UTF-8 characters.
std::size_t CutToCharacters(const std::string& text, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < chars) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + len > text.size()) break;
        i += len;
        ++n;
    }
    return i;
}

}  // namespace

// The box hook and the quit flag of a print (a stopped print leaves the flag set until cleared).
namespace {
TAXI_FUNC g_taxi = nullptr;
int g_quit = 0;
}  // namespace

void taxi_setfunc(TAXI_FUNC func) { g_taxi = func; }
TAXI_FUNC taxi_getfunc() { return g_taxi; }
int rp_userquit() { return g_quit; }
void rp_setuserquit() { g_quit = 1; }
void rp_clearuserquit() { g_quit = 0; }

int taxi_loadlayout(const char* path, int /*reserved*/) {
    std::ifstream in(path != nullptr ? path : "");
    if (!in) {
        _exgen_error(0, (std::string("Page layout could not be read: ") + (path != nullptr ? path : "")).c_str(), 0,
                     kSource, __LINE__);
        return 0;
    }
    Layout layout;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#') continue;
        bool ok = false;
        if (verb == "layout") {
            ok = static_cast<bool>(words >> layout.name);
        } else if (verb == "page") {
            unsigned page = 0;
            ok = static_cast<bool>(words >> page) && page > 0 && page < 65536;
            if (ok) {
                std::string title;
                std::getline(words, title);
                const std::size_t first = title.find_first_not_of(' ');
                layout.pages[static_cast<int>(page)].title = first == std::string::npos ? "" : title.substr(first);
                continue;
            }
        } else if (verb == "callback") {
            unsigned number = 0, page = 0;
            ok = static_cast<bool>(words >> number >> page) && number < 65536 && page > 0 && page < 65536;
            if (ok) layout.pages[static_cast<int>(page)].callbacks.push_back(static_cast<std::uint16_t>(number));
        } else if (verb == "box") {
            long id = 0;
            unsigned page = 0, x = 0, y = 0, width = 0;
            ok = static_cast<bool>(words >> id >> page >> x >> y >> width) && id > 0 && width > 0 && width < 65536 &&
                 page < 65536 && x < 65536 && y < 65536 && layout.boxes.count(id) == 0;
            if (ok) {
                Box& b = layout.boxes[id];
                b.data.box_id = static_cast<std::uint32_t>(id);
                b.data.page = static_cast<std::uint16_t>(page);
                b.data.x = static_cast<std::uint16_t>(x);
                b.data.y = static_cast<std::uint16_t>(y);
                b.data.width = static_cast<std::uint16_t>(width);
                layout.pages[static_cast<int>(page)];
                // An optional line capacity and an optional caption in double quotes follow the width.
                std::string tail;
                std::getline(words, tail);
                std::size_t at = tail.find_first_not_of(' ');
                if (at != std::string::npos && std::isdigit(static_cast<unsigned char>(tail[at]))) {
                    const std::size_t end = tail.find(' ', at);
                    const std::string lines = tail.substr(at, end == std::string::npos ? end : end - at);
                    char* stop = nullptr;
                    const long n = std::strtol(lines.c_str(), &stop, 10);
                    ok = *stop == '\0' && n > 0 && n <= 100;
                    b.lines = static_cast<int>(n);
                    at = end == std::string::npos ? end : tail.find_first_not_of(' ', end);
                }
                if (ok && at != std::string::npos && tail[at] == '"') {
                    const std::size_t close = tail.find('"', at + 1);
                    ok = close != std::string::npos;
                    if (ok) {
                        b.caption = tail.substr(at + 1, close - at - 1);
                        at = tail.find_first_not_of(' ', close + 1);
                    }
                }
                // Anything further must be a comment.
                if (ok && at != std::string::npos && tail[at] != '#') ok = false;
                if (ok) {
                    words.clear();
                    words.str("");
                }
            }
        }
        std::string rest;
        if (ok && (words >> rest) && rest[0] != '#') ok = false;
        if (!ok) {
            _exgen_error(0, (std::string(path) + ":" + std::to_string(number) + ": not a layout line").c_str(), 0,
                         kSource, __LINE__);
            return 0;
        }
    }
    const int handle = g_nextHandle++;
    for (auto& [id, box] : layout.boxes) box.data.layout = static_cast<std::uint32_t>(handle);
    Layouts()[handle] = std::move(layout);
    return handle;
}

void taxi_freelayout(int layout) {
    Layouts().erase(layout);
    if (g_current == layout) g_current = 0;
}

int taxi_currentlayout() { return g_current; }

int taxi_pagecallbacks(int layout, int page, std::vector<std::uint16_t>* callbacks) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return -1;
    auto p = it->second.pages.find(page);
    if (p == it->second.pages.end()) return -1;
    if (callbacks != nullptr) *callbacks = p->second.callbacks;
    return 0;
}
void taxi_setcurrentlayout(int layout) { g_current = layout; }

int taxi_getbox(int layout, long box_id, int /*reserved*/, TAXI_BOXDATA* box) {
    auto it = Layouts().find(layout);
    const Box* found = nullptr;
    if (it != Layouts().end()) {
        auto b = it->second.boxes.find(box_id);
        if (b != it->second.boxes.end()) found = &b->second;
    }
    if (box != nullptr) *box = found != nullptr ? found->data : TAXI_BOXDATA{};
    if (found == nullptr) return -1;
    // A box fetched anew is filled anew.
    Box& fresh = it->second.boxes.find(box_id)->second;
    fresh.text.clear();
    fresh.written = false;
    return 0;
}

int taxi_addboxtext(const TAXI_BOXDATA* box, const char* text) {
    if (box == nullptr) return -1;
    auto it = Layouts().find(static_cast<int>(box->layout));
    if (it == Layouts().end()) return -1;
    auto b = it->second.boxes.find(static_cast<long>(box->box_id));
    if (b == it->second.boxes.end()) return -1;
    Box& target = b->second;
    int used = 0;
    if (target.written) used = 1 + static_cast<int>(std::count(target.text.begin(), target.text.end(), '\n'));
    if (used >= target.lines) return -1;
    const std::string value = text != nullptr ? text : "";
    if (target.written) target.text += '\n';
    target.text += value.substr(0, CutToCharacters(value, target.data.width));
    target.written = true;
    return 0;
}

int taxi_boxlines(int layout, long box_id) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return 0;
    auto b = it->second.boxes.find(box_id);
    return b != it->second.boxes.end() ? b->second.lines : 0;
}

int taxi_putboxtext(const TAXI_BOXDATA* box, const char* text) {
    if (box == nullptr) return -1;
    auto it = Layouts().find(static_cast<int>(box->layout));
    if (it == Layouts().end()) return -1;
    auto b = it->second.boxes.find(static_cast<long>(box->box_id));
    if (b == it->second.boxes.end()) return -1;
    const std::string value = text != nullptr ? text : "";
    b->second.text = value.substr(0, CutToCharacters(value, b->second.data.width));
    b->second.written = true;
    return 0;
}

std::string taxi_boxtext(int layout, long box_id) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return {};
    auto b = it->second.boxes.find(box_id);
    return b != it->second.boxes.end() ? b->second.text : std::string();
}

bool taxi_boxwritten(int layout, long box_id) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return false;
    auto b = it->second.boxes.find(box_id);
    return b != it->second.boxes.end() && b->second.written;
}

void taxi_clearboxes(int layout) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return;
    for (auto& [id, box] : it->second.boxes) {
        box.text.clear();
        box.written = false;
    }
}

int taxi_printpage(int layout, int page) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return -1;
    std::vector<RpLine> lines;
    int printed = 0;
    const auto declared = it->second.pages.find(page);
    if (declared != it->second.pages.end() && !declared->second.title.empty()) {
        RpCell title;
        title.width = static_cast<int>(declared->second.title.size());
        title.attribute = 2;
        title.text = declared->second.title;
        lines.resize(1);
        lines[0].cells.push_back(std::move(title));
    }
    const TAXI_FUNC hook = taxi_getfunc();
    for (const auto& [id, box] : it->second.boxes) {
        if (box.data.page != page) continue;
        if (lines.size() <= box.data.y) lines.resize(static_cast<std::size_t>(box.data.y) + 1);
        const std::string label = "[" + std::to_string(id) + "] ";
        RpCell cell;
        cell.column = static_cast<int>(id);
        cell.position = box.data.x;
        cell.width = static_cast<int>(label.size()) + box.data.width;
        cell.boxed = true;
        // Every line of the box's text under the first, after the label's width.
        std::string text = label;
        for (char c : box.text) text += c == '\n' ? "\n" + std::string(label.size(), ' ') : std::string(1, c);
        cell.text = text;
        cell.caption = box.caption;
        lines[box.data.y].cells.push_back(std::move(cell));
        ++printed;
        if (hook != nullptr && hook(static_cast<int>(id)) == 1) {
            rp_setuserquit();
            break;
        }
    }
    if (printed == 0 && declared == it->second.pages.end()) return -1;
    rp_printpage(lines);
    return printed;
}
