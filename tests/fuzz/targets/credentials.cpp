// The encrypted credential file. Odd first byte: the rest is the file as found
// on disk (the header and the authentication refuse it). Even: the rest is the
// secret JSON sealed with the right key, so the text inside the file is read
// too. Either way reading never fails hard and a write afterwards succeeds.
#include <sodium.h>

#include <string>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/storage/CredentialStoreFile.h"

namespace {

std::string Seal(std::string_view plain, const std::string& key) {
    std::string file = "VELLCRED";
    file.push_back('\1');
    unsigned char nonce[crypto_secretbox_NONCEBYTES] = {};
    file.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    std::string cipher(plain.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.data()));
    return file + cipher;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    if (size == 0 || sodium_init() < 0) return 0;
    const std::string key(crypto_secretbox_KEYBYTES, '\x2a');
    const std::string_view rest = Vell::Fuzz::AsText(data + 1, size - 1);
    const auto folder = Vell::Fuzz::ScratchFolder() / "credentials";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto keyFile = Vell::Fuzz::WriteScratchFile("credentials/key", key);
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto file = Vell::Fuzz::WriteScratchFile("credentials/store", data[0] % 2 ? std::string(rest) : Seal(rest, key));
    Vell::Engine::EncryptedFileCredentialStore store(file, keyFile);
    store.Get("vell.backend.password");
    if (!store.Set("vell.backend.password", "fuzz-secret")) __builtin_trap();
    if (store.Get("vell.backend.password") != std::optional<std::string>("fuzz-secret")) __builtin_trap();
    return 0;
}
