// A shared library loaded on its first use rather than with the program: a library that only some commands need
// (PDF drawing, the electronic return's checks and encryption) is then not found, mapped and relocated by every run.
#pragma once

#include <string>

namespace kq {

// The library of that name (its soname, e.g. "libcairo.so.2"), loaded once for the life of the process; nullptr
// with the loader's reason in *why (when given) when it cannot be loaded.
void* LoadLibraryOnce(const char* soname, std::string* why);

// The address of `name` in a library LoadLibraryOnce answered; nullptr, with the reason in *why (when given and
// still empty), when the library has no such symbol.
void* LibrarySymbol(void* library, const char* name, std::string* why);

// A set of calls looked up in loaded libraries (a struct of pointers) with why, if so, they are not all there.
template <class Calls>
struct LoadedCalls {
    Calls calls{};
    std::string why;  // empty when every call was found
    // The calls; nullptr, with the reason in *reason when given, when they are not all there.
    const Calls* Get(std::string* reason) const {
        if (why.empty()) return &calls;
        if (reason != nullptr) *reason = why;
        return nullptr;
    }
};

}  // namespace kq
