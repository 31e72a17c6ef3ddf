#include "recognizer/SphinxLog.h"

#include <sphinxbase/err.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/log/Log.h"

namespace Vell::Recognizer {
namespace {

// The library writes a message in pieces; collect them up to the newline.
// Each decoder lives on one thread, so the pieces of a line share a thread.
thread_local std::string pendingLine;
thread_local err_lvl_t pendingLevel = ERR_INFO;
thread_local int quietUnfinished = 0;

void Flush() {
    while (!pendingLine.empty() && (pendingLine.back() == '\n' || pendingLine.back() == '\r')) pendingLine.pop_back();
    if (!pendingLine.empty()) {
        const std::string line = "PocketSphinx: " + pendingLine;
        // A learner who stops mid-sentence leaves the grammar unfinished;
        // that is an ordinary outcome, not an error.
        if (pendingLine.find("Final result does not match the grammar") != std::string::npos) {
            if (quietUnfinished == 0) Engine::Log::Info(line);
        } else if (pendingLevel == ERR_WARN) {
            Engine::Log::Warning(line);
        } else {
            Engine::Log::Error(line);
        }
    }
    pendingLine.clear();
}

void Callback(void*, err_lvl_t level, const char* format, ...) {
    // Information, its continuations and debug output are progress chatter.
    if (level == ERR_DEBUG || level == ERR_INFO || level == ERR_INFOCONT) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (pendingLine.empty()) pendingLevel = level;
    pendingLine += buffer;
    if (!pendingLine.empty() && pendingLine.back() == '\n') Flush();
    else if (pendingLine.size() > 4096) Flush();
}

}  // namespace

QuietUnfinishedGrammar::QuietUnfinishedGrammar() { ++quietUnfinished; }
QuietUnfinishedGrammar::~QuietUnfinishedGrammar() { --quietUnfinished; }

void RouteSphinxLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The configuration dump is written straight to the log stream.
        err_set_logfp(nullptr);
        err_set_callback(&Callback, nullptr);
    });
}

}  // namespace Vell::Recognizer
