#include "base/lazylibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace kq {

void* LoadLibraryOnce(const char* soname, std::string* why) {
    static std::mutex mutex;
    static auto* loaded = new std::map<std::string, std::pair<void*, std::string>>;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded->find(soname);
    if (it == loaded->end()) {
        // RTLD_LOCAL: the library's names stay out of the program's own look-ups. Never closed.
        void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        std::string reason;
        if (library == nullptr) {
            const char* error = ::dlerror();
            reason = error != nullptr ? error : std::string(soname) + " could not be loaded";
        }
        it = loaded->emplace(soname, std::make_pair(library, reason)).first;
    }
    if (it->second.first == nullptr && why != nullptr) *why = it->second.second;
    return it->second.first;
}

void* LibrarySymbol(void* library, const char* name, std::string* why) {
    void* symbol = library != nullptr ? ::dlsym(library, name) : nullptr;
    if (symbol == nullptr && why != nullptr && why->empty())
        *why = std::string("the library has no ") + name;
    return symbol;
}

}  // namespace kq
