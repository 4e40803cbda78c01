#include "files/block_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/posix_io.h"
#include "files/block_schedule.h"
#include "files/file_error.h"
#include "keys/block_transform.h"
#include "support/one_processor.h"
#include "support/random_bytes.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::RandomBytes;
using morvik::testing::ReadFile;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

constexpr char kCode[] = "Kq7#vZ";
// Bytes the stream reads per call in these tests; inputs of 8 buffers or more are pipelined.
constexpr std::size_t kBuffer = 64 << 10;

// The blocks of the code's schedule, each encrypted on its own: what the stream must write.
std::string ReferenceEncryption(const std::string& plain, const std::string& code) {
    const BlockSchedule schedule(code);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < plain.size(); ++k) {
        const std::size_t length = std::min(schedule.Length(k), plain.size() - pos);
        std::vector<std::uint8_t> block(plain.begin() + static_cast<std::ptrdiff_t>(pos),
                                        plain.begin() + static_cast<std::ptrdiff_t>(pos + length));
        keys::EncryptBlock(block, code);
        out.append(block.begin(), block.end());
        pos += length;
    }
    return out;
}

std::uint32_t ZlibCrc(const std::string& data) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::size_t ThreadCount() {
    // ThreadSanitizer starts a thread of its own with the first one the program starts. One
    // started, joined and gone from the list before the first count has it counted on both
    // sides of a comparison.
    static const bool sanitizer_threads_started = [] {
        pid_t tid = 0;
        std::thread([&tid] { tid = ::gettid(); }).join();
        const std::string listed = "/proc/self/task/" + std::to_string(tid);
        for (int i = 0; i < 100 && ::access(listed.c_str(), F_OK) == 0; ++i) {
            ::usleep(10'000);
        }
        return true;
    }();
    static_cast<void>(sanitizer_threads_started);
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        ::closedir(dir);
    }
    return count;
}

// The thread count once it has come back to expected: a joined thread can stay listed for a
// moment after join returned, while a thread left running stays listed for good.
std::size_t ThreadCountSettledAt(std::size_t expected) {
    std::size_t count = ThreadCount();
    for (int i = 0; i < 100 && count != expected; ++i) {
        ::usleep(10'000);
        count = ThreadCount();
    }
    return count;
}

class BlockStream : public ::testing::Test {
  protected:
    // Opens path for the stream, skipping skip bytes as the restore skips the header.
    base::UniqueFd OpenInput(const std::string& path, off_t skip = 0, int flags = O_RDONLY) {
        base::UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC));
        EXPECT_TRUE(fd.valid()) << path;
        EXPECT_EQ(::lseek(fd.get(), skip, SEEK_SET), skip);
        return fd;
    }
    base::UniqueFd CreateOutput() {
        base::UniqueFd fd(::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        EXPECT_TRUE(fd.valid());
        return fd;
    }

    TempDir dir_;
    const std::string input_ = dir_ / "in";
    const std::string output_ = dir_ / "out";
};

struct StreamCase {
    const char* name;
    std::size_t size;    // bytes after the skipped prefix
    std::size_t buffer;  // bytes per read and write
    off_t skip;          // bytes before the data, as a .AN's header
};

class BlockStreamSizes : public BlockStream, public ::testing::WithParamInterface<StreamCase> {};

// Both ways through the stream (one thread, or mapped windows and a writer thread) give the
// blocks of the schedule, their CRC and length, leave the descriptor at the end, and end their
// progress reports at the whole length. The encryption's output follows the prefix too, as a
// .AN's data follows its header, so that its writes start and end inside pages.
TEST_P(BlockStreamSizes, EncryptsEveryBlockAndRestoresTheBytes) {
    const StreamCase& c = GetParam();
    const std::string prefix = RandomBytes(static_cast<std::size_t>(c.skip), 7);
    const std::string plain = RandomBytes(c.size, 11);
    WriteFile(input_, prefix + plain);
    StreamResult encrypted;
    std::uint64_t last_report = 0;
    {
        const base::UniqueFd in = OpenInput(input_, c.skip);
        const base::UniqueFd out = CreateOutput();
        ASSERT_TRUE(base::WriteAll(out.get(), prefix.data(), prefix.size()));
        encrypted = TransformBlocks(
            in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt, c.buffer,
            [&](std::uint64_t done) { last_report = done; }, 3 * c.buffer);
        EXPECT_EQ(::lseek(in.get(), 0, SEEK_CUR), c.skip + static_cast<off_t>(c.size));
    }
    EXPECT_EQ(last_report, c.size);
    EXPECT_FALSE(encrypted.write_failed);
    EXPECT_EQ(encrypted.plain_length, c.size);
    EXPECT_EQ(encrypted.plain_crc32, ZlibCrc(plain));
    const std::string written = ReadFile(output_);
    ASSERT_EQ(written.size(), prefix.size() + plain.size());
    EXPECT_TRUE(written.compare(0, prefix.size(), prefix) == 0);
    const std::string cipher = written.substr(prefix.size());
    EXPECT_TRUE(cipher == ReferenceEncryption(plain, kCode));

    WriteFile(input_, prefix + cipher);
    const base::UniqueFd in = OpenInput(input_, c.skip);
    const base::UniqueFd out = CreateOutput();
    const StreamResult restored =
        TransformBlocks(in.get(), input_, out.get(), kCode, TransformDirection::kDecrypt, c.buffer);
    EXPECT_EQ(restored.plain_length, c.size);
    EXPECT_EQ(restored.plain_crc32, ZlibCrc(plain));
    EXPECT_TRUE(ReadFile(output_) == plain);
}

INSTANTIATE_TEST_SUITE_P(
    SerialAndPipelined, BlockStreamSizes,
    ::testing::Values(StreamCase{"Empty", 0, kBuffer, 0},
                      StreamCase{"SerialShort", 3 * kBuffer + 5, kBuffer, 0},
                      StreamCase{"SerialAfterAHeader", 7 * kBuffer, kBuffer, 256},
                      StreamCase{"PipelinedExactBuffers", 8 * kBuffer, kBuffer, 0},
                      StreamCase{"PipelinedAfterAHeader", 8 * kBuffer + 77, kBuffer, 256},
                      // Windows of the mapping end inside blocks and inside buffers.
                      StreamCase{"PipelinedOverSeveralWindows", (9 << 20) + 123, 100000, 256},
                      StreamCase{"PipelinedTinyBuffers", 5000, 7, 4095}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct StopCase {
    const char* name;
    std::size_t size;
    int stop_at_call;  // the progress call that throws
};

class BlockStreamStop : public BlockStream, public ::testing::WithParamInterface<StopCase> {};

struct StopRequested {};

// A person's "stop" arrives as an exception from the progress callback: it reaches the
// caller, no progress call follows, the threads are gone, and at most what was done before the
// stop has been written.
TEST_P(BlockStreamStop, AThrowingProgressCallbackStopsTheStreamAndReachesTheCaller) {
    const StopCase& c = GetParam();
    WriteFile(input_, RandomBytes(c.size, 3));
    const std::size_t threads_before = ThreadCount();
    int calls = 0;
    std::uint64_t done_at_stop = 0;
    {
        const base::UniqueFd in = OpenInput(input_);
        const base::UniqueFd out = CreateOutput();
        EXPECT_THROW(TransformBlocks(
                         in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt, kBuffer,
                         [&](std::uint64_t done) {
                             if (++calls == c.stop_at_call) {
                                 done_at_stop = done;
                                 throw StopRequested{};
                             }
                         },
                         kBuffer),
                     StopRequested);
    }
    EXPECT_EQ(calls, c.stop_at_call);
    EXPECT_EQ(ThreadCountSettledAt(threads_before), threads_before);
    EXPECT_GT(done_at_stop, 0u);
    EXPECT_LE(ReadFile(output_).size(), done_at_stop);
}

INSTANTIATE_TEST_SUITE_P(SerialAndPipelined, BlockStreamStop,
                         ::testing::Values(StopCase{"SerialFirstCall", 5 * kBuffer, 1},
                                           StopCase{"SerialThirdCall", 5 * kBuffer, 3},
                                           StopCase{"PipelinedFirstCall", 40 * kBuffer, 1},
                                           StopCase{"PipelinedTenthCall", 40 * kBuffer, 10},
                                           StopCase{"PipelinedLastCall", 40 * kBuffer, 39}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A file that shrinks while it is read through the mapping: a FileError naming it, not SIGBUS.
TEST_F(BlockStream, AFileThatShrinksWhileItIsReadIsAFileError) {
    for (const off_t new_size : {off_t{0}, off_t{3 * kBuffer + 100}}) {
        SCOPED_TRACE("truncated to " + std::to_string(new_size));
        WriteFile(input_, RandomBytes(100 * kBuffer, 5));
        const std::size_t threads_before = ThreadCount();
        const base::UniqueFd in = OpenInput(input_);
        const base::UniqueFd out = CreateOutput();
        try {
            TransformBlocks(
                in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt, kBuffer,
                [&](std::uint64_t done) {
                    if (done == 2 * kBuffer) {
                        ASSERT_EQ(::truncate(input_.c_str(), new_size), 0);
                    }
                },
                kBuffer);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), input_);
        }
        EXPECT_EQ(ThreadCountSettledAt(threads_before), threads_before);
    }
}

// A descriptor that can be neither mapped nor read, small or large: a FileError naming it.
TEST_F(BlockStream, AnUnreadableInputIsAFileErrorOnBothWays) {
    for (const std::size_t size : {3 * kBuffer, 20 * kBuffer}) {
        SCOPED_TRACE("size " + std::to_string(size));
        WriteFile(input_, RandomBytes(size, 9));
        const base::UniqueFd in = OpenInput(input_, 0, O_WRONLY);
        const base::UniqueFd out = CreateOutput();
        try {
            TransformBlocks(in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt,
                            kBuffer);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), input_);
        }
    }
}

// A full disk on both ways: reported in the result, nothing thrown, no thread left behind.
TEST_F(BlockStream, AFailedWriteIsReportedAndStopsTheStream) {
    for (const std::size_t size : {3 * kBuffer, 40 * kBuffer}) {
        SCOPED_TRACE("size " + std::to_string(size));
        WriteFile(input_, RandomBytes(size, 13));
        const std::size_t threads_before = ThreadCount();
        const base::UniqueFd in = OpenInput(input_);
        const base::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(full.valid());
        int calls = 0;
        const StreamResult result = TransformBlocks(
            in.get(), input_, full.get(), kCode, TransformDirection::kEncrypt, kBuffer,
            [&](std::uint64_t) { ++calls; }, kBuffer);
        EXPECT_TRUE(result.write_failed);
        // The stream noticed within the few buffers in flight, long before the end.
        EXPECT_LT(result.plain_length, size / 2 + 1);
        EXPECT_LE(calls, 10);
        EXPECT_EQ(ThreadCountSettledAt(threads_before), threads_before);
    }
}

long MinorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A batch of small files streams through the same memory: the files after the first touch no
// fresh buffer, where two new 1 MiB buffers fault in 512 pages (and two of 128 KiB in 64). The
// fewest faults of three later files count: on a loaded machine the kernel now and then moves
// a page of the process, which costs a fault at its next touch.
TEST_F(BlockStream, SmallInputsInTurnReuseTheirBuffers) {
    const std::string plain = RandomBytes(1 << 20, 19);
    WriteFile(input_, plain);
    std::vector<long> faults;
    for (int file = 0; file < 4; ++file) {
        const base::UniqueFd in = OpenInput(input_);
        const base::UniqueFd out = CreateOutput();
        const long before = MinorFaults();
        TransformBlocks(in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt);
        faults.push_back(MinorFaults() - before);
    }
    EXPECT_LT(*std::min_element(faults.begin() + 1, faults.end()), 64)
        << "first file " << faults[0];
}

// On one processor a large input is streamed on the calling thread, and its output's blocks
// are still reserved in one step: a stream stopped early leaves an output whose blocks cover
// the whole input while its size covers only what was written.
TEST_F(BlockStream, OnOneProcessorALargeOutputIsReservedInOneStep) {
    const std::size_t size = 24 * kBuffer;
    WriteFile(input_, RandomBytes(size, 23));
    struct stat st {};
    bool stopped = false;
    std::thread pinned([&] {
        ASSERT_TRUE(morvik::testing::PinToOneProcessor());
        const base::UniqueFd in = OpenInput(input_);
        const base::UniqueFd out = CreateOutput();
        try {
            TransformBlocks(
                in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt, kBuffer,
                [](std::uint64_t) { throw std::runtime_error("stop"); }, kBuffer);
        } catch (const std::runtime_error&) {
            stopped = true;
        }
        ASSERT_EQ(::fstat(out.get(), &st), 0);
    });
    pinned.join();
    ASSERT_TRUE(stopped);
    EXPECT_LT(static_cast<std::size_t>(st.st_size), size / 2);
    EXPECT_GE(static_cast<std::size_t>(st.st_blocks) * 512, size);
}

// The stream's SIGBUS handler answers only for its own window: any other SIGBUS still ends
// the process.
TEST_F(BlockStream, AnotherSigbusStillEndsTheProcess) {
    WriteFile(input_, RandomBytes(20 * kBuffer, 17));
    {
        const base::UniqueFd in = OpenInput(input_);
        const base::UniqueFd out = CreateOutput();
        TransformBlocks(in.get(), input_, out.get(), kCode, TransformDirection::kEncrypt, kBuffer);
    }
    EXPECT_DEATH(
        {
            const int fd = ::open(input_.c_str(), O_RDWR | O_CLOEXEC);
            auto* map = static_cast<volatile std::uint8_t*>(
                ::mmap(nullptr, 2 * 4096, PROT_READ, MAP_SHARED, fd, 0));
            [[maybe_unused]] const int truncated = ::ftruncate(fd, 0);
            static_cast<void>(map[4096]);
        },
        "");
}

}  // namespace
}  // namespace morvik::files
