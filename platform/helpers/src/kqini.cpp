// KQ.INI: reading and writing the suite's INI file.
#include "helpers/kqini.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "base/datafolder.h"
#include "base/filemanagement.h"
#include "base/filereadcache.h"
#include "base/utf8.h"
#include "helpers/kqhelpers.h"

struct KQ_INI {
    std::string path;
    std::vector<std::string> lines;
};

namespace {

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void SplitLines(const std::string& text, std::vector<std::string>* lines) {
    std::istringstream in(text);
    std::string line;
    bool first = true;
    lines->clear();
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        lines->push_back(line);
    }
}

// The file's lines. False when it cannot be read; `missing` then says whether it is not there at all (as against
// there but refused: permission denied, an input/output error).
bool LoadLines(const std::string& path, std::vector<std::string>* lines, bool* missing = nullptr) {
    const kq::FileText file = kq::ReadFileText(path);
    if (missing != nullptr) *missing = !file.read && file.error == ENOENT;
    if (!file.read) return false;
    SplitLines(file.text, lines);
    return true;
}

std::atomic<std::uint64_t> g_ini_writes{0};

// An INI file's bytes for reading: read once and kept while the file stays as it was (kq::FileReadCache). Most often
// KQ.INI, which the folder check reads whole and many settings are then looked up in.
kq::FileText TextForReading(const std::string& path) {
    static auto* cache = new kq::FileReadCache<kq::FileText>;
    return cache->Get(path, g_ini_writes.load(std::memory_order_relaxed), &kq::ReadFileText);
}

// Its lines; nullopt when it cannot be read.
std::optional<std::vector<std::string>> LinesForReading(const std::string& path) {
    const kq::FileText file = TextForReading(path);
    if (!file.read) return std::nullopt;
    std::optional<std::vector<std::string>> lines(std::in_place);
    SplitLines(file.text, &*lines);
    return lines;
}

bool IsComment(const std::string& t) { return t.empty() || t[0] == ';' || t[0] == '#'; }

// Section name when the trimmed line is "[name]".
bool SectionLine(const std::string& t, std::string* name) {
    if (t.size() < 2 || t.front() != '[') return false;
    const auto close = t.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyLine(const std::string& t, std::string* key, std::string* value) {
    if (IsComment(t)) return false;
    const auto eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"') *value = value->substr(1, value->size() - 2);
    return true;
}

// Index of the key's line within the section, -1 when missing; *section_end is the index after the section's last
// line (or -1 when the section is missing).
int FindKey(const std::vector<std::string>& lines, const char* section, const char* key, int* section_end,
            std::string* value) {
    bool in_section = false;
    *section_end = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string t = Trim(lines[i]);
        std::string name, k, v;
        if (SectionLine(t, &name)) {
            if (in_section) return -1;
            in_section = SameName(name, section);
            if (in_section) *section_end = i + 1;
            continue;
        }
        if (!in_section) continue;
        if (!IsComment(t)) *section_end = i + 1;
        if (KeyLine(t, &k, &v) && SameName(k, key)) {
            if (value != nullptr) *value = v;
            return i;
        }
    }
    return -1;
}

bool Lookup(const std::vector<std::string>& lines, const char* section, const char* key, std::string* value) {
    int end;
    return FindKey(lines, section != nullptr ? section : "", key != nullptr ? key : "", &end, value) >= 0;
}

bool Save(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    // Counted whether or not the write lands: a value read before may no longer be the file's.
    g_ini_writes.fetch_add(1, std::memory_order_relaxed);
    return kq::ReplaceFileAtomically(path, text);
}

void ApplyWrite(std::vector<std::string>* lines, const char* section, const char* key, const char* value) {
    int end;
    const int at = FindKey(*lines, section, key, &end, nullptr);
    if (value == nullptr) {
        if (at >= 0) lines->erase(lines->begin() + at);
        return;
    }
    const std::string line = std::string(key) + "=" + value;
    if (at >= 0) {
        (*lines)[at] = line;
    } else if (end >= 0) {
        lines->insert(lines->begin() + end, line);
    } else {
        if (!lines->empty() && !Trim(lines->back()).empty()) lines->push_back("");
        lines->push_back("[" + std::string(section) + "]");
        lines->push_back(line);
    }
}

}  // namespace

int kqcomini_path(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return -1;
    const std::string path = kq::IniPath();
    if (path.size() + 1 > static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return -1;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

KQ_INI* kq_iniopen(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    auto* ini = new KQ_INI;
    ini->path = path;
    std::optional<std::vector<std::string>> lines = LinesForReading(ini->path);
    if (!lines) {
        delete ini;
        return nullptr;
    }
    ini->lines = std::move(*lines);
    return ini;
}

int kq_iniread(KQ_INI* ini, const char* section, const char* key, const char* default_value, char* buffer,
               int size) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string value;
    if (ini == nullptr || !Lookup(ini->lines, section, key, &value)) value = default_value != nullptr ? default_value : "";
    strncpy2(buffer, value.c_str(), size);
    return static_cast<int>(std::strlen(buffer));
}

int kq_inireadint(KQ_INI* ini, const char* section, const char* key, int default_value) {
    std::string value;
    if (ini == nullptr || !Lookup(ini->lines, section, key, &value) || value.empty()) return default_value;
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0') return default_value;
    return static_cast<int>(n);
}

int kq_iniwrite(KQ_INI* ini, const char* section, const char* key, const char* value) {
    if (ini == nullptr || section == nullptr || key == nullptr || *key == '\0') return -1;
    // Start from the file as it is now, so that changes made since the open are kept.
    std::vector<std::string> lines;
    bool missing = false;
    if (!LoadLines(ini->path, &lines, &missing)) {
        // A file gone since the open is written again from what the open read; one that is there but cannot be
        // read now is never written over.
        if (!missing) return -1;
        lines = ini->lines;
    }
    ApplyWrite(&lines, section, key, value);
    if (!Save(ini->path, lines)) return -1;
    ini->lines = std::move(lines);
    return 0;
}

void kq_iniclose(KQ_INI* ini) { delete ini; }

namespace kq {

std::string IniPath() { return GetDataFolder() + "/KQ.INI"; }

std::uint64_t IniWriteGeneration() { return g_ini_writes.load(std::memory_order_relaxed); }

std::string IniGetString(const std::string& section, const std::string& key, const std::string& default_value) {
    const std::optional<std::vector<std::string>> lines = LinesForReading(IniPath());
    std::string value;
    if (!lines || !Lookup(*lines, section.c_str(), key.c_str(), &value)) return default_value;
    return value;
}

bool IniSetString(const std::string& section, const std::string& key, const std::string& value) {
    if (key.empty()) return false;
    std::vector<std::string> lines;
    bool missing = false;
    // A missing file starts empty; one that is there but cannot be read is never written over.
    if (!LoadLines(IniPath(), &lines, &missing) && !missing) return false;
    ApplyWrite(&lines, section.c_str(), key.c_str(), value.c_str());
    return Save(IniPath(), lines);
}

}  // namespace kq

namespace kq {

bool CheckIniFile(const std::string& path, std::string* reason) {
    const FileText file = TextForReading(path);
    if (!file.read) {
        *reason = "cannot be read";
        return false;
    }
    std::istringstream in(file.text);
    std::string line;
    bool inSection = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        const auto fault = [&](const char* what) {
            *reason = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (line.find('\0') != std::string::npos) return fault("holds a NUL byte");
        if (!kq::utf8::IsValid(line)) return fault("is not UTF-8 text");
        const std::string t = Trim(line);
        std::string name, key, value;
        if (IsComment(t)) continue;
        if (t.front() == '[') {
            if (!SectionLine(t, &name) || Trim(t.substr(t.find(']') + 1)) != "" || name.empty())
                return fault("is not a whole \"[section]\" line");
            inSection = true;
            continue;
        }
        if (!KeyLine(t, &key, &value) || key.empty()) return fault("is neither a section, a setting nor a comment");
        if (!inSection) return fault("holds a setting before any section");
    }
    return true;
}

}  // namespace kq
