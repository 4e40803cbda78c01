#include "settings/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/posix_io.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace morvik::settings {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;
using Status = ReadResult::Status;

// The value of a read that found its key; "(not found)" otherwise.
bool WriteOk(const std::string& path, std::string_view section, std::string_view key,
             std::string_view value) {
    return WriteIniValue(path, section, key, value).ok;
}

std::string base_text(int error_number) {
    return morvik::base::ErrnoText(error_number);
}

std::string Found(const ReadResult& read) {
    return read.status == Status::kFound ? read.value : "(not found)";
}

TEST(IniFile, LooksUpSectionsAndKeysWithoutRegardToCaseAndBlanks) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path,
              "; a comment\n"
              "[  Default ]\n"
              "  Path =  /home/u/work  \n"
              ";lha-a=7\n"
              "LHA-A=1\n"
              "lha-a=2\n"
              "[DEFAULT]\n"
              "EXTRA=second section of the same name is never read\n");
    EXPECT_EQ(Found(ReadIniValue(path, "DEFAULT", "PATH")), "/home/u/work");
    EXPECT_EQ(Found(ReadIniValue(path, "default", "lha-a")), "1");  // the first key wins
    EXPECT_EQ(ReadIniValue(path, "DEFAULT", "EXTRA").status, Status::kMissing);
    EXPECT_EQ(ReadIniValue(path, "DEFAUTL", "PATH").status, Status::kMissing);
    EXPECT_EQ(ReadIniValue(dir / "missing.ini", "DEFAULT", "PATH").status, Status::kMissing);
}

TEST(IniFile, WritesInPlaceAndLeavesEveryOtherLineAlone) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path,
              "; keep me\n"
              "[PUBCODE LIST]\n"
              "owner = old\n"
              "\n"
              "[Other]\n"
              "x=1 ; not a comment here\n");
    ASSERT_TRUE(WriteOk(path, "pubcode list", "OWNER", "NEW"));
    ASSERT_TRUE(WriteOk(path, "PUBCODE LIST", "SECOND", "2"));
    ASSERT_TRUE(WriteOk(path, "DEFAUTL", "WX", "300"));
    EXPECT_EQ(ReadFile(path),
              "; keep me\n"
              "[PUBCODE LIST]\n"
              "OWNER=NEW\n"
              "SECOND=2\n"
              "\n"
              "[Other]\n"
              "x=1 ; not a comment here\n"
              "[DEFAUTL]\n"
              "WX=300\n");
}

TEST(IniFile, KeepsWindowsLineEndings) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "[A]\r\nk=v\r\n");
    ASSERT_TRUE(WriteOk(path, "A", "k", "w"));
    ASSERT_TRUE(WriteOk(path, "B", "n", "1"));
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=w\r\n[B]\r\nn=1\r\n");
    EXPECT_EQ(Found(ReadIniValue(path, "A", "K")), "w");
}

TEST(IniFile, CreatesTheFileAndItsDirectoriesOnTheFirstWrite) {
    TempDir dir;
    const std::string path = dir / "config/deeper/vembra.ini";
    ASSERT_TRUE(WriteOk(path, "PUBCODE LIST", "OWNER", "CODE"));
    EXPECT_EQ(ReadFile(path), "[PUBCODE LIST]\nOWNER=CODE\n");
}

TEST(IniFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "[A]\nk=v\n");
    {
        const morvik::testing::FileSizeLimit limit(4);
        const WriteResult result = WriteIniValue(path, "A", "k", "a longer value");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, base_text(EFBIG));
    }
    EXPECT_EQ(ReadFile(path), "[A]\nk=v\n");
    // Beside the file only its lock file, which every write leaves.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.ini", "a.ini.lock"}));
}

// Two programs writing one settings file at once (the desktop program stores PATH at every
// change of directory while vembra-cli registers a code): every key that either wrote is
// there afterwards.
TEST(IniFile, ConcurrentWritersFromTwoProcessesLoseNoKey) {
    TempDir dir;
    const std::string path = dir / "vembra.ini";
    constexpr int kKeysEach = 150;
    std::vector<pid_t> writers;
    for (const char* prefix : {"A", "B"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool all_ok = true;
            for (int i = 0; i < kKeysEach; ++i) {
                const std::string key = std::string(prefix) + std::to_string(i);
                all_ok = WriteIniValue(path, "DEFAULT", key, "v" + key).ok && all_ok;
            }
            ::_exit(all_ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    int lost = 0;
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kKeysEach; ++i) {
            const std::string key = std::string(prefix) + std::to_string(i);
            lost += Found(ReadIniValue(path, "DEFAULT", key)) == "v" + key ? 0 : 1;
        }
    }
    EXPECT_EQ(lost, 0);
}

// A writer that cannot have the lock, because another one keeps it, fails and says so; it
// never drops the write silently, and never writes without the lock.
TEST(IniFile, AWriteThatCannotHaveTheLockFailsWithAReason) {
    TempDir dir;
    const std::string path = dir / "vembra.ini";
    WriteFile(path, "[A]\nk=v\n");
    const morvik::base::UniqueFd held(::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_TRUE(held.valid());
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    const WriteResult result = WriteIniValue(path, "A", "k", "new");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("locked"), std::string::npos) << result.reason;
    EXPECT_EQ(ReadFile(path), "[A]\nk=v\n");
}

// A settings file kept elsewhere and linked into place stays a link: the file it points to
// gets the new content, also through a chain of links and one that points nowhere yet.
TEST(IniFile, WritesThroughASymbolicLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "dotfiles");
    WriteFile(dir / "dotfiles/vembra.ini", "[A]\nk=v\n");
    std::filesystem::create_symlink("dotfiles/vembra.ini", dir / "chain.ini");
    std::filesystem::create_symlink(dir / "chain.ini", dir / "vembra.ini");
    ASSERT_TRUE(WriteOk(dir / "vembra.ini", "A", "k", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "vembra.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.ini"));
    EXPECT_EQ(ReadFile(dir / "dotfiles/vembra.ini"), "[A]\nk=new\n");

    std::filesystem::create_symlink("dotfiles/later.ini", dir / "later.ini");
    ASSERT_TRUE(WriteOk(dir / "later.ini", "A", "k", "first"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "later.ini"));
    EXPECT_EQ(ReadFile(dir / "dotfiles/later.ini"), "[A]\nk=first\n");

    std::filesystem::create_symlink("loop.ini", dir / "loop.ini");
    EXPECT_FALSE(WriteOk(dir / "loop.ini", "A", "k", "x"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop.ini"));
}

// A file made read-only (0444) is not replaced behind the person's back, not even by root,
// whom no permission check stops.
TEST(IniFile, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const std::string path = dir / "vembra.ini";
    WriteFile(path, "[A]\nk=v\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const WriteResult result = WriteIniValue(path, "A", "k", "new");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, base_text(EACCES));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(path), "[A]\nk=v\n");
}

// A value with a line end would write lines of its own: a folder name ending in
// "\n[PUBCODE LIST]\nOWNER=x" stored as PATH would register another owner.
TEST(IniFile, RefusesLineEndsAnywhereAndWritesNothing) {
    struct Case {
        std::string_view section, key, value;
    };
    const Case cases[] = {
        {"DEFAULT", "PATH", "/home/u\n[PUBCODE LIST]\nOWNER=x"},
        {"DEFAULT", "PATH", "/home/u\r[PUBCODE LIST]"},
        {"DEFAULT", "PATH", "ends with a line end\n"},
        {"DEFAULT", "PATH\nOWNER", "x"},
        {"DEFAULT]\n[PUBCODE LIST", "OWNER", "x"},
    };
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "[PUBCODE LIST]\nOWNER=mine\n");
    for (const Case& c : cases) {
        const WriteResult result = WriteIniValue(path, c.section, c.key, c.value);
        EXPECT_FALSE(result.ok) << c.value;
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_EQ(ReadFile(path), "[PUBCODE LIST]\nOWNER=mine\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.ini"));
    EXPECT_FALSE(WriteIniValue(dir / "b.ini", "DEFAULT", "PATH", "a\nb").ok);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.ini"));
}

// Only a file that does not exist is missing. Any other failure to read it is an error, and a
// write must not then replace the file with a one-key file.
class UnreadableSettings : public ::testing::Test {
  protected:
    TempDir dir;

    struct Place {
        std::string name;
        std::string path;
    };

    // Settings paths that exist or cannot be looked at, and cannot be read as a file.
    std::vector<Place> Places() {
        std::vector<Place> places;
        places.push_back({"a directory", dir / "dir.ini"});
        std::filesystem::create_directory(places.back().path);
        WriteFile(dir / "plain", "x");
        places.push_back({"below a regular file (ENOTDIR)", dir / "plain/vembra.ini"});
        places.push_back({"a FIFO", dir / "fifo.ini"});
        EXPECT_EQ(::mkfifo(places.back().path.c_str(), 0600), 0);
        if (::geteuid() != 0) {  // root reads a file whatever its mode says
            places.push_back({"a file without read permission (EACCES)", dir / "locked.ini"});
            WriteFile(places.back().path, "[PUBCODE LIST]\nOWNER=mine\n");
            ::chmod(places.back().path.c_str(), 0200);
        }
        return places;
    }
};

TEST_F(UnreadableSettings, ReadingFailsWithAReasonInsteadOfReportingAMissingKey) {
    for (const Place& place : Places()) {
        // A FIFO without a writer would block a plain open for ever.
        const ReadResult read = ReadIniValue(place.path, "PUBCODE LIST", "OWNER");
        EXPECT_EQ(read.status, Status::kFailed) << place.name;
        EXPECT_FALSE(read.reason.empty()) << place.name;
    }
}

TEST_F(UnreadableSettings, WritingIsRefusedAndTheFileStaysAsItWas) {
    for (const Place& place : Places()) {
        struct stat before {};
        const bool existed = ::lstat(place.path.c_str(), &before) == 0;
        const WriteResult result = WriteIniValue(place.path, "PUBCODE LIST", "OWNER", "NEW");
        EXPECT_FALSE(result.ok) << place.name;
        EXPECT_FALSE(result.reason.empty()) << place.name;
        struct stat after {};
        EXPECT_EQ(::lstat(place.path.c_str(), &after) == 0, existed) << place.name;
        if (existed) {
            EXPECT_EQ(after.st_ino, before.st_ino) << place.name;
            EXPECT_EQ(after.st_mode, before.st_mode) << place.name;
        }
    }
    // No temporary file was left behind either.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

}  // namespace
}  // namespace morvik::settings
