#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morvik::files {

// Bytes read and written per system call by the encryption and restore steps.
inline constexpr std::size_t kDefaultStreamBuffer = 1 << 20;

enum class TransformDirection { kEncrypt, kDecrypt };

struct StreamResult {
    // A write (or the final flush) to the output failed; nothing more was read or written.
    bool write_failed = false;
    // The plain data: its length and CRC-32 (zlib's polynomial).
    std::uint64_t plain_length = 0;
    std::uint32_t plain_crc32 = 0;
};

// Called now and then with the number of input bytes done. It may throw to stop the stream:
// the stream then stops within one buffer, its threads are gone, and the exception reaches
// the caller, who removes the partial output.
using StreamProgress = std::function<void(std::uint64_t done)>;

// How much input passes between two progress reports by default (16 MiB).
inline constexpr std::uint64_t kDefaultProgressInterval = 16 << 20;

// Reads in_fd to its end and writes the data blocks of the code's schedule, each transformed
// in the given direction, to out_fd: full blocks of the scheduled lengths and one last block
// of what remains (possibly nothing). A read error throws FileError naming in_path; a write
// error is reported in the result. buffer_size bytes are read and written at a time (at most
// 128 KiB for an input too small to pipeline, through buffers the thread keeps); progress
// is called after about every progress_interval bytes, and once more with all of them at the
// end (not after a failed write). The code must be usable (IsUsableCode);
// std::invalid_argument otherwise.
//
// A regular input of at least eight buffers has the blocks for all of it reserved in a regular
// output (its size still grows only as it is written); when the process may use two
// processors, it is read through a mapping while a second thread writes. A fault in the
// mapping (the file shrank while it was read) becomes a FileError through
// InstallSigbusHandler's handler, which such a call installs if the program has not.
StreamResult TransformBlocks(int in_fd, const std::string& in_path, int out_fd,
                             std::string_view code, TransformDirection direction,
                             std::size_t buffer_size = kDefaultStreamBuffer,
                             const StreamProgress& progress = {},
                             std::uint64_t progress_interval = kDefaultProgressInterval);

// Installs the process's SIGBUS handler for the mapped reads of TransformBlocks: it turns a
// fault in a mapping into a FileError for the thread that read it and passes every other SIGBUS
// on to the handler that was there before. Each program calls it at start, before its threads;
// later calls do nothing.
void InstallSigbusHandler();

// Reads until size bytes came or the end of the file; the count read. Throws FileError
// naming path on a read error.
std::size_t ReadFull(int fd, const std::string& path, std::uint8_t* data, std::size_t size);

}  // namespace morvik::files
