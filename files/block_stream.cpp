#include "files/block_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/crc32.h"
#include "base/posix_io.h"
#include "files/block_schedule.h"
#include "files/file_error.h"
#include "keys/block_transform.h"

namespace morvik::files {

namespace {

// How much input passes between two progress reports.
constexpr std::uint64_t kProgressInterval = 16 << 20;
// Inputs of at least this many buffers are read, transformed and written on three threads
// at once; smaller ones are not worth the threads.
constexpr std::uint64_t kPipelineMinBuffers = 8;
// Buffers in flight between the threads, per direction.
constexpr std::size_t kBuffersInFlight = 3;
// A chunk's output holds its blocks plus at most one block carried in from the chunk before
// and the last short block.
constexpr std::size_t kOutputSlack = 2 * keys::kMaxStreamBlock;

// Large write() calls from page-aligned memory were measured several times slower on this
// platform than the same calls from memory a little past a page boundary, so every buffer
// starts 64 bytes into a page, on purpose rather than by the allocator's habit.
class IoBuffer {
  public:
    explicit IoBuffer(std::size_t size) : raw_(new std::uint8_t[size + kPage + kOffset]) {
        const auto address = reinterpret_cast<std::uintptr_t>(raw_.get());
        data_ = raw_.get() + ((kPage - address % kPage) % kPage) + kOffset;
    }
    std::uint8_t* data() const { return data_; }

  private:
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kOffset = 64;
    std::unique_ptr<std::uint8_t[]> raw_;
    std::uint8_t* data_ = nullptr;
};

// Cuts a stream of chunks into the code's blocks and transforms each; a block that
// straddles two chunks is put together in a small carry buffer.
class BlockCutter {
  public:
    BlockCutter(std::string_view code, TransformDirection direction)
        : schedule_(code), key_(code), direction_(direction) {}

    // Transforms what of in completes blocks into out; gives the number of bytes written.
    std::size_t Process(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
        std::size_t pos = 0;
        std::size_t produced = 0;
        while (pos < size) {
            const std::size_t length = schedule_.Length(block_index_);
            if (carried_ == 0 && size - pos >= length) {
                Transform(in + pos, out + produced, length);
                pos += length;
                produced += length;
                ++block_index_;
                continue;
            }
            const std::size_t take = std::min(length - carried_, size - pos);
            std::memcpy(carry_.data() + carried_, in + pos, take);
            carried_ += take;
            pos += take;
            if (carried_ == length) {
                Transform(carry_.data(), out + produced, length);
                produced += length;
                carried_ = 0;
                ++block_index_;
            }
        }
        return produced;
    }

    // The last, short block: what is left, transformed over its own length.
    std::size_t Finish(std::uint8_t* out) {
        Transform(carry_.data(), out, carried_);
        const std::size_t produced = carried_;
        carried_ = 0;
        return produced;
    }

  private:
    void Transform(const std::uint8_t* in, std::uint8_t* out, std::size_t length) const {
        if (direction_ == TransformDirection::kEncrypt) {
            key_.Encrypt(in, out, length);
        } else {
            key_.Decrypt(in, out, length);
        }
    }

    BlockSchedule schedule_;
    keys::BlockKey key_;
    TransformDirection direction_;
    std::array<std::uint8_t, keys::kMaxStreamBlock> carry_{};
    std::size_t carried_ = 0;
    std::size_t block_index_ = 0;
};

// A queue between two threads, closed by either side to stop the other.
template <typename T>
class Channel {
  public:
    void Push(T value) {
        {
            const std::lock_guard lock(mutex_);
            items_.push_back(std::move(value));
        }
        ready_.notify_one();
    }
    // The next item, or nullopt once the channel is closed and empty.
    std::optional<T> Pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !items_.empty() || closed_; });
        if (items_.empty()) {
            return std::nullopt;
        }
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }
    void Close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

struct Chunk {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool last = false;
    std::exception_ptr error;  // the read failed
};

bool LargeRegularFile(int fd, std::size_t buffer_size) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_size) >= kPipelineMinBuffers * buffer_size;
}

// Reading, transforming and writing one after another, for small inputs.
StreamResult RunSerial(int in_fd, const std::string& in_path, int out_fd, BlockCutter& cutter,
                       TransformDirection direction, std::size_t buffer_size,
                       const StreamProgress& progress) {
    const IoBuffer input(buffer_size);
    const IoBuffer output(buffer_size + kOutputSlack);
    StreamResult result;
    std::uint64_t next_report = kProgressInterval;
    for (;;) {
        const std::size_t got = ReadFull(in_fd, in_path, input.data(), buffer_size);
        result.plain_length += got;
        std::size_t produced = cutter.Process(input.data(), got, output.data());
        const bool last = got < buffer_size;
        if (last) {
            produced += cutter.Finish(output.data() + produced);
        }
        const std::uint8_t* plain =
            direction == TransformDirection::kEncrypt ? input.data() : output.data();
        result.plain_crc32 = base::Crc32(
            result.plain_crc32, plain, direction == TransformDirection::kEncrypt ? got : produced);
        if (!base::WriteAll(out_fd, output.data(), produced)) {
            result.write_failed = true;
            return result;
        }
        if (last) {
            return result;
        }
        if (progress && result.plain_length >= next_report) {
            progress(result.plain_length);
            next_report = result.plain_length + kProgressInterval;
        }
    }
}

// Reading and writing on threads of their own, so that the system calls overlap with the
// transform and the CRC of the plain data, which the caller's thread does between them (the
// three take about the same time per byte). Progress reports come from the caller's thread.
StreamResult RunPipelined(int in_fd, const std::string& in_path, int out_fd, BlockCutter& cutter,
                          TransformDirection direction, std::size_t buffer_size,
                          const StreamProgress& progress) {
    std::vector<IoBuffer> input_buffers;
    std::vector<IoBuffer> output_buffers;
    Channel<std::uint8_t*> free_inputs;
    Channel<std::uint8_t*> free_outputs;
    Channel<Chunk> read_chunks;
    Channel<Chunk> write_chunks;
    for (std::size_t i = 0; i < kBuffersInFlight; ++i) {
        input_buffers.emplace_back(buffer_size);
        free_inputs.Push(input_buffers.back().data());
        output_buffers.emplace_back(buffer_size + kOutputSlack);
        free_outputs.Push(output_buffers.back().data());
    }
    const bool encrypt = direction == TransformDirection::kEncrypt;
    std::uint32_t crc = 0;
    std::uint64_t read_length = 0;
    std::atomic<bool> write_failed = false;

    std::thread reader([&] {
        while (const std::optional<std::uint8_t*> buffer = free_inputs.Pop()) {
            Chunk chunk{*buffer, 0, false, {}};
            try {
                chunk.size = ReadFull(in_fd, in_path, chunk.data, buffer_size);
            } catch (...) {
                chunk.error = std::current_exception();
                chunk.last = true;
            }
            chunk.last = chunk.last || chunk.size < buffer_size;
            read_length += chunk.size;
            const bool last = chunk.last;
            read_chunks.Push(std::move(chunk));
            if (last) {
                return;
            }
        }
    });
    std::thread writer([&] {
        while (const std::optional<Chunk> chunk = write_chunks.Pop()) {
            if (!write_failed && !base::WriteAll(out_fd, chunk->data, chunk->size)) {
                write_failed = true;  // the transforming side stops at its next chunk
            }
            free_outputs.Push(chunk->data);
            if (chunk->last) {
                return;
            }
        }
    });

    std::exception_ptr read_error;
    std::exception_ptr progress_error;
    std::uint64_t done = 0;
    std::uint64_t next_report = kProgressInterval;
    for (;;) {
        Chunk in = *read_chunks.Pop();
        if (in.error || write_failed) {
            read_error = in.error;
            write_chunks.Push(Chunk{nullptr, 0, true, {}});
            break;
        }
        std::uint8_t* const out = *free_outputs.Pop();
        Chunk produced{out, cutter.Process(in.data, in.size, out), in.last, {}};
        if (in.last) {
            produced.size += cutter.Finish(out + produced.size);
        }
        crc = encrypt ? base::Crc32(crc, in.data, in.size) : base::Crc32(crc, out, produced.size);
        done += in.size;
        free_inputs.Push(in.data);
        write_chunks.Push(produced);
        if (in.last) {
            break;
        }
        if (progress && done >= next_report) {
            try {
                progress(done);
            } catch (...) {
                // The caller stops the work from its progress report: the reader and the
                // writer must have ended before the exception leaves, or the process ends.
                progress_error = std::current_exception();
                write_chunks.Push(Chunk{nullptr, 0, true, {}});
                break;
            }
            next_report = done + kProgressInterval;
        }
    }
    free_inputs.Close();
    reader.join();
    writer.join();
    if (read_error) {
        std::rethrow_exception(read_error);
    }
    if (progress_error) {
        std::rethrow_exception(progress_error);
    }
    return {write_failed, read_length, crc};
}

}  // namespace

std::size_t ReadFull(int fd, const std::string& path, std::uint8_t* data, std::size_t size) {
    const ssize_t got = base::ReadFully(fd, data, size);
    if (got < 0) {
        throw FileError(path, errno);
    }
    return static_cast<std::size_t>(got);
}

StreamResult TransformBlocks(int in_fd, const std::string& in_path, int out_fd,
                             std::string_view code, TransformDirection direction,
                             std::size_t buffer_size, const StreamProgress& progress) {
    buffer_size = std::max<std::size_t>(buffer_size, 1);
    BlockCutter cutter(code, direction);
    if (LargeRegularFile(in_fd, buffer_size)) {
        return RunPipelined(in_fd, in_path, out_fd, cutter, direction, buffer_size, progress);
    }
    return RunSerial(in_fd, in_path, out_fd, cutter, direction, buffer_size, progress);
}

}  // namespace morvik::files
