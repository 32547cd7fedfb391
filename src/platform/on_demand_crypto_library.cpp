// qpdf's crypto provider calls these few functions of the system's crypto library; a program that
// reads and never writes PDF files with qpdf calls them only for encrypted documents. Linking the
// library would load it, its eight dependencies and its initialisation into every process at
// start-up, which costs more than reading a short document. These definitions load the same
// library, by the soname the build found, the first time any of them is called, and forward to its
// own functions. When it cannot be loaded, every call fails the way the library reports a failed
// initialisation, so qpdf raises its usual error.

#include <dlfcn.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#ifndef QM_CRYPTO_LIBRARY_SONAME
#error "QM_CRYPTO_LIBRARY_SONAME names the crypto library to load"
#endif

namespace {

struct CryptoLibrary {
    decltype(&gnutls_cipher_init) cipherInit = nullptr;
    decltype(&gnutls_cipher_encrypt2) cipherEncrypt = nullptr;
    decltype(&gnutls_cipher_decrypt2) cipherDecrypt = nullptr;
    decltype(&gnutls_cipher_deinit) cipherDeinit = nullptr;
    decltype(&gnutls_cipher_get_key_size) cipherKeySize = nullptr;
    decltype(&gnutls_hash_init) hashInit = nullptr;
    decltype(&gnutls_hash) hash = nullptr;
    decltype(&gnutls_hash_deinit) hashDeinit = nullptr;
    decltype(&gnutls_rnd) random = nullptr;
    decltype(&gnutls_strerror) errorText = nullptr;

    bool loaded() const { return errorText != nullptr; }
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

CryptoLibrary load() {
    // Kept for the life of the process, as a linked library would be.
    void* const handle = dlopen(QM_CRYPTO_LIBRARY_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return {};
    }
    CryptoLibrary library;
    const bool complete = resolve(handle, "gnutls_cipher_init", library.cipherInit) &&
                          resolve(handle, "gnutls_cipher_encrypt2", library.cipherEncrypt) &&
                          resolve(handle, "gnutls_cipher_decrypt2", library.cipherDecrypt) &&
                          resolve(handle, "gnutls_cipher_deinit", library.cipherDeinit) &&
                          resolve(handle, "gnutls_cipher_get_key_size", library.cipherKeySize) &&
                          resolve(handle, "gnutls_hash_init", library.hashInit) &&
                          resolve(handle, "gnutls_hash", library.hash) &&
                          resolve(handle, "gnutls_hash_deinit", library.hashDeinit) &&
                          resolve(handle, "gnutls_rnd", library.random) &&
                          resolve(handle, "gnutls_strerror", library.errorText);
    return complete ? library : CryptoLibrary{};
}

const CryptoLibrary& library() {
    static const CryptoLibrary instance = load();
    return instance;
}

}  // namespace

extern "C" {

int gnutls_cipher_init(gnutls_cipher_hd_t* handle, gnutls_cipher_algorithm_t cipher,
                       const gnutls_datum_t* key, const gnutls_datum_t* iv) {
    const CryptoLibrary& l = library();
    return l.loaded() ? l.cipherInit(handle, cipher, key, iv) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

// A handle only exists once the library is loaded.
int gnutls_cipher_encrypt2(gnutls_cipher_hd_t handle, const void* ptext, size_t ptext_len,
                           void* ctext, size_t ctext_len) {
    return library().cipherEncrypt(handle, ptext, ptext_len, ctext, ctext_len);
}

int gnutls_cipher_decrypt2(gnutls_cipher_hd_t handle, const void* ctext, size_t ctext_len,
                           void* ptext, size_t ptext_len) {
    return library().cipherDecrypt(handle, ctext, ctext_len, ptext, ptext_len);
}

void gnutls_cipher_deinit(gnutls_cipher_hd_t handle) {
    library().cipherDeinit(handle);
}

size_t gnutls_cipher_get_key_size(gnutls_cipher_algorithm_t algorithm) {
    const CryptoLibrary& l = library();
    return l.loaded() ? l.cipherKeySize(algorithm) : 0;
}

int gnutls_hash_init(gnutls_hash_hd_t* dig, gnutls_digest_algorithm_t algorithm) {
    const CryptoLibrary& l = library();
    return l.loaded() ? l.hashInit(dig, algorithm) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_hash(gnutls_hash_hd_t handle, const void* text, size_t textlen) {
    return library().hash(handle, text, textlen);
}

void gnutls_hash_deinit(gnutls_hash_hd_t handle, void* digest) {
    library().hashDeinit(handle, digest);
}

int gnutls_rnd(gnutls_rnd_level_t level, void* data, size_t len) {
    const CryptoLibrary& l = library();
    return l.loaded() ? l.random(level, data, len) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

const char* gnutls_strerror(int error) {
    const CryptoLibrary& l = library();
    return l.loaded() ? l.errorText(error)
                      : "the crypto library " QM_CRYPTO_LIBRARY_SONAME " could not be loaded";
}

}  // extern "C"
