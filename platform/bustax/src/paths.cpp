#include "bustax/paths.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "base/datafolder.h"
#include "bustax/bustaxerror.h"
#include "recordstore/kqini.h"
#include "settings_cache.h"

namespace bustax {
namespace {

constexpr const char* kDefaultOwner = "KQ-Vazivudi";

struct IniState {
    std::string path;
    long long mtime_ns = -1;
    long long size = -1;
    std::map<std::string, std::string> values;  // key -> value, only keys asked for
};

std::mutex g_mutex;

IniState& State() {
    static auto* state = new IniState;
    return *state;
}

}  // namespace

const char* Intern(const std::string& text) {
    static auto* texts = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(g_mutex);
    return texts->insert(text).first->c_str();
}

std::string CachedSetting(const char* key, const char* default_value) {
    const std::string path = kq::IniPath();
    struct stat st {};
    long long mtime = -2, size = -2;
    if (::stat(path.c_str(), &st) == 0) {
        mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        size = static_cast<long long>(st.st_size);
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        IniState& s = State();
        if (s.path != path || s.mtime_ns != mtime || s.size != size) {
            s.path = path;
            s.mtime_ns = mtime;
            s.size = size;
            s.values.clear();
        }
        auto it = s.values.find(key);
        if (it != s.values.end()) return it->second.empty() ? default_value : it->second;
    }
    const std::string value = kq::IniGetString(kIniSection, key, "");
    std::lock_guard<std::mutex> lock(g_mutex);
    State().values[key] = value;
    return value.empty() ? default_value : value;
}

}  // namespace bustax

const char* GetDBPath(int /*reserved*/, const char* source_file, int line, int report) {
    const std::string folder = kq::GetDataFolder();
    if (report == 1) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            _BusTaxError(0, ("Data folder not found: " + folder).c_str(), 0,
                         source_file != nullptr ? source_file : "GetDBPath", line);
    }
    return bustax::Intern(folder);
}

int GetPostingPath(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return -1;
    std::string path = bustax::CachedSetting("POSTINGPATH", "");
    const std::string folder = kq::GetDataFolder();
    if (path.empty())
        path = folder;
    else if (path.front() != '/')
        path = folder + "/" + path;
    if (path.size() + 1 > static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return -1;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

bool IsSQLTimingActive() { return bustax::CachedSetting("SQLTIMING", "0") == "1"; }

BusTaxOwnerName::operator const char*() const {
    return bustax::Intern(bustax::CachedSetting("OWNER", bustax::kDefaultOwner));
}

const BusTaxOwnerName owner{};
