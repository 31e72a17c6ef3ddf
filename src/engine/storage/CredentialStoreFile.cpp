/*
 * Keeps secrets in one encrypted JSON object, with the key in a second file. Each operation loads
 * the key, decrypts the whole object and looks up one entry; Set and Remove then change the object
 * and encrypt it again under a fresh nonce. The key must be settled first, because LoadKey may
 * move a secrets file aside that its key can no longer open. Damaged files are renamed and treated
 * as empty, while files that cannot be read stop a change, so their contents are not overwritten.
 */
#include "engine/storage/CredentialStoreFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/json/Json.h"
#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StoredFile.h"

namespace Vell::Engine {
namespace {

// An array of exactly 8 characters with no terminator, so sizeof gives the length on disk.
constexpr char kMagic[8] = {'V', 'E', 'L', 'L', 'C', 'R', 'E', 'D'};
constexpr unsigned char kVersion = 1;
// 8 bytes of magic, 1 of version and 24 of nonce put the cipher text at offset 33.
constexpr std::size_t kHeaderSize = sizeof kMagic + 1 + crypto_secretbox_NONCEBYTES;

bool SodiumReady() {
    // The static runs sodium_init once and remembers the outcome. It returns 1 when the library
    // was already initialised, so any result from 0 up is success.
    static const bool ready = sodium_init() >= 0;
    if (!ready) Log::Error("Credential store: libsodium could not be initialised");
    return ready;
}

// Clears a buffer that held key bytes or secrets before it is released.
struct Wiped {
    std::string bytes;
    Wiped() = default;
    explicit Wiped(std::string text) : bytes(std::move(text)) {}
    // A copy would be a second buffer with secrets in it. Deleting the copy operations also leaves
    // the type without moves, so functions fill or read it by reference.
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    ~Wiped() {
        if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    }
};

// Looks at the link itself, not its target, so a dangling symbolic link counts as existing and is
// not taken for a free name.
bool Exists(const std::filesystem::path& path) {
    std::error_code code;
    return std::filesystem::exists(std::filesystem::symlink_status(path, code));
}

// Renames a damaged file by the storage rule (StoredFile.h); logs either way.
void KeepAside(const std::filesystem::path& path, const std::string& why) {
    auto kept = KeepDamagedFile(path);
    if (kept.keptAs) {
        Log::Error("Credential store: " + path.string() + " " + why + "; kept it as " + kept.keptAs->string());
        return;
    }
    Log::Error("Credential store: " + path.string() + " " + why + " and could not be kept aside (" + kept.error + ")");
}

bool MakeFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent part and goes into the current folder, which needs no
    // creating.
    if (folder.empty()) return true;
    std::error_code code;
    if (std::filesystem::is_directory(folder, code)) return true;
    std::filesystem::create_directories(folder, code);
    if (code) {
        Log::Error("Credential store: cannot create " + folder.string() + ": " + code.message());
        return false;
    }
    // Reached only for a folder that was missing; one that already existed keeps its own mode.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 code);
    return true;
}

// Others must not read the key or the secrets.
void RestrictToOwner(const std::filesystem::path& path) {
    struct stat info {};
    // The mask 077 picks the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves 0
    // and returns early.
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 077) == 0) return;
    Log::Warning("Credential store: " + path.string() + " was readable by others; made it owner-only");
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
}

// Missing means there is no usable key and none was asked for. Failed means an input or output
// error, after which a good key may still be on disk, so callers must not carry on as if the store
// were empty.
enum class KeyState { Ready, Missing, Failed };

// Reads the key; with create, makes a new one when there is none (or the one
// there is damaged). A secrets file that the new key cannot open is kept aside.
KeyState LoadKey(const std::filesystem::path& keyFile, const std::filesystem::path& encryptedFile, bool create,
                 Wiped& key) {
    if (Exists(keyFile)) {
        RestrictToOwner(keyFile);
        auto read = ReadWholeFile(keyFile);
        if (!read.text) {
            Log::Error("Credential store: cannot read the key file " + keyFile.string() + ": " + read.error);
            // A key that cannot be read just now may still be valid, so it is neither moved aside
            // nor replaced.
            return KeyState::Failed;
        }
        key.bytes = std::move(*read.text);
        if (key.bytes.size() == crypto_secretbox_KEYBYTES) return KeyState::Ready;
        // Clearing a string only resets its length, so the rejected bytes are overwritten first.
        sodium_memzero(key.bytes.data(), key.bytes.size());
        key.bytes.clear();
        KeepAside(keyFile, "is not a key of " + std::to_string(crypto_secretbox_KEYBYTES) + " bytes");
        if (Exists(encryptedFile)) KeepAside(encryptedFile, "cannot be read without its key");
    } else if (Exists(encryptedFile) && create) {
        // Only a caller that is about to make a new key moves the secrets file. A plain read
        // leaves it in place, so it opens again if its key file is put back.
        KeepAside(encryptedFile, "has no key file (" + keyFile.string() + ")");
    }
    if (!create) return KeyState::Missing;

    if (!MakeFolder(keyFile)) return KeyState::Failed;
    key.bytes.assign(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.bytes.data(), key.bytes.size());
    // O_EXCL refuses a name that is already taken, so an existing key is not overwritten, even one
    // that could not be moved aside above. Passing the mode here means the file is owner-only from
    // its creation.
    int fd = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        Log::Error("Credential store: cannot create the key file " + keyFile.string() + ": " + std::strerror(errno));
        return KeyState::Failed;
    }
    // The key is flushed to disk before any secret is encrypted with it; otherwise a crash could
    // leave a secrets file whose key was lost.
    bool ok = ::write(fd, key.bytes.data(), key.bytes.size()) == static_cast<ssize_t>(key.bytes.size()) &&
              ::fsync(fd) == 0;
    // The close stands first in the condition so that the descriptor is released even after a
    // failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        Log::Error("Credential store: cannot write the key file " + keyFile.string());
        ::unlink(keyFile.c_str());
        return KeyState::Failed;
    }
    return KeyState::Ready;
}

// The stored secrets as an object of base64 texts; an unreadable file is
// kept aside and reads as empty.
Json LoadSecrets(const std::filesystem::path& encryptedFile, const Wiped& key, bool& failed) {
    // Set to true only when the file exists but cannot be read. A damaged file leaves it false,
    // because that file goes through KeepAside and the caller may start from an empty object.
    failed = false;
    if (!Exists(encryptedFile)) return Json::object();
    auto read = ReadWholeFile(encryptedFile);
    if (!read.text) {
        Log::Error("Credential store: cannot read " + encryptedFile.string() + ": " + read.error);
        failed = true;
        return Json::object();
    }
    const std::string& data = *read.text;
    // The size test comes first because the later steps rely on it: with fewer than 33 + 16 = 49
    // bytes, the comparison could read past the end and the size subtractions below could wrap
    // around.
    if (data.size() < kHeaderSize + crypto_secretbox_MACBYTES || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0 ||
        static_cast<unsigned char>(data[sizeof kMagic]) != kVersion) {
        KeepAside(encryptedFile, "is not a credential file of this version");
        return Json::object();
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.data() + sizeof kMagic + 1);
    const auto* cipher = reinterpret_cast<const unsigned char*>(data.data() + kHeaderSize);
    const std::size_t cipherSize = data.size() - kHeaderSize;
    // The cipher text carries a 16-byte authentication tag. A file of 100 bytes has 67 of cipher
    // text and so 51 of plain text.
    Wiped plain(std::string(cipherSize - crypto_secretbox_MACBYTES, '\0'));
    // The tag is checked before anything is decrypted. A wrong key and a changed byte fail in the
    // same way, which is why the message names both.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.bytes.data()), cipher, cipherSize, nonce,
                                   reinterpret_cast<const unsigned char*>(key.bytes.data())) != 0) {
        KeepAside(encryptedFile, "could not be decrypted with its key (changed, or another key)");
        return Json::object();
    }
    Json secrets;
    try {
        secrets = ParseJsonText(plain.bytes);
    } catch (const JsonReadError& error) {
        KeepAside(encryptedFile, std::string("holds secrets that are ") + error.what());
        return Json::object();
    }
    if (!secrets.is_object()) {
        KeepAside(encryptedFile, std::string("holds no secrets object (/ is ") + JsonTypeName(secrets) + ")");
        return Json::object();
    }
    return secrets;
}

bool SaveSecrets(const std::filesystem::path& encryptedFile, const Wiped& key, const Json& secrets) {
    if (!MakeFolder(encryptedFile)) return false;
    // Writes compact JSON. The replace handler substitutes invalid UTF-8 instead of throwing; this
    // can only concern entry names, as Encode makes the values plain ASCII.
    Wiped plain(secrets.dump(-1, ' ', false, Json::error_handler_t::replace));
    std::string data(kHeaderSize + crypto_secretbox_MACBYTES + plain.bytes.size(), '\0');
    std::memcpy(data.data(), kMagic, sizeof kMagic);
    data[sizeof kMagic] = static_cast<char>(kVersion);
    auto* nonce = reinterpret_cast<unsigned char*>(data.data() + sizeof kMagic + 1);
    // A nonce must not be used twice with the same key, since that would expose relations between
    // the two plain texts. Every save therefore draws a new one.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // The tag and cipher text are written straight after the header. For 20 bytes of JSON the
    // buffer is 33 + 16 + 20 = 69 bytes.
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(data.data() + kHeaderSize),
                          reinterpret_cast<const unsigned char*>(plain.bytes.data()), plain.bytes.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.bytes.data()));
    auto result = AtomicFile::Write(encryptedFile, data);
    if (!result) {
        Log::Error("Credential store: " + result.error);
        return false;
    }
    RestrictToOwner(encryptedFile);
    return true;
}

// JSON strings must be valid UTF-8 while a secret may hold any bytes, hence base64. The computed
// length includes a terminating null: "abc" asks for 5 characters, and the resize cuts the result
// to the 4 of "YWJj".
std::string Encode(std::string_view secret) {
    std::string out(sodium_base64_encoded_len(secret.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Decoded data is shorter than its text, so a buffer of the text's size is enough: "YWJj" needs 3
// of its 4 bytes. With no end pointer passed, libsodium also rejects text that has characters left
// over after the base64.
std::optional<std::string> Decode(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.c_str(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

}  // namespace

EncryptedFileCredentialStore::EncryptedFileCredentialStore(std::filesystem::path encryptedFile,
                                                           std::filesystem::path keyFile)
    : _encryptedFile(std::move(encryptedFile)), _keyFile(std::move(keyFile)) {}

std::string EncryptedFileCredentialStore::Description() const { return "encrypted file " + _encryptedFile.string(); }

std::optional<std::string> EncryptedFileCredentialStore::Get(std::string_view key) const {
    if (!SodiumReady()) return std::nullopt;
    Wiped keyBytes;
    if (LoadKey(_keyFile, _encryptedFile, false, keyBytes) != KeyState::Ready) {
        // With neither file present nothing has been stored yet, which is normal and not logged.
        // Secrets without a usable key are an error.
        if (Exists(_encryptedFile)) {
            Log::Error("Credential store: " + _encryptedFile.string() + " cannot be read without its key file " +
                       _keyFile.string());
        }
        return std::nullopt;
    }
    bool failed = false;
    // The failed flag needs no check here: the object is then empty, the cause is already logged,
    // and the lookup ends in no secret.
    Json secrets = LoadSecrets(_encryptedFile, keyBytes, failed);
    auto found = secrets.find(std::string(key));
    if (found == secrets.end()) return std::nullopt;
    if (!found->is_string()) {
        Log::Error("Credential store: the entry \"" + std::string(key) + "\" of " + _encryptedFile.string() +
                   " is not a stored secret");
        return std::nullopt;
    }
    auto secret = Decode(found->get<std::string>());
    if (!secret) {
        Log::Error("Credential store: the entry \"" + std::string(key) + "\" of " + _encryptedFile.string() +
                   " is damaged");
    }
    return secret;
}

// Rewrites the whole object to change one entry, so the other secrets survive only because they
// are loaded first. This is the one operation that lets LoadKey create a key.
bool EncryptedFileCredentialStore::Set(std::string_view key, std::string_view secret) {
    if (!SodiumReady()) return false;
    Wiped keyBytes;
    if (LoadKey(_keyFile, _encryptedFile, true, keyBytes) != KeyState::Ready) return false;
    bool failed = false;
    Json secrets = LoadSecrets(_encryptedFile, keyBytes, failed);
    if (failed) return false;  // an unreadable file is never overwritten
    secrets[std::string(key)] = Encode(secret);
    return SaveSecrets(_encryptedFile, keyBytes, secrets);
}

bool EncryptedFileCredentialStore::Remove(std::string_view key) {
    if (!SodiumReady()) return false;
    // Without a secrets file there is nothing to remove, and the key file is not touched.
    if (!Exists(_encryptedFile)) return true;
    Wiped keyBytes;
    switch (LoadKey(_keyFile, _encryptedFile, false, keyBytes)) {
        case KeyState::Ready: break;
        case KeyState::Failed: return false;
        // LoadKey already moves the secrets file aside when the key has the wrong size, so its
        // existence is tested again before it is moved here.
        case KeyState::Missing:
            // Nothing in it can be read again; keep it aside rather than delete it.
            if (Exists(_encryptedFile)) KeepAside(_encryptedFile, "has no key file (" + _keyFile.string() + ")");
            return true;
    }
    bool failed = false;
    Json secrets = LoadSecrets(_encryptedFile, keyBytes, failed);
    if (failed) return false;
    // An absent entry already meets the request, so the file is not rewritten.
    if (!secrets.contains(std::string(key))) return true;
    secrets.erase(std::string(key));
    return SaveSecrets(_encryptedFile, keyBytes, secrets);
}

}  // namespace Vell::Engine
