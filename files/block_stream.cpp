#include "files/block_stream.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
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
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "base/cache_lines.h"
#include "base/crc32.h"
#include "base/posix_io.h"
#include "base/processors.h"
#include "files/block_schedule.h"
#include "files/file_error.h"
#include "keys/block_transform.h"

namespace morvik::files {

namespace {

// Inputs of at least this many buffers are transformed and written on two threads at once;
// smaller ones are not worth the thread.
constexpr std::uint64_t kPipelineMinBuffers = 8;
// Output buffers in flight between the transforming thread and the writer. On a busy machine
// either thread may wait several milliseconds for a processor; six buffers let the other go on
// for that long (three were measured slower there).
constexpr std::size_t kBuffersInFlight = 6;
// Bytes of the input mapped at a time (2 MiB, a multiple of every page size): the pages of a
// window count as the process's memory until it is unmapped.
constexpr std::uint64_t kMapWindow = 2 << 20;
// A chunk's output holds its blocks plus at most one block carried in from the chunk before
// and the last short block.
constexpr std::size_t kOutputSlack = 2 * keys::kMaxStreamBlock;
// The transform and the CRC take turns over slices of this many bytes (64 KiB), so that the
// CRC reads its bytes from the first-level caches instead of from memory a second time.
constexpr std::size_t kCrcSlice = 64 << 10;
// Bytes read and written at a time by the serial loop for small inputs (128 KiB, as cp copies).
constexpr std::size_t kSerialChunk = 128 << 10;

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
        : key_(code), direction_(direction) {
        const BlockSchedule schedule(code);
        if (!schedule.usable()) {
            throw std::invalid_argument("block stream: the code gives no usable block schedule");
        }
        for (std::size_t i = 0; i < schedule.period(); ++i) {
            lengths_.push_back(schedule.Length(i));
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
            if (carried_ == 0) {
                // The whole blocks from here to the end of the cycle or of the slice, in one call.
                std::size_t count = 0;
                std::size_t bytes = 0;
                while (cycle_position_ + count < lengths_.size() &&
                       lengths_[cycle_position_ + count] <= size - pos - bytes) {
                    bytes += lengths_[cycle_position_ + count];
                    ++count;
                }
                if (count > 0) {
                    TransformRun(in + pos, out + produced,
                                 std::span(lengths_).subspan(cycle_position_, count));
                    pos += bytes;
                    produced += bytes;
                    cycle_position_ = (cycle_position_ + count) % lengths_.size();
                    continue;
                }
            }
            const std::size_t length = lengths_[cycle_position_];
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
        if (++cycle_position_ == lengths_.size()) {
            cycle_position_ = 0;
        }
    }

    // One block: one put together in the carry buffer, or the last, short one.
    void Transform(const std::uint8_t* in, std::uint8_t* out, std::size_t length) const {
        TransformRun(in, out, std::span(&length, 1));
    }

    void TransformRun(const std::uint8_t* in, std::uint8_t* out,
                      std::span<const std::size_t> lengths) const {
        if (direction_ == TransformDirection::kEncrypt) {
            key_.EncryptRun(in, out, lengths);
        } else {
            key_.DecryptRun(in, out, lengths);
        }
    }

    void Checksum(const std::uint8_t* plain, std::size_t size) {
        crc_ = base::Crc32(crc_, plain, size);
    }

    std::vector<std::size_t> lengths_;  // of one period of the schedule, in bytes
    keys::BlockKey key_;
    TransformDirection direction_;
    std::array<std::uint8_t, keys::kMaxStreamBlock> carry_{};
    std::size_t carried_ = 0;
    std::size_t cycle_position_ = 0;  // index into lengths_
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

struct MappedRange {
    std::uint64_t start;  // the descriptor's offset
    std::uint64_t end;    // the file's size
};

// What of the input the pipeline maps, or nullopt when the input is read in one thread:
// when it is no regular file, or small, or cannot be mapped, or the process may use only one
// processor.
std::optional<MappedRange> PipelinedRange(int fd, std::size_t buffer_size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    // The processors last: counting them reads the cgroup's files.
    if (start < 0 || start > st.st_size ||
        static_cast<std::uint64_t>(st.st_size - start) < kPipelineMinBuffers * buffer_size ||
        base::UsableProcessors() < 2) {
        return std::nullopt;
    }
    // Some file systems cannot map their files (ENODEV), and a descriptor opened for writing
    // only cannot be mapped for reading: those are read as before.
    const off_t page = start - start % 4096;
    void* probe = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, page);
    if (probe == MAP_FAILED) {
        return std::nullopt;
    }
    ::munmap(probe, 4096);
    return MappedRange{static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(st.st_size)};
}

// Reserves the blocks of the whole output in one step before the first write: on ext4,
// buffered writes into blocks reserved that way were measured a quarter faster than writes
// that each reserve their own (1 MiB writes of 256 MiB), and faster than cp. The blocks
// transform one byte into one, so the output grows by exactly the input's length. The file's
// size still grows only with what is written, so an output cut short never looks longer than
// its data; the caller discards such an output, and the reserved blocks with it. Where the file
// system cannot reserve, or the disk is too full, the writes go on as before and a full disk
// still shows as a failed write.
void ReserveOutput(int out_fd, std::uint64_t length) {
    struct stat st {};
    if (::fstat(out_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return;
    }
    const off_t start = ::lseek(out_fd, 0, SEEK_CUR);
    if (start >= 0) {
        ::fallocate(out_fd, FALLOC_FL_KEEP_SIZE, start, static_cast<off_t>(length));
    }
}

class ProgressClock {
  public:
    ProgressClock(const StreamProgress& progress, std::uint64_t interval)
        : progress_(progress), interval_(std::max<std::uint64_t>(interval, 1)), next_(interval_) {}

    // May throw whatever the callback throws: that is how the caller stops the stream.
    void Done(std::uint64_t done) {
        if (progress_ && done >= next_) {
            next_ = done + interval_;
            Report(done);
        }
    }

    // At the end, so that what shows the progress ends at all of it rather than at the last
    // interval; nothing when the last report said so already.
    void Finish(std::uint64_t done) {
        if (progress_ && done != reported_) {
            Report(done);
        }
    }

  private:
    void Report(std::uint64_t done) {
        reported_ = done;
        progress_(done);
    }

    const StreamProgress& progress_;
    std::uint64_t interval_;
    std::uint64_t next_;
    std::uint64_t reported_ = 0;
};

// The serial loop's two buffers, kept by the thread from one stream to the next, so that a
// batch of small files touches fresh memory once and not once per file.
struct SerialBuffers {
    std::size_t size = 0;
    std::unique_ptr<IoBuffer> input;
    std::unique_ptr<IoBuffer> output;
};

SerialBuffers& SerialBuffersOf(std::size_t size) {
    thread_local SerialBuffers buffers;
    if (buffers.size != size) {
        buffers.input.reset();
        buffers.output.reset();
        buffers.input = std::make_unique<IoBuffer>(size);
        buffers.output = std::make_unique<IoBuffer>(size + kOutputSlack);
        buffers.size = size;
    }
    return buffers;
}

// What is left to read of a regular file; nothing for anything else.
std::optional<std::uint64_t> RegularRemaining(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || at > st.st_size) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size - at);
}

// Reading, transforming and writing one after another: small inputs, and any input on one
// processor.
StreamResult RunSerial(int in_fd, const std::string& in_path, int out_fd, BlockCutter& cutter,
                       std::size_t buffer_size, ProgressClock& clock) {
    const std::optional<std::uint64_t> remaining = RegularRemaining(in_fd);
    const bool large = remaining && *remaining >= kPipelineMinBuffers * buffer_size;
    if (large) {
        ReserveOutput(out_fd, *remaining);
    } else {
        // A 1 MiB file through two fresh 1 MiB buffers took 681 page faults and 2.1x the
        // time of cp, which copies through 128 KiB; large inputs on one processor went
        // slower through 128 KiB (1.53x cp against 1.27x at 256 MiB).
        buffer_size = std::min(buffer_size, kSerialChunk);
    }
    const SerialBuffers& buffers = SerialBuffersOf(buffer_size);
    const IoBuffer& input = *buffers.input;
    const IoBuffer& output = *buffers.output;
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
            clock.Finish(result.plain_length);
            return result;
        }
        clock.Done(result.plain_length);
    }
}

// A window of a mapping of the input. Touching a page of it that lies past the file's end
// (the file shrank after the mapping was made) raises SIGBUS; Guarded() turns that into a
// FileError for the thread that touched it instead of ending the process.
class MappedWindow {
  public:
    MappedWindow(int fd, const std::string& path, std::uint64_t offset, std::size_t length)
        : length_(length) {
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
        if (map == MAP_FAILED) {
            throw FileError(path, errno);
        }
        data_ = static_cast<const std::uint8_t*>(map);
        // Read ahead of the faults, and drop what lies behind them sooner.
        ::madvise(map, length, MADV_SEQUENTIAL);
    }
    ~MappedWindow() { ::munmap(const_cast<std::uint8_t*>(data_), length_); }
    MappedWindow(const MappedWindow&) = delete;
    MappedWindow& operator=(const MappedWindow&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t length() const { return length_; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t length_ = 0;
};

// The mapped bytes that the current thread is reading, and where to go back to when one of
// them cannot be read.
struct FaultRegion {
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
    sigjmp_buf resume;
};

// Set only around Guarded()'s work and read by the signal handler on the same thread.
thread_local FaultRegion* t_fault_region = nullptr;
struct sigaction g_previous_sigbus {};

void OnSigbus(int signal, siginfo_t* info, void* context) {
    FaultRegion* const region = t_fault_region;
    const auto* address = static_cast<const std::uint8_t*>(info->si_addr);
    if (region != nullptr && address >= region->begin && address < region->end) {
        t_fault_region = nullptr;
        siglongjmp(region->resume, 1);
    }
    // Not a fault in our mapping: what would have happened without us.
    if ((g_previous_sigbus.sa_flags & SA_SIGINFO) != 0) {
        g_previous_sigbus.sa_sigaction(signal, info, context);
    } else if (g_previous_sigbus.sa_handler != SIG_DFL && g_previous_sigbus.sa_handler != SIG_IGN) {
        g_previous_sigbus.sa_handler(signal);
    } else {
        // Returning runs the faulting instruction again, which now ends the process as usual.
        ::signal(SIGBUS, SIG_DFL);
    }
}

// Transforms size mapped bytes at in into out; false when the mapping could not be read there
// (its file shrank). Nothing between the sigsetjmp and the work has a destructor to skip;
// kept out of line so that the jump returns into this frame alone.
__attribute__((noinline)) bool Guarded(BlockCutter& cutter, const MappedWindow& window,
                                       const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                                       std::size_t& produced) {
    FaultRegion region;
    region.begin = window.data();
    region.end = window.data() + window.length();
    if (sigsetjmp(region.resume, 1) != 0) {
        return false;
    }
    t_fault_region = &region;
    produced = cutter.Process(in, size, out);
    t_fault_region = nullptr;
    return true;
}

// The input is read through a mapping, window by window, on the caller's thread, which also
// transforms it and takes its CRC; a writer thread writes the transformed chunks, so that
// the write system calls, which cost about as much as all the rest, overlap with them. A
// mapping spares the copy that read() makes, and with it a third of the processor time.
// Progress reports come from the caller's thread. Whatever way that thread leaves (the end,
// a read error, an exception from the progress callback or from anywhere else), the
// destructor closes the channels and joins the writer before the exception goes on.
class Pipeline {
  public:
    Pipeline(int out_fd, std::size_t buffer_size)
        : out_fd_(out_fd), free_outputs_(kBuffersInFlight), write_chunks_(kBuffersInFlight) {
        for (std::size_t i = 0; i < kBuffersInFlight; ++i) {
            output_buffers_.emplace_back(buffer_size + kOutputSlack);
            free_outputs_.Push(output_buffers_.back().data());
        }
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    ~Pipeline() { Stop(); }

    // Transforms the bytes of in_fd from its offset start to end.
    StreamResult Run(int in_fd, const std::string& in_path, std::uint64_t start, std::uint64_t end,
                     std::size_t chunk_size, BlockCutter& cutter, ProgressClock& clock) {
        InstallSigbusHandler();
        writer_ = std::thread([this] { WriteLoop(); });
        std::uint64_t done = 0;
        for (std::uint64_t window_start = start - start % kMapWindow; window_start < end;
             window_start += kMapWindow) {
            const MappedWindow window(
                in_fd, in_path, window_start,
                static_cast<std::size_t>(std::min<std::uint64_t>(kMapWindow, end - window_start)));
            const std::size_t skip = static_cast<std::size_t>(start + done - window_start);
            for (std::size_t pos = skip; pos < window.length();) {
                const std::size_t size = std::min(chunk_size, window.length() - pos);
                std::uint8_t* const out = NextOutput();
                if (out == nullptr) {
                    return Result(done, cutter);
                }
                std::size_t produced = 0;
                if (!Guarded(cutter, window, window.data() + pos, size, out, produced)) {
                    throw FileError(in_path, EIO);
                }
                write_chunks_.Push(Chunk{out, produced, false});
                pos += size;
                done += size;
                clock.Done(done);
            }
        }
        std::uint8_t* const out = NextOutput();
        if (out == nullptr) {
            return Result(done, cutter);
        }
        write_chunks_.Push(Chunk{out, cutter.Finish(out), true});
        // The writer ends after the last chunk; joining it waits for the data to be written.
        writer_.join();
        // Like read(), leave the descriptor at the end of what was read.
        ::lseek(in_fd, static_cast<off_t>(start + done), SEEK_SET);
        if (!write_failed_) {
            clock.Finish(done);
        }
        return Result(done, cutter);
    }

  private:
    // A free output buffer, or nullptr once a write has failed.
    std::uint8_t* NextOutput() {
        if (write_failed_) {
            return nullptr;
        }
        const std::optional<std::uint8_t*> out = free_outputs_.Pop();
        return out && !write_failed_ ? *out : nullptr;
    }

    StreamResult Result(std::uint64_t done, const BlockCutter& cutter) {
        Stop();
        return {write_failed_, done, cutter.crc32()};
    }

    void WriteLoop() noexcept {
        while (const std::optional<Chunk> chunk = write_chunks_.Pop()) {
            if (!write_failed_ && !base::WriteAll(out_fd_, chunk->data, chunk->size)) {
                write_failed_ = true;  // the transforming side stops at its next chunk
            }
            // The copy into the page cache left the buffer's lines in this core's caches; the
            // transforming thread is about to overwrite them, likely on another core. 256 MiB
            // encryptions on all processors: 0.06 to 0.08 s with this, 0.05 to 0.14 s without
            // (cp: 0.08 s), depending on where the two threads ran.
            base::EvictFromCaches(chunk->data, chunk->size);
            free_outputs_.Push(chunk->data);
            if (chunk->last) {
                return;
            }
        }
    }

    void Stop() noexcept {
        free_outputs_.Close();
        write_chunks_.Close();
        if (writer_.joinable()) {
            writer_.join();
        }
    }

    int out_fd_;
    std::vector<IoBuffer> output_buffers_;
    Channel<std::uint8_t*> free_outputs_;
    Channel<Chunk> write_chunks_;
    std::atomic<bool> write_failed_ = false;
    std::thread writer_;
};

}  // namespace

void InstallSigbusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnSigbus;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (::sigaction(SIGBUS, &action, &g_previous_sigbus) != 0) {
            throw std::system_error(errno, std::generic_category(), "sigaction");
        }
    });
}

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
    if (const std::optional<MappedRange> range = PipelinedRange(in_fd, buffer_size)) {
        ReserveOutput(out_fd, range->end - range->start);
        Pipeline pipeline(out_fd, buffer_size);
        return pipeline.Run(in_fd, in_path, range->start, range->end, buffer_size, cutter, clock);
    }
    return RunSerial(in_fd, in_path, out_fd, cutter, buffer_size, clock);
}

}  // namespace morvik::files
