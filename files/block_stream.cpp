#include "files/block_stream.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/block_schedule.h"
#include "files/file_error.h"
#include "keys/block_transform.h"

namespace morvik::files {

namespace {

// How much input passes between two progress reports.
constexpr std::uint64_t kProgressInterval = 16 << 20;

std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, data, piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

}  // namespace

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t ReadFull(int fd, const std::string& path, std::uint8_t* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw FileError(path, errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

StreamResult TransformBlocks(int in_fd, const std::string& in_path, int out_fd,
                             std::string_view code, TransformDirection direction,
                             std::size_t buffer_size, const StreamProgress& progress) {
    const BlockSchedule schedule(code);
    const keys::BlockKey key(code);
    buffer_size = std::max<std::size_t>(buffer_size, 1);

    // A block may straddle two reads: the input keeps up to one block of carry in front of
    // each read, and the output is written once a buffer's worth has collected.
    std::vector<std::uint8_t> input(buffer_size + keys::kMaxStreamBlock);
    std::vector<std::uint8_t> output(buffer_size + keys::kMaxStreamBlock);
    std::size_t carried = 0;
    std::size_t pending = 0;
    std::size_t block_index = 0;
    StreamResult result;
    std::uint64_t next_report = kProgressInterval;

    auto transform = [&](const std::uint8_t* in, std::size_t n) {
        std::uint8_t* out = output.data() + pending;
        if (direction == TransformDirection::kEncrypt) {
            key.Encrypt(in, out, n);
        } else {
            key.Decrypt(in, out, n);
            result.plain_crc32 = UpdateCrc(result.plain_crc32, out, n);
        }
        pending += n;
    };

    for (;;) {
        const std::size_t got = ReadFull(in_fd, in_path, input.data() + carried, buffer_size);
        if (direction == TransformDirection::kEncrypt) {
            result.plain_crc32 = UpdateCrc(result.plain_crc32, input.data() + carried, got);
        }
        result.plain_length += got;
        const bool at_end = got < buffer_size;
        const std::size_t available = carried + got;

        std::size_t pos = 0;
        for (;;) {
            const std::size_t length = schedule.Length(block_index);
            if (available - pos < length) {
                break;
            }
            transform(input.data() + pos, length);
            pos += length;
            ++block_index;
            if (pending >= buffer_size) {
                if (!WriteAll(out_fd, output.data(), pending)) {
                    result.write_failed = true;
                    return result;
                }
                pending = 0;
            }
        }
        if (at_end) {
            // The last, short block: what is left, transformed over its own length.
            transform(input.data() + pos, available - pos);
            if (!WriteAll(out_fd, output.data(), pending)) {
                result.write_failed = true;
            }
            return result;
        }
        carried = available - pos;
        std::memmove(input.data(), input.data() + pos, carried);
        if (progress && result.plain_length >= next_report) {
            progress(result.plain_length);
            next_report = result.plain_length + kProgressInterval;
        }
    }
}

}  // namespace morvik::files
