#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "archiver/add_ahead.h"
#include "archiver/archive_scanner.h"
#include "archiver/archiver_test_support.h"
#include "archiver/layout_memory.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_fixture.h"
#include "archiver/member_writer.h"
#include "base/posix_io.h"
#include "base/temp_owner.h"
#include "support/fault_injection.h"
#include "support/file_size_limit.h"
#include "support/one_processor.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::ToBytes;
using testing::WriteFileBytes;

struct Listed {
    std::vector<std::string> names;
    std::vector<MemberHeader> headers;
    std::vector<Bytes> raw;  // each member's bytes, header and data
    bool ends_with_marker = false;
};

// Our own view of an archive file, member by member.
Listed List(const std::string& path) {
    const Bytes all = ReadFileBytes(path);
    base::UniqueFd fd(::open(path.c_str(), O_RDONLY));
    ArchiveScanner scanner(fd.get(), all.size());
    Listed l;
    ScannedMember m;
    ScanStatus s;
    std::uint64_t end = 0;
    while ((s = scanner.Next(m)) == ScanStatus::kMember) {
        l.names.emplace_back(m.header.name.begin(), m.header.name.end());
        const auto from = all.begin() + static_cast<long>(m.offset);
        l.raw.emplace_back(from, from + static_cast<long>(m.header.member_size()));
        l.headers.push_back(m.header);
        end = m.offset + m.header.member_size();
    }
    EXPECT_EQ(s, ScanStatus::kEnd) << scanner.error();
    l.ends_with_marker = all.size() == end + 1 && all.back() == 0x00;
    return l;
}

TEST(LhaAdd, CreatesAnArchiveInTheWriterProfile) {
    TempDir dir;
    const Bytes data = ToBytes("Hello, world!\n");
    WriteFileBytes(dir / "hello.txt", data);
    const ArchiveResult r = AddFile(dir / "a.lzh", dir / "hello.txt");
    ASSERT_TRUE(r.ok()) << r.reason;

    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.names, std::vector<std::string>{"hello.txt"});
    const MemberHeader& h = l.headers[0];
    EXPECT_EQ(h.level, 2);
    EXPECT_EQ(h.os_id, 'M');
    EXPECT_EQ(h.file_crc, 0xF09B);
    EXPECT_EQ(h.original_size, data.size());
    EXPECT_TRUE(h.method == "-lh0-" || h.method == "-lh5-");
    EXPECT_TRUE(l.ends_with_marker);
    EXPECT_FALSE(h.code_page.has_value());
    // The rename leaves no temporary behind.
    EXPECT_EQ(testing::ListDir(dir.path()), (std::vector<std::string>{"a.lzh", "hello.txt"}));
}

struct MethodCase {
    const char* name;
    Bytes data;
    const char* method;
};

// -lh5- wherever it makes the member smaller, -lh0- otherwise, and the data size recorded.
TEST(LhaAdd, CompressesOnlyWhereThatMakesTheMemberSmaller) {
    const MethodCase cases[] = {
        {"empty", {}, "-lh0-"},
        {"tiny.txt", ToBytes("Hello, world!\n"), "-lh0-"},
        {"random.bin", testing::RandomBytes(300000, 4), "-lh0-"},
        {"text.txt", testing::TextBytes(300000, 4), "-lh5-"},
        {"repetitive.txt", testing::RepeatedBytes(2000000, "xyz"), "-lh5-"},
    };
    TempDir dir;
    for (const MethodCase& c : cases) {
        WriteFileBytes(dir / c.name, c.data);
        ASSERT_TRUE(AddFile(dir / "a.lzh", dir / c.name).ok());
    }
    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.headers.size(), std::size(cases));
    for (std::size_t i = 0; i < l.headers.size(); ++i) {
        const MemberHeader& h = l.headers[i];
        EXPECT_EQ(h.method, cases[i].method) << cases[i].name;
        EXPECT_EQ(h.original_size, cases[i].data.size()) << cases[i].name;
        if (h.method == "-lh5-") {
            EXPECT_LT(h.packed_size, h.original_size) << cases[i].name;
        } else {
            EXPECT_EQ(h.packed_size, h.original_size) << cases[i].name;
        }
    }
    EXPECT_TRUE(l.ends_with_marker);
}

TEST(LhaAdd, StoresEmptyFilesAndNonAsciiNames) {
    TempDir dir;
    const std::string name = "\xe8\xa1\xa8\xe7\xa4\xba.txt";
    WriteFileBytes(dir / name, {});
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / name).ok());
    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.names, std::vector<std::string>{name});
    EXPECT_EQ(l.headers[0].method, "-lh0-");
    EXPECT_EQ(l.headers[0].packed_size, 0u);
    EXPECT_EQ(l.headers[0].code_page, 65001u);
}

TEST(LhaAdd, ExtendsAndReplacesKeepingOtherMembersByteForByte) {
    TempDir dir;
    WriteFileBytes(dir / "one.txt", ToBytes("first version"));
    WriteFileBytes(dir / "two.txt", testing::TextBytes(5000, 1));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt").ok());
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "two.txt").ok());
    const Listed before = List(dir / "a.lzh");
    ASSERT_EQ(before.names, (std::vector<std::string>{"one.txt", "two.txt"}));

    WriteFileBytes(dir / "one.txt", ToBytes("second, longer version"));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt").ok());
    const Listed after = List(dir / "a.lzh");
    ASSERT_EQ(after.names, (std::vector<std::string>{"two.txt", "one.txt"}));
    EXPECT_EQ(after.raw[0], before.raw[1]);
    EXPECT_EQ(after.headers[1].original_size, 22u);
    EXPECT_TRUE(after.ends_with_marker);
}

// Archives from other tools: levels 0, 1 and 2, a member in a subdirectory with the same
// bare name (not the same member), and a member whose only difference is case.
TEST(LhaAdd, ExtendsArchivesOfEveryLevelVerbatim) {
    TempDir dir;
    testing::FixtureMember in_sub = testing::StoredFile("new.txt", ToBytes("sub"), 2);
    in_sub.directory = {'s', 'u', 'b', 0xFF};
    in_sub.os_id = 'U';
    const testing::FixtureMember members[] = {
        testing::StoredFile("zero.txt", ToBytes("level zero"), 0),
        testing::StoredFile("one.txt", ToBytes("level one"), 1),
        testing::StoredFile("new.txt", ToBytes("old content, to be replaced"), 2),
        in_sub,
        testing::StoredFile("NEW.TXT", ToBytes("other case"), 1),
    };
    Bytes archive;
    for (const auto& m : members) {
        const Bytes b = testing::BuildMember(m);
        archive.insert(archive.end(), b.begin(), b.end());
    }
    archive.push_back(0x00);
    archive.insert(archive.end(), {'j', 'u', 'n', 'k'});  // after the end marker: dropped
    WriteFileBytes(dir / "old.lzh", archive);
    ::chmod((dir / "old.lzh").c_str(), 0640);
    WriteFileBytes(dir / "new.txt", ToBytes("new content"));

    const ArchiveResult r = AddFile(dir / "old.lzh", dir / "new.txt");
    ASSERT_TRUE(r.ok()) << r.reason;
    const Listed l = List(dir / "old.lzh");
    ASSERT_EQ(l.names,
              (std::vector<std::string>{"zero.txt", "one.txt", "new.txt", "NEW.TXT", "new.txt"}));
    EXPECT_EQ(l.raw[0], testing::BuildMember(members[0]));
    EXPECT_EQ(l.raw[1], testing::BuildMember(members[1]));
    EXPECT_EQ(l.raw[2], testing::BuildMember(members[3]));
    EXPECT_EQ(l.raw[3], testing::BuildMember(members[4]));
    EXPECT_EQ(l.headers[4].original_size, 11u);
    EXPECT_TRUE(l.ends_with_marker);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "old.lzh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

struct BadAdd {
    const char* label;
    Bytes archive;       // existing archive content; empty means none
    std::string source;  // relative to the directory
    ArchiveStatus status;
};

// Nothing that fails may change the existing archive or leave a temporary file behind.
TEST(LhaAdd, FailuresLeaveTheArchiveAsItWas) {
    const Bytes good = testing::BuildArchive({testing::StoredFile("keep.txt", ToBytes("keep"))});
    Bytes truncated = good;
    truncated.resize(good.size() - 3);
    Bytes bad_crc = good;
    bad_crc[27] ^= 0xFF;
    const BadAdd cases[] = {
        {"missing source", good, "missing.txt", ArchiveStatus::kBadInput},
        {"source is a directory", good, "subdir", ArchiveStatus::kBadInput},
        {"archive added to itself", good, "a.lzh", ArchiveStatus::kBadInput},
        {"truncated archive", truncated, "file.txt", ArchiveStatus::kBadArchive},
        {"header CRC damaged", bad_crc, "file.txt", ArchiveStatus::kBadArchive},
        {"not an archive", ToBytes("just some text, not LHA"), "file.txt",
         ArchiveStatus::kBadArchive},
        {"zeros", Bytes(100, 0), "file.txt", ArchiveStatus::kBadArchive},
    };
    for (const BadAdd& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFileBytes(dir / "a.lzh", c.archive);
        WriteFileBytes(dir / "file.txt", ToBytes("data"));
        ASSERT_EQ(::mkdir((dir / "subdir").c_str(), 0755), 0);
        const auto entries = testing::ListDir(dir.path());

        const ArchiveResult r = AddFile(dir / "a.lzh", dir / c.source);
        EXPECT_EQ(r.status, static_cast<int>(c.status)) << r.reason;
        EXPECT_FALSE(r.reason.empty());
        EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), c.archive);
        EXPECT_EQ(testing::ListDir(dir.path()), entries);
    }
}

// Opens the FIFO at path for writing unless Done() comes first, so that a reader that blocked
// in open() gets free again: a test that would hang fails instead.
class FifoWatchdog {
  public:
    explicit FifoWatchdog(std::string path)
        : path_(std::move(path)), thread_([this] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
                  fired_ = true;
                  base::UniqueFd writer(::open(path_.c_str(), O_WRONLY | O_CLOEXEC));
              }
          }) {}
    ~FifoWatchdog() { Done(); }

    // True when the watched call blocked and had to be freed.
    bool Done() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
        return fired_;
    }

  private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// A FIFO where the file to add or the archive should be is refused at once: opening it to
// read must not wait for a writer that never comes.
TEST(LhaAdd, AFifoInPlaceOfAFileIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteFileBytes(dir / "file.txt", ToBytes("data"));
    {
        FifoWatchdog watchdog(dir / "fifo");
        const ArchiveResult r = AddFile(dir / "a.lzh", dir / "fifo");
        EXPECT_FALSE(watchdog.Done()) << "the add waited for a writer";
        EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kBadInput)) << r.reason;
        EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
    }
    {
        FifoWatchdog watchdog(dir / "fifo");
        const ArchiveResult r = ExtractAll(dir / "fifo", dir.path());
        EXPECT_FALSE(watchdog.Done()) << "the extraction waited for a writer";
        EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kBadArchive)) << r.reason;
        EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
    }
    EXPECT_EQ(testing::ListDir(dir.path()), (std::vector<std::string>{"fifo", "file.txt"}));
}

TEST(LhaAdd, HandlesNamesAtTheFileSystemLimit) {
    TempDir dir;
    const std::string long_name = std::string(251, 'n') + ".txt";  // 255 bytes, NAME_MAX
    WriteFileBytes(dir / long_name, ToBytes("long"));
    const std::string archive = dir / (std::string(251, 'a') + ".lzh");
    const ArchiveResult r = AddFile(archive, dir / long_name);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(List(archive).names, std::vector<std::string>{long_name});
}

TEST(LhaAdd, FailsClearlyWhenTheArchiveFolderIsMissing) {
    TempDir dir;
    WriteFileBytes(dir / "file.txt", ToBytes("data"));
    const ArchiveResult r = AddFile(dir / "no-such-dir/a.lzh", dir / "file.txt");
    EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kWriteFailed));
    EXPECT_NE(r.reason.find("a.lzh"), std::string::npos) << r.reason;
}

TEST(LhaAdd, ReportsProgressUpToTheFileSize) {
    TempDir dir;
    const Bytes data = testing::RandomBytes(9u << 20, 3);
    WriteFileBytes(dir / "big.bin", data);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    const ArchiveResult r =
        AddFile(dir / "a.lzh", dir / "big.bin",
                [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(r.ok()) << r.reason;
    ASSERT_GE(calls.size(), 2u);
    ASSERT_LE(calls.size(), 10u);  // now and then, not per block
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, data.size());
        EXPECT_LE(calls[i].first, data.size());
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, data.size());
}

// Data with nothing to gain is stored as it is read, in one pass, and never compressed: a
// change to bytes already read does not reach the archive, where a compression pass followed
// by a second, storing pass would store the changed bytes.
TEST(LhaAdd, StoresDataThatCannotGainAsItIsRead) {
    TempDir dir;
    const Bytes data = testing::RandomBytes(6u << 20, 7);
    WriteFileBytes(dir / "photo.jpg", data);
    bool changed = false;
    const ArchiveResult r =
        AddFile(dir / "a.lzh", dir / "photo.jpg", [&](std::uint64_t done, std::uint64_t) {
            if (!changed && done < data.size()) {
                changed = true;
                base::UniqueFd fd(::open((dir / "photo.jpg").c_str(), O_WRONLY));
                const Bytes zeros(4096, 0);
                ASSERT_TRUE(base::PwriteAll(fd.get(), zeros.data(), zeros.size(), 0));
            }
        });
    ASSERT_TRUE(r.ok()) << r.reason;
    ASSERT_TRUE(changed);
    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.headers.size(), 1u);
    EXPECT_EQ(l.headers[0].method, "-lh0-");
    EXPECT_TRUE(std::equal(data.begin(), data.end(),
                           l.raw[0].end() - static_cast<long>(data.size()), l.raw[0].end()));
}

// A member that is incompressible only in part is still compressed, wherever the part that
// can gain lies.
TEST(LhaAdd, CompressesAMemberWithAnyPieceThatCanGain) {
    const Bytes noise = testing::RandomBytes(3u << 20, 8);
    const Bytes text = testing::TextBytes(300000, 8);
    Bytes noise_first = noise;
    noise_first.insert(noise_first.end(), text.begin(), text.end());
    Bytes text_first = text;
    text_first.insert(text_first.end(), noise.begin(), noise.end());
    TempDir dir;
    WriteFileBytes(dir / "noise-first.bin", noise_first);
    WriteFileBytes(dir / "text-first.bin", text_first);
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "noise-first.bin").ok());
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "text-first.bin").ok());
    const Listed l = List(dir / "a.lzh");
    ASSERT_EQ(l.headers.size(), 2u);
    for (const MemberHeader& h : l.headers) {
        EXPECT_EQ(h.method, "-lh5-");
        EXPECT_LT(h.packed_size, noise.size() + text.size() / 2);
    }
    TempDir out;
    const ArchiveResult r = ExtractAll(dir / "a.lzh", out.path());
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_TRUE(ReadFileBytes(out / "noise-first.bin") == noise_first);
    EXPECT_TRUE(ReadFileBytes(out / "text-first.bin") == text_first);
}

// Compression that starts from the top after megabytes stored does not take the progress back.
TEST(LhaAdd, ProgressNeverGoesBackWhenCompressionStartsLate) {
    Bytes data = testing::RandomBytes(9u << 20, 16);
    const Bytes text = testing::TextBytes(300000, 16);
    data.insert(data.end(), text.begin(), text.end());
    TempDir dir;
    WriteFileBytes(dir / "late.bin", data);
    std::vector<std::uint64_t> done;
    const ArchiveResult r = AddFile(dir / "a.lzh", dir / "late.bin",
                                    [&](std::uint64_t d, std::uint64_t) { done.push_back(d); });
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(List(dir / "a.lzh").headers.at(0).method, "-lh5-");
    ASSERT_GE(done.size(), 3u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), data.size());
}

// Files of every kind packed ahead on several threads give the archive that adding them one
// by one gives, byte for byte, also when the batch passes over some or adds one more.
TEST(LhaAdd, PackingAheadGivesTheSameArchiveAsPackingInTurn) {
    TempDir dir;
    std::vector<std::string> paths;
    auto add_file = [&](const std::string& name, const Bytes& data) {
        WriteFileBytes(dir / name, data);
        paths.push_back(dir / name);
    };
    for (std::uint32_t i = 0; i < 40; ++i) {
        add_file("text" + std::to_string(i) + ".txt", testing::TextBytes(100 + i * 997, i));
    }
    add_file("empty", {});
    add_file("tiny", ToBytes("abc"));
    add_file("noise.bin", testing::RandomBytes(200000, 9));
    add_file("short-noise.bin", testing::RandomBytes(3000, 10));
    add_file("largest-packed-ahead.bin", testing::TextBytes(kMaxPackedInMemory, 11));
    add_file("large.txt", testing::TextBytes(3u << 20, 12));
    add_file("second.txt", testing::TextBytes(5000, 13));
    WriteFileBytes(dir / "not-announced.txt", testing::TextBytes(7000, 14));

    // The batch adds every file but the second and one more at the end.
    std::vector<std::string> added = paths;
    added.erase(added.begin() + 1);
    added.push_back(dir / "not-announced.txt");
    for (const std::string& path : added) {
        ASSERT_TRUE(AddFile(dir / "in-turn.lzh", path).ok()) << path;
    }
    {
        AddAhead ahead(paths, 4);
        for (const std::string& path : added) {
            ASSERT_TRUE(AddFile(dir / "ahead.lzh", path, {}, &ahead).ok()) << path;
        }
    }
    EXPECT_EQ(List(dir / "ahead.lzh").names.size(), added.size());
    EXPECT_TRUE(ReadFileBytes(dir / "ahead.lzh") == ReadFileBytes(dir / "in-turn.lzh"));
}

std::size_t ThreadsOfThisProcess() {
    return testing::ListDir("/proc/self/task").size();
}

// Packing ahead starts threads only where the processors allowed (the affinity mask, as the
// encoder counts them) leave room for them: none on one processor. (Files large enough that
// threads, where they start, are still packing when counted.)
TEST(LhaAdd, PackingAheadFollowsTheAffinityMask) {
    TempDir dir;
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < 4; ++i) {
        paths.push_back(dir / ("f" + std::to_string(i)));
        WriteFileBytes(paths.back(), testing::TextBytes(kMaxPackedInMemory, i));
    }
    std::size_t before = 0, pinned_ahead = 0;
    std::thread pinned([&] {
        ASSERT_TRUE(morvik::testing::PinToOneProcessor());
        before = ThreadsOfThisProcess();
        const AddAhead ahead(paths);
        pinned_ahead = ThreadsOfThisProcess();
    });
    pinned.join();
    EXPECT_EQ(pinned_ahead, before);
    // The pinned thread, joined, may stay listed for a moment.
    const std::size_t alone = ThreadsOfThisProcess();
    const AddAhead ahead(paths, 3);
    EXPECT_GE(ThreadsOfThisProcess(), alone + 2);
}

// Content packed beforehand goes in only while the file still holds it.
TEST(LhaAdd, ContentPackedBeforehandGoesInOnlyWhileTheFileHoldsIt) {
    TempDir dir;
    const Bytes now = testing::TextBytes(20000, 15);
    Bytes before = now;
    before[1000] ^= 0x20;
    WriteFileBytes(dir / "f.txt", now);
    for (const bool same : {true, false}) {
        const PackedMember packed = PackMember(same ? now : before);
        base::UniqueFd file(::open((dir / "f.txt").c_str(), O_RDONLY));
        base::UniqueFd archive(::open((dir / "a.lzh").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644));
        MemberSource source;
        source.fd = file.get();
        source.path = dir / "f.txt";
        source.name = ToBytes("f.txt");
        source.size = now.size();
        source.packed = &packed;
        MemberTarget target;
        target.fd = archive.get();
        target.path = dir / "a.lzh";
        const WrittenMember w = WriteMember(source, target, {});
        EXPECT_EQ(w.method, "-lh5-");
        TempDir out;
        const ArchiveResult r = ExtractAll(dir / "a.lzh", out.path());
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_TRUE(ReadFileBytes(out / "f.txt") == now) << same;
    }
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Extending writes the new member where the end marker was, in the same file; replacing a
// member rewrites the archive into a new one.
TEST(LhaAdd, ExtendsInPlaceAndRewritesOnlyToReplace) {
    TempDir dir;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        WriteFileBytes(dir / name, testing::TextBytes(3000, static_cast<std::uint32_t>(name[1])));
    }
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt").ok());
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "two.txt").ok());
    const Bytes before = ReadFileBytes(dir / "a.lzh");
    const ino_t inode = InodeOf(dir / "a.lzh");

    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "three.txt").ok());
    const Bytes after = ReadFileBytes(dir / "a.lzh");
    EXPECT_EQ(InodeOf(dir / "a.lzh"), inode);
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin()));
    EXPECT_EQ(List(dir / "a.lzh").names,
              (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));

    WriteFileBytes(dir / "one.txt", ToBytes("shorter now"));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt").ok());
    EXPECT_NE(InodeOf(dir / "a.lzh"), inode);
    const Listed l = List(dir / "a.lzh");
    EXPECT_EQ(l.names, (std::vector<std::string>{"two.txt", "three.txt", "one.txt"}));
    EXPECT_EQ(l.headers[2].original_size, 11u);
    EXPECT_TRUE(l.ends_with_marker);
}

// Thrown by a progress callback to stop an add, as the command layer's "stop" does.
struct StopRequested : std::runtime_error {
    StopRequested() : std::runtime_error("stop") {}
};

enum class Failure { kFileSizeLimit, kSourceVanished, kStoppedEarly, kStoppedAtTheEnd };

struct BatchFailure {
    const char* label;
    Failure failure;
    bool replaces;  // the failing file has the name of a member already there
};

// One add in the middle of a batch fails; the archive is as it was before it, byte for byte,
// and the batch goes on: the adds after it land behind the earlier members.
TEST(LhaAdd, AFailedAddInABatchLeavesTheArchiveAsItWas) {
    const BatchFailure cases[] = {
        {"file size limit while extending", Failure::kFileSizeLimit, false},
        {"file size limit while replacing", Failure::kFileSizeLimit, true},
        {"file vanished", Failure::kSourceVanished, false},
        {"stopped during the data", Failure::kStoppedEarly, false},
        {"stopped during the data of a replacement", Failure::kStoppedEarly, true},
        {"stopped after the last byte", Failure::kStoppedAtTheEnd, false},
    };
    for (const BatchFailure& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            WriteFileBytes(dir / name, testing::TextBytes(2000 + 100 * i, i));
            ASSERT_TRUE(AddFile(dir / "a.lzh", dir / name).ok());
            names.push_back(name);
        }
        const Bytes before = ReadFileBytes(dir / "a.lzh");
        const std::string failing = c.replaces ? "f1.txt" : "big.bin";
        // Incompressible, and long enough for progress reports during its data.
        WriteFileBytes(dir / failing, testing::RandomBytes(9u << 20, 7));

        const std::string source = dir / failing;
        switch (c.failure) {
            case Failure::kFileSizeLimit: {
                const morvik::testing::FileSizeLimit limit(before.size() + (1u << 20));
                const ArchiveResult r = AddFile(dir / "a.lzh", source);
                EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kWriteFailed)) << r.reason;
                break;
            }
            case Failure::kSourceVanished: {
                ::unlink(source.c_str());
                const ArchiveResult r = AddFile(dir / "a.lzh", source);
                EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kBadInput)) << r.reason;
                break;
            }
            case Failure::kStoppedEarly:
            case Failure::kStoppedAtTheEnd: {
                const bool at_end = c.failure == Failure::kStoppedAtTheEnd;
                int calls = 0;
                EXPECT_THROW(AddFile(dir / "a.lzh", source,
                                     [&](std::uint64_t done, std::uint64_t total) {
                                         ++calls;
                                         if (!at_end || done == total) {
                                             throw StopRequested();
                                         }
                                     }),
                             StopRequested);
                EXPECT_TRUE(at_end ? calls > 1 : calls == 1) << calls;
                break;
            }
        }
        EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), before);
        for (const std::string& entry : testing::ListDir(dir.path())) {
            EXPECT_NE(entry[0], '.') << "a temporary file was left behind";
        }

        // The batch goes on; the file that failed can be added again, once.
        WriteFileBytes(dir / "after.txt", ToBytes("added after the failure"));
        WriteFileBytes(dir / failing, ToBytes("smaller this time"));
        ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "after.txt").ok());
        ASSERT_TRUE(AddFile(dir / "a.lzh", dir / failing).ok());
        std::vector<std::string> expected = names;
        if (c.replaces) {
            expected.erase(std::find(expected.begin(), expected.end(), failing));
        }
        expected.push_back("after.txt");
        expected.push_back(failing);
        const Listed l = List(dir / "a.lzh");
        EXPECT_EQ(l.names, expected);
        EXPECT_TRUE(l.ends_with_marker);
    }
}

TEST(LhaAdd, AStoppedAddMakesNoNewArchive) {
    TempDir dir;
    WriteFileBytes(dir / "big.bin", testing::RandomBytes(9u << 20, 8));
    EXPECT_THROW(AddFile(dir / "a.lzh", dir / "big.bin",
                         [](std::uint64_t, std::uint64_t) { throw StopRequested(); }),
                 StopRequested);
    EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"big.bin"});
}

// A close that fails after an archive was extended in place (a late write error, on a
// network file system for instance) leaves the file in a state the layout cannot vouch for:
// the add fails, and the next add reads the archive again. Run in a child whose close fails.
TEST(LhaAdd, DISABLED_AFailedCloseAfterExtendingForgetsTheLayout) {
    if (!morvik::testing::InFaultChild()) {
        GTEST_SKIP() << "run with a fault by AFailedCloseAfterExtendingIsReportedAndForgotten";
    }
    TempDir dir;
    LayoutMemory layouts;
    WriteFileBytes(dir / "one.txt", ToBytes("first"));
    WriteFileBytes(dir / "two.txt", ToBytes("second"));
    WriteFileBytes(dir / "three.txt", ToBytes("third"));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt", {}, nullptr, &layouts).ok());
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "two.txt", {}, nullptr, &layouts)
                    .ok());  // in place: closed once
    ASSERT_TRUE(layouts.Remembers());
    const ArchiveResult r = AddFile(dir / "a.lzh", dir / "three.txt", {}, nullptr, &layouts);
    EXPECT_EQ(r.status, static_cast<int>(ArchiveStatus::kWriteFailed)) << r.reason;
    EXPECT_NE(r.reason.find("cannot write the archive"), std::string::npos) << r.reason;
    EXPECT_FALSE(layouts.Remembers());
}

TEST(LhaAdd, AFailedCloseAfterExtendingIsReportedAndForgotten) {
    const morvik::testing::TempDir report;
    const auto child = morvik::testing::RunTestInChild(
        "LhaAdd.DISABLED_AFailedCloseAfterExtendingForgetsTheLayout",
        {.call = "close", .nth = 2, .path = "a.lzh"}, report / "report");
    EXPECT_EQ(child.exit_code, 0) << child.out;
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
    EXPECT_EQ(morvik::testing::InjectedFaults(report / "report"), 1);
}

// Makes a new archive in the folder named by MORVIK_ADD_DIR; run in a child that is killed
// while it writes.
TEST(LhaAdd, DISABLED_MakesANewArchiveInTheGivenFolder) {
    if (!morvik::testing::InFaultChild()) {
        GTEST_SKIP() << "run by AKilledAddLeavesATemporaryTheNextAddRemoves";
    }
    const std::string dir = std::getenv("MORVIK_ADD_DIR");
    EXPECT_TRUE(AddFile(dir + "/a.lzh", dir + "/big.bin").ok());
}

// A kill while a new archive is written (the desktop program packs beside the chosen file)
// leaves its temporary under a name that tells its owner, and the next add into that folder
// removes it.
TEST(LhaAdd, AKilledAddLeavesATemporaryTheNextAddRemoves) {
    TempDir dir;
    WriteFileBytes(dir / "big.bin", testing::RandomBytes(3u << 20, 9));
    WriteFileBytes(dir / "small.txt", ToBytes("small"));
    const morvik::testing::TempDir report;
    const auto child =
        morvik::testing::RunTestInChild("LhaAdd.DISABLED_MakesANewArchiveInTheGivenFolder",
                                        {.call = "pwrite", .nth = 2, .path = "/.", .kill = true},
                                        report / "report", {"MORVIK_ADD_DIR=" + dir.path()});
    ASSERT_EQ(child.exit_code, 128 + SIGKILL) << child.out;
    std::vector<std::string> left;
    for (const std::string& name : testing::ListDir(dir.path())) {
        if (name != "big.bin" && name != "small.txt") {
            left.push_back(name);
        }
    }
    ASSERT_EQ(left.size(), 1u) << "the killed add left no temporary";
    EXPECT_TRUE(base::IsStaleTemporaryName(left[0], base::kHiddenTempPrefix)) << left[0];

    base::ForgetCleanedDirectories();
    ASSERT_TRUE(AddFile(dir / "other.lzh", dir / "small.txt").ok());
    EXPECT_EQ(testing::ListDir(dir.path()),
              (std::vector<std::string>{"big.bin", "other.lzh", "small.txt"}));
}

// What an add remembers of an archive must not outlive a change by another program, even one
// that keeps the archive's size.
TEST(LhaAdd, SeesChangesByOthersBetweenAdds) {
    TempDir dir;
    LayoutMemory layouts;
    WriteFileBytes(dir / "one.txt", ToBytes("data"));
    WriteFileBytes(dir / "two.txt", ToBytes("more"));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt", {}, nullptr, &layouts).ok());
    const Bytes ours = ReadFileBytes(dir / "a.lzh");

    // Same size, same inode, another name: "two.txt" is now in the archive.
    const Bytes rebuilt = testing::BuildArchive({testing::StoredFile("two.txt", ToBytes("data"))});
    ASSERT_EQ(rebuilt.size(), ours.size());
    {
        base::UniqueFd fd(::open((dir / "a.lzh").c_str(), O_WRONLY));
        ASSERT_TRUE(base::PwriteAll(fd.get(), rebuilt.data(), rebuilt.size(), 0));
    }
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "two.txt", {}, nullptr, &layouts).ok());
    EXPECT_EQ(List(dir / "a.lzh").names, std::vector<std::string>{"two.txt"});

    // A longer archive written over it.
    WriteFileBytes(dir / "a.lzh",
                   testing::BuildArchive({testing::StoredFile("x.txt", ToBytes("x")),
                                          testing::StoredFile("y.txt", ToBytes("y"))}));
    ASSERT_TRUE(AddFile(dir / "a.lzh", dir / "one.txt", {}, nullptr, &layouts).ok());
    EXPECT_EQ(List(dir / "a.lzh").names, (std::vector<std::string>{"x.txt", "y.txt", "one.txt"}));
}

}  // namespace
}  // namespace morvik::archiver
