/*
 * Reads the app's stored files whole, parses their JSON and moves damaged ones aside. Failures to
 * read or rename come back as an error text in the result, while ParseJsonText throws
 * JsonReadError. KeepDamagedFile gets its target from FreeDamagedName, because a rename on POSIX
 * silently replaces an existing file.
 */
#include "engine/storage/StoredFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/json/JsonReader.h"

namespace Vell::Engine {

WholeFileRead ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {std::nullopt, std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {std::nullopt, "read failed"};
    return {text.str(), {}};
}

std::optional<std::filesystem::path> FreeDamagedName(const std::filesystem::path& file) {
    std::error_code code;
    for (int n = 1; n <= MaxDamagedCopies; ++n) {
        std::filesystem::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        // Only a definite not_found counts as free; a name whose status can't be read is skipped.
        // With copies 1 and 3 present, the result ends in .damaged-2.
        const auto status = std::filesystem::symlink_status(candidate, code);
        if (status.type() == std::filesystem::file_type::not_found) return candidate;
    }
    return std::nullopt;
}

KeptAside KeepDamagedFile(const std::filesystem::path& file) {
    auto name = FreeDamagedName(file);
    if (!name) return {std::nullopt, "no free name to keep it under"};
    std::error_code code;
    std::filesystem::rename(file, *name, code);
    if (code) return {std::nullopt, code.message()};
    return {*name, {}};
}

Json ParseJsonText(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        // error.byte counts from 1 and points just past the offending character.
        const std::size_t end = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonReadError("not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                            " (byte " + std::to_string(error.byte) + ")");
    } catch (const Json::exception&) {
        // Reached for errors other than syntax, such as 1e999, which no double can hold.
        throw JsonReadError("not valid JSON: a number too large to read");
    }
}

}  // namespace Vell::Engine
