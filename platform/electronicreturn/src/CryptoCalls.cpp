#include "CryptoCalls.h"

#include <string.h>

#include "base/lazylibrary.h"

namespace ossl {
namespace {

kq::LoadedCalls<Calls> Load() {
    kq::LoadedCalls<Calls> l;
    void* crypto = kq::LoadLibraryOnce("libcrypto.so.3", &l.why);
    if (crypto == nullptr) return l;
#define ER_CRYPTO_LOAD(name) \
    l.calls.name = reinterpret_cast<decltype(&::name)>(kq::LibrarySymbol(crypto, #name, &l.why));
    ER_CRYPTO_FUNCTIONS(ER_CRYPTO_LOAD)
#undef ER_CRYPTO_LOAD
    return l;
}

}  // namespace

const Calls* Loaded(std::string* why) {
    static const kq::LoadedCalls<Calls> library = Load();
    return library.Get(why);
}

void OPENSSL_cleanse(void* bytes, std::size_t length) {
    if (const Calls* calls = Loaded()) {
        calls->OPENSSL_cleanse(bytes, length);
        return;
    }
    ::explicit_bzero(bytes, length);
}

}  // namespace ossl
