#pragma once
// Password hashes (Argon2id, libsodium's interactive limits), session tokens
// and identifiers. Tokens are handed to the client once; only their hash is
// stored.
#include <string>
#include <string_view>

namespace Vell::Server::Security {

std::string HashPassword(std::string_view password);
bool VerifyPassword(std::string_view hash, std::string_view password);
// Runs a verification against a fixed hash, so that an unknown user name
// costs as much time as a wrong password.
void VerifyAgainstDummy(std::string_view password);

std::string NewToken();  // 256 random bits, hex
std::string NewId();     // 128 random bits, hex
std::string TokenHash(std::string_view token);

}  // namespace Vell::Server::Security
