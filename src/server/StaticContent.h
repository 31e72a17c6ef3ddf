#pragma once
// Static files of a content folder (packages, dialogue audio, the listing)
// for vell-server serve --content DIR, under the address prefix /content/.
//
// GET and HEAD only. Answers carry an ETag (size and modification time) and
// honour If-None-Match (304) and byte ranges (206, 416). A path with an
// empty, "." or ".." segment, a backslash or a control character, a folder,
// a missing file, or a file that resolves outside DIR (through a link) is
// 404. Files are read whole per request (content files are small).
#include <filesystem>
#include <optional>
#include <string>

namespace Vell::Server {

inline constexpr const char* ContentPrefix = "/content/";

// The file under root for a request path below the prefix, or nullopt.
std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root, const std::string& relative);
std::string ContentType(const std::filesystem::path& file);

}  // namespace Vell::Server
