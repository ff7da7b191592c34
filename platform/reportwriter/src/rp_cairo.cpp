/*
 * Loads cairo and fontconfig by name at run time and hands out one table of their functions. The
 * function-local static in Cairo runs Load once, so a failed attempt is kept as well and is not
 * repeated by later calls.
 */
#include "rp_cairo.h"

#include <string>

#include "base/lazylibrary.h"

namespace rp {
namespace {

kq::LoadedCalls<CairoCalls> Load() {
    kq::LoadedCalls<CairoCalls> l;
    void* cairo = kq::LoadLibraryOnce("libcairo.so.2", &l.why);
    // fontconfig comes with cairo: this only finds it.
    void* fontconfig = cairo != nullptr ? kq::LoadLibraryOnce("libfontconfig.so.1", &l.why) : nullptr;
    if (cairo == nullptr || fontconfig == nullptr) return l;
// The one function list fills both this table and the struct's members, so the two stay in step.
#define RP_CAIRO_LOAD(name) l.calls.name = reinterpret_cast<decltype(&::name)>(kq::LibrarySymbol(cairo, #name, &l.why));
    RP_CAIRO_FUNCTIONS(RP_CAIRO_LOAD)
#undef RP_CAIRO_LOAD
    l.calls.FcFini = reinterpret_cast<void (*)()>(kq::LibrarySymbol(fontconfig, "FcFini", &l.why));
    return l;
}

}  // namespace

const CairoCalls* Cairo(std::string* why) {
    static const kq::LoadedCalls<CairoCalls> loaded = Load();
    return loaded.Get(why);
}

}  // namespace rp
