// OpenSSL's crypto library, loaded when a return is signed or credentials are kept rather than with the program:
// it is the largest library the program would otherwise load and relocate at every start, and most commands never
// call it. The calls carry OpenSSL's names in the namespace `ossl`; when the library cannot be loaded each answers
// as OpenSSL answers a failure (0, or no object), so every caller's own failure path is taken, and the cleanse
// still wipes.
#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <string>
#include <type_traits>

#define ER_CRYPTO_FUNCTIONS(X) \
    X(EVP_EncodeBlock)         \
    X(EVP_Digest)              \
    X(EVP_sha1)                \
    X(RAND_bytes)              \
    X(EVP_CIPHER_CTX_new)      \
    X(EVP_CIPHER_CTX_free)     \
    X(EVP_CIPHER_CTX_ctrl)     \
    X(EVP_EncryptInit_ex)      \
    X(EVP_EncryptUpdate)       \
    X(EVP_EncryptFinal_ex)     \
    X(EVP_DecryptInit_ex)      \
    X(EVP_DecryptUpdate)       \
    X(EVP_DecryptFinal_ex)     \
    X(EVP_aes_256_gcm)         \
    X(OPENSSL_cleanse)

namespace ossl {

struct Calls {
#define ER_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    ER_CRYPTO_FUNCTIONS(ER_CRYPTO_MEMBER)
#undef ER_CRYPTO_MEMBER
};

// The calls, loaded on first use; nullptr (with the loader's reason in *why when given) when the library or one of
// its calls is not there.
const Calls* Loaded(std::string* why = nullptr);

// Wipes `length` bytes whether or not the library is there.
void OPENSSL_cleanse(void* bytes, std::size_t length);

#define ER_CRYPTO_FORWARD(name)                                         \
    template <class... A>                                               \
    inline auto name(A... a) -> decltype(::name(a...)) {                \
        using Result = decltype(::name(a...));                          \
        const Calls* calls = Loaded();                                  \
        if (calls == nullptr) {                                         \
            if constexpr (std::is_void_v<Result>) return;               \
            else return Result{};                                       \
        }                                                               \
        return calls->name(a...);                                       \
    }
ER_CRYPTO_FORWARD(EVP_EncodeBlock)
ER_CRYPTO_FORWARD(EVP_Digest)
ER_CRYPTO_FORWARD(EVP_sha1)
ER_CRYPTO_FORWARD(RAND_bytes)
ER_CRYPTO_FORWARD(EVP_CIPHER_CTX_new)
ER_CRYPTO_FORWARD(EVP_CIPHER_CTX_free)
ER_CRYPTO_FORWARD(EVP_CIPHER_CTX_ctrl)
ER_CRYPTO_FORWARD(EVP_EncryptInit_ex)
ER_CRYPTO_FORWARD(EVP_EncryptUpdate)
ER_CRYPTO_FORWARD(EVP_EncryptFinal_ex)
ER_CRYPTO_FORWARD(EVP_DecryptInit_ex)
ER_CRYPTO_FORWARD(EVP_DecryptUpdate)
ER_CRYPTO_FORWARD(EVP_DecryptFinal_ex)
ER_CRYPTO_FORWARD(EVP_aes_256_gcm)
#undef ER_CRYPTO_FORWARD

}  // namespace ossl
