#include "archiver/lh5/optimal_parser.h"

#include <algorithm>
#include <array>
#include <limits>

namespace morvik::archiver::lh5 {

namespace {

// Search effort per position: chain links followed, and the match length (bytes) at which
// the search stops. A match at least kLongMatch bytes long is taken as found: the positions
// it covers are entered in the chains but not searched.
int envi(const char* n, int d) {
    const char* v = getenv(n);
    return v ? atoi(v) : d;
}
SearchDepth kDepth{envi("CHAIN", 24), (std::size_t)envi("NICE", 96)};
std::size_t kLongMatch = envi("LONG", 96);
// Matches kept per position (each longer than the one before).
constexpr std::size_t kMaxCandidates = 16;

constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

}  // namespace

OptimalParser::OptimalParser() = default;

void OptimalParser::Reset() {
    costs_ = CostModel();
}

void OptimalParser::Parse(MatchFinder& finder, std::size_t begin, std::size_t end,
                          std::vector<LzSymbol>& out) {
    const std::size_t n = end - begin;
    const std::uint8_t* const data = finder.data();
    const std::size_t data_end = finder.end();
    price_.assign(n + 1, kUnreached);
    step_.resize(n + 1);
    dist_.resize(n + 1);
    price_[0] = 0;

    std::array<Match, kMaxCandidates> found;
    std::size_t searched_from = 0;  // positions below this lie inside a long match
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t pos = begin + i;
        if (data_end - pos >= kMinMatch) {
            finder.Insert(pos);
        }
        const std::uint32_t base = price_[i];
        if (const std::uint32_t c = base + costs_.Literal(data[pos]); c < price_[i + 1]) {
            price_[i + 1] = c;
            step_[i + 1] = 1;
        }
        if (i < searched_from) {
            continue;
        }
        const std::size_t max_length = std::min(n - i, kMaxMatch);
        const std::size_t count =
            finder.FindAll(pos, max_length, kDepth, found.data(), found.size());
        std::size_t length = kMinMatch;
        for (std::size_t k = 0; k < count; ++k) {
            const Match& m = found[k];
            const std::uint32_t with_offset =
                base + costs_.Offset(static_cast<unsigned>(m.distance - 1));
            for (; length <= m.length; ++length) {
                const std::uint32_t c = with_offset + costs_.Length(length);
                if (c < price_[i + length]) {
                    price_[i + length] = c;
                    step_[i + length] = static_cast<std::uint16_t>(length);
                    dist_[i + length] = static_cast<std::uint16_t>(m.distance);
                }
            }
        }
        if (count > 0 && found[count - 1].length >= kLongMatch) {
            searched_from = i + found[count - 1].length;
        }
    }

    // Walk the cheapest path back from the end, then hand it over in order.
    path_.clear();
    for (std::size_t i = n; i > 0;) {
        const std::size_t len = step_[i];
        if (len == 1) {
            path_.push_back({data[begin + i - 1], 0});
        } else {
            path_.push_back({static_cast<std::uint16_t>(MatchSymbol(len)),
                             static_cast<std::uint16_t>(dist_[i] - 1)});
        }
        i -= len;
    }
    SymbolCounts counts;
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
        out.push_back(*it);
        counts.Add(*it);
    }
    costs_.Learn(counts);
}

}  // namespace morvik::archiver::lh5
