#pragma once
// The protected store for the account password. The platform store (Secret
// Service or an encrypted file) implements this interface in engine/storage;
// InMemoryCredentialStore serves tests and runs without one.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Vell::DataContainers {

class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;
    virtual std::optional<std::string> Get(std::string_view key) const = 0;
    virtual void Set(std::string_view key, std::string_view secret) = 0;
    virtual void Remove(std::string_view key) = 0;
};

// The key under which the backend account password is kept.
inline constexpr std::string_view PasswordCredentialKey = "vell.backend.password";

class InMemoryCredentialStore : public ICredentialStore {
public:
    std::optional<std::string> Get(std::string_view key) const override {
        auto it = _secrets.find(std::string(key));
        if (it == _secrets.end()) return std::nullopt;
        return it->second;
    }
    void Set(std::string_view key, std::string_view secret) override { _secrets[std::string(key)] = secret; }
    void Remove(std::string_view key) override { _secrets.erase(std::string(key)); }

private:
    std::map<std::string, std::string> _secrets;
};

}  // namespace Vell::DataContainers
