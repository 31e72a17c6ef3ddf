/*
 * Answers requests for files in a content folder. The handler maps the request path to a real file
 * through ResolveContentPath, settles a matching ETag with 304, and otherwise reads the file and
 * hands its bytes to httplib, which cuts out requested ranges.
 */
#include "server/StaticContent.h"

#include <httplib.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "server/HttpServer.h"

namespace Vell::Server {

std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root, const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return std::nullopt;
    std::size_t start = 0;
    // "<=" lets a trailing slash be seen: for "a/" start becomes 2, equal to the size, and the
    // empty last segment is refused.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        start = end + 1;
    }
    for (unsigned char c : relative) {
        if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
    }
    std::error_code ec;
    const auto base = std::filesystem::canonical(root, ec);
    if (ec) return std::nullopt;
    // canonical follows links and fails when the file does not exist, so the comparison below sees
    // the real location.
    const auto file = std::filesystem::canonical(base / relative, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    // Compares whole path components: with base /srv/data, the file /srv/data2/x differs at
    // "data2" and is refused, though its text begins with the base.
    const auto [rootEnd, fileIt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (rootEnd != base.end()) return std::nullopt;
    return file;
}

std::string ContentType(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".json") return "application/json";
    if (extension == ".zip") return "application/zip";
    if (extension == ".m4a") return "audio/mp4";
    if (extension == ".png") return "image/png";
    return "application/octet-stream";
}

void HttpServer::ServeStaticContent(const std::filesystem::path& root) {
    _server->Get("/content/(.*)", [root](const httplib::Request& req, httplib::Response& res) {
        const auto file = ResolveContentPath(root, req.matches[1]);
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(*file, ec);
        const auto modified = std::filesystem::last_write_time(*file, ec).time_since_epoch().count();
        std::ostringstream tag;
        // Hexadecimal size and time: 4096 bytes and a time count of 255 give "1000-ff", quotes
        // included.
        tag << '"' << std::hex << size << '-' << modified << '"';
        res.set_header("ETag", tag.str());
        res.set_header("Accept-Ranges", "bytes");
        // Clients may keep a copy but must ask again before using it, which leads to the 304
        // below.
        res.set_header("Cache-Control", "no-cache");
        if (req.get_header_value("If-None-Match") == tag.str()) {
            res.status = 304;
            return;
        }
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Catches a file that could not be opened. An empty file sets the failure flag on bytes,
        // not on in, and is answered normally.
        if (!in) {
            res.status = 500;
            return;
        }
        // Left unset, the status becomes 200, or 206 for a range request.
        res.set_content(bytes.str(), ContentType(*file).c_str());
    });
}

}  // namespace Vell::Server
