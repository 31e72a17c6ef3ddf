/*
 * Fills a table of edit costs over the prefixes of both word lists, then walks back from its last
 * cell to recover which expected word met which heard word. The walk stores no directions: it
 * recomputes each step from the neighbouring cells, so its costs must stay the same as those of
 * the fill.
 */
#include "recognizer/WordAlignment.h"

#include <algorithm>

namespace Vell::Recognizer {

std::size_t WordAlignment::MatchCount() const {
    return static_cast<std::size_t>(std::count_if(matchedHeard.begin(), matchedHeard.end(), [](int h) { return h >= 0; }));
}

WordAlignment AlignWords(const std::vector<std::string>& expected, const std::vector<std::string>& heard) {
    const std::size_t n = expected.size();
    const std::size_t m = heard.size();
    // cost[i][j]: edit cost of expected[0,i) against heard[0,j); ties broken by
    // more matches (stored as a negative count so smaller is better).
    struct Cell { int cost; int negMatches; };
    // Expected "a b" heard as "b c" costs 2 as two substitutions, {2, 0}, or as omit, match,
    // insert, {2, -1}; the second wins.
    auto better = [](Cell a, Cell b) { return a.cost != b.cost ? a.cost < b.cost : a.negMatches < b.negMatches; };
    std::vector<Cell> table((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> Cell& { return table[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) at(i, 0) = {static_cast<int>(i), 0};
    for (std::size_t j = 0; j <= m; ++j) at(0, j) = {static_cast<int>(j), 0};
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const bool same = expected[i - 1] == heard[j - 1];
            Cell diagonal = at(i - 1, j - 1);
            diagonal.cost += same ? 0 : 1;
            diagonal.negMatches -= same ? 1 : 0;
            Cell omitted = at(i - 1, j);
            omitted.cost += 1;
            Cell inserted = at(i, j - 1);
            inserted.cost += 1;
            Cell best = diagonal;
            if (better(omitted, best)) best = omitted;
            if (better(inserted, best)) best = inserted;
            at(i, j) = best;
        }
    }
    WordAlignment result;
    // Omitted words keep these defaults, as do those left over when the walk runs out of heard
    // words.
    result.matchedHeard.assign(n, -1);
    result.substituted.assign(n, false);
    std::size_t i = n, j = m;
    // Walking back, an omission is taken before an equally good match, so
    // that of repeated words the earlier ones are matched first.
    while (i > 0 && j > 0) {
        const Cell here = at(i, j);
        const bool same = expected[i - 1] == heard[j - 1];
        const Cell d = at(i - 1, j - 1);
        const Cell o = at(i - 1, j);
        // For expected "a a" and heard "a", both steps give {1, -1}; omitting first leaves
        // matchedHeard as {0, -1}.
        if (here.cost == o.cost + 1 && here.negMatches == o.negMatches) {
            --i;
        } else if (here.cost == d.cost + (same ? 0 : 1) && here.negMatches == d.negMatches - (same ? 1 : 0)) {
            if (same) result.matchedHeard[i - 1] = static_cast<int>(j - 1);
            else result.substituted[i - 1] = true;
            --i;
            --j;
        } else {
            // With the other two steps ruled out, the cell can only have come from an insertion.
            --j;
        }
    }
    return result;
}

}  // namespace Vell::Recognizer
