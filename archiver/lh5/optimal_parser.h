#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archiver/lh5/cost_model.h"
#include "archiver/lh5/lz_symbol.h"
#include "archiver/lh5/match_finder.h"

namespace morvik::archiver::lh5 {

// Chooses literals and matches for a stretch of data by the cheapest path through it: every
// position's matches are found, and a forward pass keeps, for each position, the cheapest way
// to reach it under the cost model. The model is relearnt from each stretch's result.
class OptimalParser {
  public:
    OptimalParser();

    // Codes buffer positions [begin, end) of finder, whose earlier positions are entered in
    // the hash chains, and appends the symbols to out. No match runs past end.
    void Parse(MatchFinder& finder, std::size_t begin, std::size_t end, std::vector<LzSymbol>& out);

    // Forgets what the cost model learnt.
    void Reset();

  private:
    // A match found at a position, as the cheapest-path pass needs it.
    struct Candidate {
        std::uint16_t length;
        std::uint16_t distance;
    };

    // Enters positions [begin, begin + n) in the finder's chains and keeps their matches.
    void FindCandidates(MatchFinder& finder, std::size_t begin, std::size_t n);
    // The cheapest path through the n bytes at data under the current costs, into path_.
    void FindCheapestPath(const std::uint8_t* data, std::size_t n);

    // The best way found to reach a position, packed so that one unsigned comparison picks
    // the cheaper of two: cost in the high 32 bits, then the distance and the length of the
    // last step (length 1 = literal).
    using Reach = std::uint64_t;
    static Reach MakeReach(std::uint32_t cost, std::size_t distance, std::size_t length) {
        return (Reach{cost} << 32) | (Reach{distance} << 16) | length;
    }
    void Relax(std::size_t to, Reach r) { best_[to] = r < best_[to] ? r : best_[to]; }

    CostModel costs_;
    bool fresh_ = true;                           // no stretch parsed since the last reset
    std::vector<std::uint32_t> first_candidate_;  // per position: index into candidates_
    std::vector<Candidate> candidates_;
    std::vector<bool> match_ends_;  // per position: the longest match from a searched one ends here
    std::vector<Reach> best_;       // per position
    std::array<Reach, kMaxMatch + 1> length_reach_{};  // per match length: its cost and length
    std::vector<LzSymbol> path_;
};

}  // namespace morvik::archiver::lh5
