#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace morvik::files {

// The lengths of the data blocks of an encrypted file: block k holds
// code[i] + code[i + 1] bytes, i = k mod L, each byte taken as a signed 8-bit value and
// code[L] being the terminating NUL (so the last position of a cycle is code[L - 1] bytes).
class BlockSchedule {
  public:
    explicit BlockSchedule(std::string_view code);

    // Whether every block length lies between 1 and 1024 bytes and the code is not empty.
    bool usable() const { return usable_; }
    std::size_t period() const { return lengths_.size(); }
    std::size_t Length(std::size_t block_index) const {
        return lengths_[block_index % lengths_.size()];
    }

  private:
    std::vector<std::size_t> lengths_;
    bool usable_ = false;
};

// Whether a code can key an encrypted file: not empty and printable ASCII only (0x20 to 0x7E),
// which keeps every block between 32 and 252 bytes. Codes made from passwords always are.
bool IsUsableCode(std::string_view code);

}  // namespace morvik::files
