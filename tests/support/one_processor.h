#pragma once

#include <sched.h>

namespace morvik::testing {

// Restricts the calling thread to the first processor it may run on, so that what it starts
// sees a single processor in its affinity mask; false when the mask cannot be read or set.
inline bool PinToOneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return false;
    }
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) {
        ++first;
    }
    if (first == CPU_SETSIZE) {
        return false;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace morvik::testing
