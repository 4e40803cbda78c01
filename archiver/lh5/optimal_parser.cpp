#include "archiver/lh5/optimal_parser.h"

#include <algorithm>
#include <array>
#include <limits>

namespace morvik::archiver::lh5 {

namespace {

// Search effort per position: chain links followed, and the match length (bytes) at which
// the search stops. Measured on text: 24 links find matches worth about 1 % over 12 links,
// at half the speed.
constexpr SearchDepth kDepth{24, 96};

// A match at least kLongMatch bytes long is taken as found: the positions it covers are
// entered in the chains, but only its first kLeadPositions and last kTailPositions are
// searched, where a better match that starts a little later, or the next match, is most
// likely to begin, and so is every position where the longest match of a searched one ends.
// Against searching all positions but those inside matches of 32 bytes and more, this takes
// a third fewer instructions on text and a quarter fewer on binaries, for 0.05 % more
// output; a lead of one position cost 0.3 % on text, no tail 0.2 %.
constexpr std::size_t kLongMatch = 8;
constexpr std::size_t kLeadPositions = 2;  // after the match's own start
constexpr std::size_t kTailPositions = 1;
static_assert(kLongMatch > 1 + kLeadPositions + kTailPositions);
// Matches kept per position (each longer than the one before).
constexpr std::size_t kMaxCandidates = 16;

// Pricing passes per stretch once the model has been learnt. A second one gains 0.25 % on
// binaries and next to nothing on text, for a tenth more time.
constexpr int kPasses = 1;

constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();

}  // namespace

OptimalParser::OptimalParser() = default;

void OptimalParser::Reset() {
    costs_ = CostModel();
    fresh_ = true;
}

void OptimalParser::Parse(MatchFinder& finder, std::size_t begin, std::size_t end,
                          std::vector<LzSymbol>& out) {
    const std::size_t n = end - begin;
    FindCandidates(finder, begin, n);
    // The first stretch after a reset has only the model's guesses to go by: price it once
    // more with what the first try taught.
    const int passes = fresh_ ? 2 : kPasses;
    fresh_ = false;
    for (int pass = 0; pass < passes; ++pass) {
        FindCheapestPath(finder.data() + begin, n);
        SymbolCounts counts;
        for (const LzSymbol s : path_) {
            counts.Add(s);
        }
        costs_.Learn(counts);
    }
    out.insert(out.end(), path_.rbegin(), path_.rend());
}

void OptimalParser::FindCandidates(MatchFinder& finder, std::size_t begin, std::size_t n) {
    const std::size_t data_end = finder.end();
    first_candidate_.resize(n + 1);
    candidates_.clear();
    std::array<Match, kMaxCandidates> found;
    // Positions [skip_begin, skip_end) lie inside a long match and are not searched, except
    // where the longest match from a searched position ends: a path through that match
    // goes on from there.
    std::size_t skip_begin = 0;
    std::size_t skip_end = 0;
    match_ends_.assign(n + 1, false);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t pos = begin + i;
        first_candidate_[i] = static_cast<std::uint32_t>(candidates_.size());
        const bool searching =
            (i < skip_begin || i >= skip_end || match_ends_[i]) && data_end - pos >= kMinMatch;
        if (!searching) {
            if (data_end - pos >= kMinMatch) {
                finder.Insert(pos);
            }
            continue;
        }
        finder.InsertForSearch(pos);
        const std::size_t max_length = std::min(n - i, kMaxMatch);
        const std::size_t count =
            finder.FindAll(pos, max_length, kDepth, found.data(), found.size());
        for (std::size_t k = 0; k < count; ++k) {
            candidates_.push_back({static_cast<std::uint16_t>(found[k].length),
                                   static_cast<std::uint16_t>(found[k].distance)});
        }
        if (count == 0) {
            continue;
        }
        const std::size_t longest = found[count - 1].length;
        match_ends_[i + longest] = true;
        if (longest >= kLongMatch && i >= skip_end) {
            skip_begin = i + 1 + kLeadPositions;
            skip_end = i + longest - kTailPositions;
        }
    }
    first_candidate_[n] = static_cast<std::uint32_t>(candidates_.size());
}

void OptimalParser::FindCheapestPath(const std::uint8_t* data, std::size_t n) {
    best_.assign(n + 1, kUnreached);
    best_[0] = 0;
    // A step's Reach is the sum of a part that depends on the length alone and one that
    // depends on where it starts and its distance; the inner loop only adds and compares.
    for (std::size_t length = kMinMatch; length <= kMaxMatch; ++length) {
        length_reach_[length] = MakeReach(costs_.Length(length), 0, length);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto base = static_cast<std::uint32_t>(best_[i] >> 32);
        Relax(i + 1, MakeReach(base + costs_.Literal(data[i]), 0, 1));
        std::size_t length = kMinMatch;
        for (std::uint32_t k = first_candidate_[i]; k < first_candidate_[i + 1]; ++k) {
            const Candidate m = candidates_[k];
            const Reach start = MakeReach(base + costs_.Offset(m.distance - 1u), m.distance, 0);
            Reach* const to = &best_[i];
            for (; length <= m.length; ++length) {
                const Reach r = start + length_reach_[length];
                to[length] = r < to[length] ? r : to[length];
            }
        }
    }

    // Walk the cheapest path back from the end; path_ holds it last symbol first.
    path_.clear();
    for (std::size_t i = n; i > 0;) {
        const std::size_t len = best_[i] & 0xFFFF;
        const std::size_t distance = (best_[i] >> 16) & 0xFFFF;
        if (len == 1) {
            path_.push_back({data[i - 1], 0});
        } else {
            path_.push_back({static_cast<std::uint16_t>(MatchSymbol(len)),
                             static_cast<std::uint16_t>(distance - 1)});
        }
        i -= len;
    }
}

}  // namespace morvik::archiver::lh5
