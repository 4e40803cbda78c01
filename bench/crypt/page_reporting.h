#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvik::bench {

// On a virtual machine whose memory balloon reports free memory to its host, a writer whose
// page cache lands on memory the host has taken back pays a trip to the host per page, and
// which contender pays is down to chance. Each run says how the guest's reporting was set and
// how much it reported meanwhile, so that a reader can tell a run that measured the host.

// "name=value" for each setting the kernel shows for its free page reporting, or nothing when
// the kernel has none.
std::string PageReportingSettings();

// KiB reported to the host since the machine started, where the kernel counts them.
std::optional<std::uint64_t> ReportedKib();

}  // namespace morvik::bench
