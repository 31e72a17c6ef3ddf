#pragma once
// The one rule for the app's own files that turn out to be damaged, and the
// one way to read such a file whole.
//
// A damaged file is renamed to "NAME.damaged-N" beside it, N the first free
// number from 1, so that the next save never destroys what the learner had;
// earlier kept copies are never touched. None of these functions log: the
// caller names its file in its own log line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace Vell::Engine {

struct WholeFileRead {
    std::optional<std::string> text;  // the bytes, when the read succeeded
    std::string error;                // otherwise the system's reason
};

// The whole file. A missing file is an error like any other here; callers
// check for it first when it is not one.
WholeFileRead ReadWholeFile(const std::filesystem::path& file);

struct KeptAside {
    std::optional<std::filesystem::path> keptAs;  // where the file now is
    std::string error;                            // why it could not be moved
};

// How many kept copies may pile up; past that the file stays where it is
// (the caller must then not overwrite it).
inline constexpr int MaxDamagedCopies = 1000;

// "NAME.damaged-N" for the first N in 1..MaxDamagedCopies that names nothing
// (not even a dangling link), or nothing when all are taken.
std::optional<std::filesystem::path> FreeDamagedName(const std::filesystem::path& file);

// Renames file to FreeDamagedName(file).
KeptAside KeepDamagedFile(const std::filesystem::path& file);

// Parses JSON text; throws JsonReadError "not valid JSON at line L, column C
// (byte B)" on a syntax error. The message never quotes the text, which may
// hold a secret.
Json ParseJsonText(std::string_view text);

}  // namespace Vell::Engine
