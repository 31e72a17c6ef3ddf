/*
 * Tests a store for named secrets, mostly in its encrypted-file form, where one file holds the
 * sealed secrets and another the key. The damage tests first store a secret through the real
 * store, then alter one of the two files, then use the store again and check what it returns, logs
 * and keeps aside. Others cover file permissions, failed writes and the choice of store made by
 * Open. The last test talks to the desktop's Secret Service and is skipped where none is running.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "engine/log/Log.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/CredentialStoreFile.h"

using namespace Vell::Engine;

namespace {

using LogLines = Vell::Testing::LogCapture;
using Vell::Testing::OverwriteFile;
using Vell::Testing::ReadFile;

// Keeps just the nine permission bits, dropping the file type, so results compare directly with
// values such as 0600. If stat fails, the zeroed struct gives 0 besides the reported failure.
unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The two files sit in separate subfolders that don't exist at first, so the store has to create
// them, and a test can remove or lock one without touching the other.
class EncryptedFileStore : public Vell::Testing::TempFolderTest {
protected:
    std::filesystem::path Secrets() const { return Folder() / "data" / "credentials.enc"; }
    std::filesystem::path Key() const { return Folder() / "config" / "credentials.key"; }
    EncryptedFileCredentialStore MakeStore() const { return EncryptedFileCredentialStore(Secrets(), Key()); }
};

TEST_F(EncryptedFileStore, StoresReplacesAndRemovesSecretsAcrossInstances) {
    auto store = MakeStore();
    EXPECT_EQ(store.Get("vell.backend.password"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(Secrets()));  // a read makes no files
    EXPECT_FALSE(std::filesystem::exists(Key()));

    ASSERT_TRUE(store.Set("vell.backend.password", "hunter2"));
    ASSERT_TRUE(store.Set("other", "two"));
    EXPECT_EQ(store.Get("vell.backend.password"), "hunter2");
    ASSERT_TRUE(store.Set("vell.backend.password", "correct horse"));

    auto again = MakeStore();  // a new run reads what the last one stored
    EXPECT_EQ(again.Get("vell.backend.password"), "correct horse");
    EXPECT_EQ(again.Get("other"), "two");

    EXPECT_TRUE(again.Remove("vell.backend.password"));
    // The older object sees a removal made through the newer one, so its Get can't answer from
    // values it remembered earlier.
    EXPECT_EQ(store.Get("vell.backend.password"), std::nullopt);
    EXPECT_EQ(store.Get("other"), "two");
    // Removing a name that isn't stored counts as success, because the wanted state already holds.
    EXPECT_TRUE(store.Remove("never stored"));
}

TEST_F(EncryptedFileStore, SecretsAreEncryptedAndBothFilesAreOwnerOnly) {
    auto store = MakeStore();
    using namespace std::string_literals;
    // The s suffix builds the string with its full length. Built from a plain char pointer, it
    // would end at the zero byte after 5 bytes, and the size check below guards against that.
    const std::string secret = "p\xC3\xA4ss\x00word with \xFF bytes"s;  // a zero byte and invalid UTF-8
    ASSERT_EQ(secret.size(), 23u);
    ASSERT_TRUE(store.Set("k", secret));
    EXPECT_EQ(store.Get("k"), secret);
    // An empty secret must come back as an empty string, not as nullopt, which means that nothing
    // is stored.
    ASSERT_TRUE(store.Set("empty", ""));
    EXPECT_EQ(store.Get("empty"), "");

    const std::string onDisk = ReadAll(Secrets());
    // The leading marker is in clear, so the file can be recognised before any decryption.
    EXPECT_EQ(onDisk.substr(0, 8), "VELLCRED");
    EXPECT_EQ(onDisk.find("ss"), std::string::npos) << "the secret's bytes must not appear in clear";
    // The names are sealed along with the values, so the file doesn't show which secrets exist.
    EXPECT_EQ(onDisk.find("\"k\""), std::string::npos) << "nor the key names";
    EXPECT_EQ(ReadAll(Key()).size(), 32u);
    EXPECT_EQ(Mode(Key()), 0600u);
    EXPECT_EQ(Mode(Secrets()), 0600u);
    EXPECT_EQ(Mode(Key().parent_path()), 0700u);
}

TEST_F(EncryptedFileStore, ANewNonceEveryWrite) {
    auto store = MakeStore();
    ASSERT_TRUE(store.Set("k", "same"));
    const std::string first = ReadAll(Secrets());
    ASSERT_TRUE(store.Set("k", "same"));
    // The key and the contents are the same for both writes, so the difference comes from the
    // nonce. Using a nonce twice with one key would let the two ciphertexts be combined to reveal
    // how their plain texts differ.
    EXPECT_NE(ReadAll(Secrets()), first);
}

// One way to spoil the files and what the store must do about it. Each damage function gets both
// paths and uses those it needs, so all of them fit one pointer type.
struct DamageCase {
    const char* name;
    void (*damage)(const std::filesystem::path& secrets, const std::filesystem::path& key);
    const char* keptAside;  // the file renamed to "<name>.damaged-1"
    const char* logged;
};

// Changing a single bit is enough, because the box carries an authentication code over the whole
// ciphertext and opening it then fails.
void FlipLastByte(const std::filesystem::path& secrets, const std::filesystem::path&) {
    std::string bytes = ReadFile(secrets);
    bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
    OverwriteFile(secrets, bytes);
}
// The replacement has the right length of 32 bytes, so it passes the size check and fails later,
// at decryption.
void OtherKey(const std::filesystem::path&, const std::filesystem::path& key) {
    OverwriteFile(key, std::string(32, 'x'));
}
// Here the key file itself is at fault, so it is the file expected to be kept aside.
void ShortKey(const std::filesystem::path&, const std::filesystem::path& key) {
    OverwriteFile(key, "short");
}
// Leaves the 8-byte marker with no version, nonce or box after it, so recognising the marker alone
// isn't enough to accept a file.
void Truncated(const std::filesystem::path& secrets, const std::filesystem::path&) {
    OverwriteFile(secrets, "VELLCRED");
}
void NoKey(const std::filesystem::path&, const std::filesystem::path& key) { std::filesystem::remove(key); }

// Replaces the secrets with plain text sealed under the right key, as the
// store seals them ("VELLCRED", version 1, nonce, box).
void Seal(const std::filesystem::path& secrets, const std::filesystem::path& key, const std::string& plain) {
    // The key file must still be intact here, since crypto_secretbox_easy reads a full 32-byte key
    // whatever the length of keyBytes.
    const std::string keyBytes = ReadFile(key);
    std::string data = "VELLCRED";
    data += static_cast<char>(1);
    std::string nonce(crypto_secretbox_NONCEBYTES, '\0');
    randombytes_buf(nonce.data(), nonce.size());
    data += nonce;
    // The box is longer than the plain text by the authentication code of 16 bytes. A 12-byte text
    // gives a 28-byte box, and with 8 bytes of marker, 1 of version and 24 of nonce the file has
    // 61 bytes.
    std::string box(plain.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          reinterpret_cast<const unsigned char*>(nonce.data()),
                          reinterpret_cast<const unsigned char*>(keyBytes.data()));
    OverwriteFile(secrets, data + box);
}
void SecretsNotJson(const std::filesystem::path& secrets, const std::filesystem::path& key) {
    Seal(secrets, key, "{\"k\": \"YmVmb3Jl\",\n oops");
}
void SecretsNotAnObject(const std::filesystem::path& secrets, const std::filesystem::path& key) {
    // Valid JSON of the wrong shape, so it gets past the parser and must be caught by the check
    // for an object.
    Seal(secrets, key, "[\"YmVmb3Jl\"]");
}

TEST_F(EncryptedFileStore, DamagedFilesAreKeptAsideAndTheStoreStartsAgain) {
    const DamageCase cases[] = {
        {"changed byte", FlipLastByte, "secrets", "could not be decrypted"},
        {"another key", OtherKey, "secrets", "could not be decrypted"},
        {"short key", ShortKey, "key", "is not a key of 32 bytes"},
        {"truncated", Truncated, "secrets", "not a credential file"},
        {"no key", NoKey, "secrets", "has no key file"},
        {"secrets not JSON", SecretsNotJson, "secrets", "not valid JSON at line 2, column 2"},
        {"secrets not an object", SecretsNotAnObject, "secrets", "holds no secrets object (/ is array)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing both folders clears the last round's files and its ".damaged-1" copy, so each
        // case starts with a new key and the same free name.
        std::filesystem::remove_all(Folder() / "data");
        std::filesystem::remove_all(Folder() / "config");
        auto store = MakeStore();
        ASSERT_TRUE(store.Set("k", "before"));
        c.damage(Secrets(), Key());

        LogLines log;
        // The damaged secret reads as not stored, and the Set that follows must work at once, with
        // no repair step by the caller.
        EXPECT_EQ(store.Get("k"), std::nullopt);
        ASSERT_TRUE(store.Set("k", "after"));
        EXPECT_EQ(store.Get("k"), "after");
        EXPECT_TRUE(log.Has(c.logged));
        // Log lines may name the files and the error's position but must not quote either secret.
        EXPECT_FALSE(log.Has("before"));
        EXPECT_FALSE(log.Has("YmVmb3Jl"));  // nor the stored text around a syntax error
        EXPECT_FALSE(log.Has("after"));
        const auto kept = std::string(c.keptAside) == "key" ? Key() : Secrets();
        EXPECT_TRUE(std::filesystem::exists(kept.string() + ".damaged-1")) << kept;
    }
}

TEST_F(EncryptedFileStore, AKeyFileThatOthersCanReadIsMadeOwnerOnly) {
    auto store = MakeStore();
    ASSERT_TRUE(store.Set("k", "v"));
    ::chmod(Key().c_str(), 0644);
    LogLines log;
    // Loose permissions don't make the key unusable. The read succeeds, and the same call narrows
    // the mode and logs it.
    EXPECT_EQ(store.Get("k"), "v");
    EXPECT_EQ(Mode(Key()), 0600u);
    EXPECT_TRUE(log.Has("readable by others"));
}

TEST_F(EncryptedFileStore, RemoveWithoutTheKeyKeepsTheFileAside) {
    auto store = MakeStore();
    ASSERT_TRUE(store.Set("k", "v"));
    std::filesystem::remove(Key());
    // Without the key the store can't take out "k" alone. It renames the whole file, so the secret
    // is gone from the store and Remove reports success, while the sealed bytes remain in the
    // copy.
    EXPECT_TRUE(store.Remove("k"));
    EXPECT_FALSE(std::filesystem::exists(Secrets()));
    EXPECT_TRUE(std::filesystem::exists(Secrets().string() + ".damaged-1"));
}

TEST_F(EncryptedFileStore, WriteFailuresAreReportedAndLoseNothing) {
    auto store = MakeStore();
    ASSERT_TRUE(store.Set("k", "v"));
    // The permission change below has no effect on root, so the write would succeed and the test
    // would fail for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    ::chmod(Secrets().parent_path().c_str(), 0500);
    LogLines log;
    // Mode 0500 lets the folder be read and entered but not changed. The secrets file is still
    // writable itself, so this failure shows that Set needs to make or rename an entry in the
    // folder.
    EXPECT_FALSE(store.Set("k", "new"));
    EXPECT_TRUE(log.Has("Credential store:"));
    ::chmod(Secrets().parent_path().c_str(), 0700);
    // The old secret must survive the failed write. The folder's mode is restored first, which
    // also lets TearDown delete its contents.
    EXPECT_EQ(store.Get("k"), "v");
}

TEST_F(EncryptedFileStore, OpenChoosesTheFileWhenAskedAndRefusesOneFileForBoth) {
    CredentialStore::Options options;
    options.kind = CredentialStore::Kind::EncryptedFile;
    options.encryptedFile = Secrets();
    options.keyFile = Key();
    auto store = CredentialStore::Open(options);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->StoreKind(), CredentialStore::Kind::EncryptedFile);

    // With one path for both, the key and the secrets would overwrite each other. Open returns
    // null for this, and also for an empty key path, instead of choosing a path itself.
    options.keyFile = Secrets();
    LogLines log;
    EXPECT_EQ(CredentialStore::Open(options), nullptr);
    options.keyFile.clear();
    EXPECT_EQ(CredentialStore::Open(options), nullptr);
    EXPECT_TRUE(log.Has("separate files"));
}

TEST_F(EncryptedFileStore, WithoutASessionBusAutomaticIsTheEncryptedFile) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copies the values, because changing the environment may invalidate the pointers from getenv.
    // Afterwards bus and runtime serve just to tell whether each variable was set.
    const std::string savedBus = bus ? bus : "";
    const std::string savedRuntime = runtime ? runtime : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", Folder().c_str(), 1);  // no "bus" socket there

    EXPECT_FALSE(CredentialStore::SecretServiceRunning());
    // The kind is left at its default here, so Open makes the choice itself.
    CredentialStore::Options options;
    options.encryptedFile = Secrets();
    options.keyFile = Key();
    auto store = CredentialStore::Open(options);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->StoreKind(), CredentialStore::Kind::EncryptedFile);
    options.kind = CredentialStore::Kind::SecretService;
    // A store asked for by name isn't swapped for another kind. The caller gets null, not an
    // encrypted file it didn't request.
    EXPECT_EQ(CredentialStore::Open(options), nullptr);

    // The environment belongs to the whole process, so later tests need the old values back. The
    // bus address needs no else branch, as it is already unset.
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    if (runtime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(SecretServiceStore, RoundTripWhenAServiceRuns) {
    if (!CredentialStore::SecretServiceRunning()) GTEST_SKIP() << "no Secret Service on this session bus";
    CredentialStore::Options options;
    options.kind = CredentialStore::Kind::SecretService;
    // This uses the real service of the session, so the process id in the application name keeps
    // the test's entry apart from those of other runs. The Remove below takes the entry out again.
    options.application = "vell-test-" + std::to_string(::getpid());
    auto store = CredentialStore::Open(options);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Set("k", "v1"));
    EXPECT_EQ(store->Get("k"), "v1");
    EXPECT_TRUE(store->Remove("k"));
    EXPECT_EQ(store->Get("k"), std::nullopt);
}

}  // namespace
