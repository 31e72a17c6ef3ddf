#pragma once
// Routes the speech library's own messages into the app log: warnings and
// errors (a word missing from the dictionary, a model that fails to load)
// become log lines; its chatty progress information is dropped.
namespace Vell::Recognizer {

// Installs the routing once per process; later calls do nothing. Thread-safe.
void RouteSphinxLog();

// While one lives, the library's report that a search ended outside its
// grammar is not logged on this thread: the word sequence search reads
// paths to every end of its grammar, and most end elsewhere.
class QuietUnfinishedGrammar {
public:
    QuietUnfinishedGrammar();
    ~QuietUnfinishedGrammar();
    QuietUnfinishedGrammar(const QuietUnfinishedGrammar&) = delete;
    QuietUnfinishedGrammar& operator=(const QuietUnfinishedGrammar&) = delete;
};

}  // namespace Vell::Recognizer
