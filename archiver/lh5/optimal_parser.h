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
    CostModel costs_;
    std::vector<std::uint32_t> price_;  // cheapest cost found to reach each position
    std::vector<std::uint16_t> step_;   // length of the last step of that path (1 = literal)
    std::vector<std::uint16_t> dist_;   // its distance, for matches
    std::vector<LzSymbol> path_;
};

}  // namespace morvik::archiver::lh5
