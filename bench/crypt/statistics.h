#pragma once

#include <algorithm>
#include <vector>

namespace morvik::bench {

// The median of a non-empty sample (the mean of the middle two for an even count).
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace morvik::bench
