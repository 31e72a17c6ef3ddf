#pragma once
// Routes the speech library's own messages into the app log: warnings and
// errors (a word missing from the dictionary, a model that fails to load)
// become log lines; its chatty progress information is dropped.
namespace Vell::Recognizer {

// Installs the routing once per process; later calls do nothing. Thread-safe.
void RouteSphinxLog();

}  // namespace Vell::Recognizer
