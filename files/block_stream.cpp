#include "files/block_stream.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/crc32.h"
#include "base/posix_io.h"
#include "files/block_schedule.h"
#include "files/file_error.h"
#include "keys/block_transform.h"

namespace morvik::files {

namespace {

// Inputs of at least this many buffers are read, transformed and written on three threads
// at once; smaller ones are not worth the threads.
constexpr std::uint64_t kPipelineMinBuffers = 8;
// Buffers in flight between the threads, per direction.
constexpr std::size_t kBuffersInFlight = 3;
// A chunk's output holds its blocks plus at most one block carried in from the chunk before
// and the last short block.
constexpr std::size_t kOutputSlack = 2 * keys::kMaxStreamBlock;
// The transform and the CRC take turns over slices of this many bytes (64 KiB), so that the
// CRC reads its bytes from the first-level caches instead of from memory a second time.
constexpr std::size_t kCrcSlice = 64 << 10;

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
// straddles two chunks is put together in a small carry buffer. Keeps the CRC-32 of the
// plain data on the way.
class BlockCutter {
  public:
    BlockCutter(std::string_view code, TransformDirection direction)
        : schedule_(code), key_(code), direction_(direction) {
        if (!schedule_.usable()) {
            throw std::invalid_argument("block stream: the code gives no usable block schedule");
        }
    }

    // Transforms what of in completes blocks into out; gives the number of bytes written.
    std::size_t Process(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
        std::size_t produced = 0;
        for (std::size_t pos = 0; pos < size;) {
            const std::size_t slice = std::min(kCrcSlice, size - pos);
            const std::size_t made = ProcessSlice(in + pos, slice, out + produced);
            Checksum(direction_ == TransformDirection::kEncrypt ? in + pos : out + produced,
                     direction_ == TransformDirection::kEncrypt ? slice : made);
            pos += slice;
            produced += made;
        }
        return produced;
    }

    // The last, short block: what is left, transformed over its own length.
    std::size_t Finish(std::uint8_t* out) {
        Transform(carry_.data(), out, carried_);
        if (direction_ == TransformDirection::kDecrypt) {
            Checksum(out, carried_);  // the plain input was summed as it came in
        }
        const std::size_t produced = carried_;
        carried_ = 0;
        return produced;
    }

    std::uint32_t crc32() const { return crc_; }

  private:
    std::size_t ProcessSlice(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
        std::size_t pos = 0;
        std::size_t produced = 0;
        while (pos < size) {
            const std::size_t length = schedule_.Length(cycle_position_);
            if (carried_ == 0 && size - pos >= length) {
                Transform(in + pos, out + produced, length);
                pos += length;
                produced += length;
                NextBlock();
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
                NextBlock();
            }
        }
        return produced;
    }

    void NextBlock() {
        if (++cycle_position_ == schedule_.period()) {
            cycle_position_ = 0;
        }
    }

    void Transform(const std::uint8_t* in, std::uint8_t* out, std::size_t length) const {
        if (direction_ == TransformDirection::kEncrypt) {
            key_.Encrypt(in, out, length);
        } else {
            key_.Decrypt(in, out, length);
        }
    }

    void Checksum(const std::uint8_t* plain, std::size_t size) {
        crc_ = base::Crc32(crc_, plain, size);
    }

    BlockSchedule schedule_;
    keys::BlockKey key_;
    TransformDirection direction_;
    std::array<std::uint8_t, keys::kMaxStreamBlock> carry_{};
    std::size_t carried_ = 0;
    std::size_t cycle_position_ = 0;  // index into the schedule's period
    std::uint32_t crc_ = 0;
};

// A queue between two threads. Its room is fixed when it is made, so that pushing never
// allocates and so never throws; closing it wakes every waiter for good.
template <typename T>
class Channel {
  public:
    explicit Channel(std::size_t capacity) : items_(capacity) {}

    // false when the channel is closed: the item is dropped.
    bool Push(T value) noexcept {
        {
            const std::lock_guard lock(mutex_);
            if (closed_ || count_ == items_.size()) {
                return false;
            }
            items_[(head_ + count_) % items_.size()] = std::move(value);
            ++count_;
        }
        ready_.notify_one();
        return true;
    }
    // The next item, or nullopt once the channel is closed.
    std::optional<T> Pop() noexcept {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return count_ > 0 || closed_; });
        if (closed_) {
            return std::nullopt;
        }
        T value = std::move(items_[head_]);
        head_ = (head_ + 1) % items_.size();
        --count_;
        return value;
    }
    // Drops what is queued: after a close nothing more is handed out.
    void Close() noexcept {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            count_ = 0;
        }
        ready_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<T> items_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool closed_ = false;
};

struct Chunk {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool last = false;
};

// Processors this process may run on (its affinity mask), at least 1.
unsigned UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0) {
        return 1;
    }
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

bool WorthThreads(int fd, std::size_t buffer_size) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_size) >= kPipelineMinBuffers * buffer_size &&
           UsableProcessors() >= 2;
}

class ProgressClock {
  public:
    ProgressClock(const StreamProgress& progress, std::uint64_t interval)
        : progress_(progress), interval_(std::max<std::uint64_t>(interval, 1)), next_(interval_) {}

    // May throw whatever the callback throws: that is how the caller stops the stream.
    void Done(std::uint64_t done) {
        if (progress_ && done >= next_) {
            next_ = done + interval_;
            progress_(done);
        }
    }

  private:
    const StreamProgress& progress_;
    std::uint64_t interval_;
    std::uint64_t next_;
};

// Reading, transforming and writing one after another, for small inputs.
StreamResult RunSerial(int in_fd, const std::string& in_path, int out_fd, BlockCutter& cutter,
                       std::size_t buffer_size, ProgressClock& clock) {
    const IoBuffer input(buffer_size);
    const IoBuffer output(buffer_size + kOutputSlack);
    StreamResult result;
    for (;;) {
        const std::size_t got = ReadFull(in_fd, in_path, input.data(), buffer_size);
        result.plain_length += got;
        std::size_t produced = cutter.Process(input.data(), got, output.data());
        const bool last = got < buffer_size;
        if (last) {
            produced += cutter.Finish(output.data() + produced);
        }
        result.plain_crc32 = cutter.crc32();
        if (!base::WriteAll(out_fd, output.data(), produced)) {
            result.write_failed = true;
            return result;
        }
        if (last) {
            return result;
        }
        clock.Done(result.plain_length);
    }
}

// Reading and writing on threads of their own, so that the system calls overlap with the
// transform and the CRC of the plain data, which the caller's thread does between them.
// Progress reports come from the caller's thread. Whatever way the caller's thread leaves
// (the end, a read or write error, an exception from the progress callback or anywhere else),
// the destructor closes every channel and joins both threads before the exception goes on.
class Pipeline {
  public:
    Pipeline(int in_fd, const std::string& in_path, int out_fd, std::size_t buffer_size)
        : in_fd_(in_fd),
          in_path_(in_path),
          out_fd_(out_fd),
          buffer_size_(buffer_size),
          free_inputs_(kBuffersInFlight),
          free_outputs_(kBuffersInFlight),
          read_chunks_(kBuffersInFlight),
          write_chunks_(kBuffersInFlight + 1) {
        for (std::size_t i = 0; i < kBuffersInFlight; ++i) {
            input_buffers_.emplace_back(buffer_size);
            free_inputs_.Push(input_buffers_.back().data());
            output_buffers_.emplace_back(buffer_size + kOutputSlack);
            free_outputs_.Push(output_buffers_.back().data());
        }
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    ~Pipeline() { Stop(); }

    StreamResult Run(BlockCutter& cutter, ProgressClock& clock) {
        reader_ = std::thread([this] { ReadLoop(); });
        writer_ = std::thread([this] { WriteLoop(); });
        std::uint64_t done = 0;
        for (;;) {
            const std::optional<Chunk> in = read_chunks_.Pop();
            if (!in) {
                throw std::logic_error("block stream: the reader stopped without a last chunk");
            }
            if (read_error_) {
                std::rethrow_exception(read_error_);
            }
            if (write_failed_) {
                break;
            }
            const std::optional<std::uint8_t*> out = free_outputs_.Pop();
            if (!out) {
                break;
            }
            Chunk produced{*out, cutter.Process(in->data, in->size, *out), in->last};
            if (in->last) {
                produced.size += cutter.Finish(*out + produced.size);
            }
            done += in->size;
            free_inputs_.Push(in->data);
            write_chunks_.Push(produced);
            if (in->last) {
                // The writer ends after the last chunk; joining it waits for the data to be
                // written.
                writer_.join();
                break;
            }
            clock.Done(done);
        }
        Stop();
        return {write_failed_, done, cutter.crc32()};
    }

  private:
    // The reader's last chunk carries the error, if any; it is the only chunk after it.
    void ReadLoop() noexcept {
        while (const std::optional<std::uint8_t*> buffer = free_inputs_.Pop()) {
            Chunk chunk{*buffer, 0, false};
            try {
                chunk.size = ReadFull(in_fd_, in_path_, chunk.data, buffer_size_);
            } catch (...) {
                read_error_ = std::current_exception();
                chunk.last = true;
            }
            chunk.last = chunk.last || chunk.size < buffer_size_;
            read_chunks_.Push(chunk);
            if (chunk.last) {
                return;
            }
        }
    }

    void WriteLoop() noexcept {
        while (const std::optional<Chunk> chunk = write_chunks_.Pop()) {
            if (!write_failed_ && !base::WriteAll(out_fd_, chunk->data, chunk->size)) {
                write_failed_ = true;  // the transforming side stops at its next chunk
            }
            free_outputs_.Push(chunk->data);
            if (chunk->last) {
                return;
            }
        }
    }

    void Stop() noexcept {
        free_inputs_.Close();
        free_outputs_.Close();
        read_chunks_.Close();
        write_chunks_.Close();
        if (reader_.joinable()) {
            reader_.join();
        }
        if (writer_.joinable()) {
            writer_.join();
        }
    }

    int in_fd_;
    const std::string& in_path_;
    int out_fd_;
    std::size_t buffer_size_;
    std::vector<IoBuffer> input_buffers_;
    std::vector<IoBuffer> output_buffers_;
    Channel<std::uint8_t*> free_inputs_;
    Channel<std::uint8_t*> free_outputs_;
    Channel<Chunk> read_chunks_;
    Channel<Chunk> write_chunks_;
    // Set by the reader before it pushes its last chunk, read after that chunk was popped.
    std::exception_ptr read_error_;
    std::atomic<bool> write_failed_ = false;
    std::thread reader_;
    std::thread writer_;
};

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
                             std::size_t buffer_size, const StreamProgress& progress,
                             std::uint64_t progress_interval) {
    buffer_size = std::max<std::size_t>(buffer_size, 1);
    BlockCutter cutter(code, direction);
    ProgressClock clock(progress, progress_interval);
    if (WorthThreads(in_fd, buffer_size)) {
        Pipeline pipeline(in_fd, in_path, out_fd, buffer_size);
        return pipeline.Run(cutter, clock);
    }
    return RunSerial(in_fd, in_path, out_fd, cutter, buffer_size, clock);
}

}  // namespace morvik::files
