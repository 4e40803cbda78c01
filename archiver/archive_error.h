#pragma once

#include <stdexcept>
#include <string>

#include "archiver/lha_archiver.h"

namespace morvik::archiver {

// Thrown inside the archiver and turned into an ArchiveResult at the public calls.
class ArchiveError : public std::runtime_error {
  public:
    ArchiveError(ArchiveStatus status, const std::string& reason)
        : std::runtime_error(reason), status_(status) {}

    ArchiveStatus status() const { return status_; }

  private:
    ArchiveStatus status_;
};

}  // namespace morvik::archiver
