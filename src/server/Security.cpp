/*
 * Wraps libsodium for password hashes, random tokens and ids. Functions that reach the library
 * call EnsureInit first, directly or through a helper, so callers need no set-up step.
 */
#include "server/Security.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace Vell::Server::Security {
namespace {

void EnsureInit() {
    // sodium_init gives 0 the first time and 1 when already initialised, so both count as ready.
    // The result is kept, and a failure throws on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a terminating NUL: 16 bytes need 33 characters, and pop_back
    // leaves 32.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

std::string RandomHex(std::size_t bytes) {
    EnsureInit();
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return Hex(buffer.data(), buffer.size());
}

}  // namespace

std::string HashPassword(std::string_view password) {
    EnsureInit();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    // The string carries its own salt and limits, so verification needs nothing else.
    return out;
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
    EnsureInit();
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

void VerifyAgainstDummy(std::string_view password) {
    static const std::string dummy = HashPassword(RandomHex(16));
    (void)VerifyPassword(dummy, password);
}

std::string NewToken() { return RandomHex(32); }
std::string NewId() { return RandomHex(16); }

std::string TokenHash(std::string_view token) {
    EnsureInit();
    unsigned char out[32];
    // Unkeyed and unsalted, so equal tokens give equal hashes and the hash can serve as a lookup
    // key.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    return Hex(out, sizeof out);
}

}  // namespace Vell::Server::Security
