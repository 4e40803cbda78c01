#pragma once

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

    void Relax(std::size_t from, std::size_t length, std::uint32_t cost, std::size_t distance) {
        const std::size_t to = from + length;
        if (cost < price_[to]) {
            price_[to] = cost;
            step_[to] = static_cast<std::uint16_t>(length);
            dist_[to] = static_cast<std::uint16_t>(distance);
        }
    }

    CostModel costs_;
    bool fresh_ = true;                           // no stretch parsed since the last reset
    std::vector<std::uint32_t> first_candidate_;  // per position: index into candidates_
    std::vector<Candidate> candidates_;
    std::vector<std::uint32_t> price_;  // cheapest cost found to reach each position
    std::vector<std::uint16_t> step_;   // length of the last step of that path (1 = literal)
    std::vector<std::uint16_t> dist_;   // its distance, for matches
    std::vector<LzSymbol> path_;
};

}  // namespace morvik::archiver::lh5
