/*
 * Checks the file helpers that keep half-written data from appearing under a final name, and the
 * clean-up of temporaries left behind. NewFile goes through Open, writing, Link and Close, and has
 * no directory entry before Link; ReplaceFileContents swaps in whole new contents. Temporary names
 * carry the tag of the process that made them, so a later run can tell leftovers from files in
 * use. The cleanup registry holds paths to remove until they are unregistered or removed. Most
 * tests compare the full listing of a fresh directory, so a stray file fails them too.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/cleanup_registry.h"
#include "base/temp_owner.h"
#include "support/gone_process.h"
#include "support/temp_dir.h"

namespace morvik::base {
namespace {

using morvik::testing::GonePid;
using morvik::testing::OwnerTagWithPid;
using morvik::testing::ReadFile;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;
using Names = std::vector<std::string>;

// Sorted because directory_iterator promises no order. Hidden entries are listed as well, so a
// forgotten temporary shows up.
Names Listing(const TempDir& dir) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NewFile, HasNoNameUntilLinkedAndThenHoldsWhatWasWritten) {
    TempDir dir;
    NewFile file;
    ASSERT_EQ(file.Open(dir.path().string()), 0);
    ASSERT_TRUE(WriteAll(file.fd(), "whole", 5));
    // The data is already written, yet the directory must still look empty: a crash at this point
    // would leave nothing to clean up.
    EXPECT_EQ(Listing(dir), Names{});
    ASSERT_EQ(file.Link("out"), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(Listing(dir), Names{"out"});
    EXPECT_EQ(ReadFile(dir / "out"), "whole");
}

TEST(NewFile, NeverReplacesAnExistingNameAndCanTakeAnother) {
    TempDir dir;
    WriteFile(dir / "taken", "someone else's");
    NewFile file;
    ASSERT_EQ(file.Open(dir.path().string()), 0);
    ASSERT_TRUE(WriteAll(file.fd(), "ours", 4));
    // Link reports the errno value and leaves the open file usable, so the caller can try another
    // name without writing the data again.
    EXPECT_EQ(file.Link("taken"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "taken"), "someone else's");
    ASSERT_EQ(file.Link("free"), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadFile(dir / "free"), "ours");
}

TEST(NewFile, AFileNeverLinkedLeavesNothing) {
    TempDir dir;
    {
        // The inner scope destroys the file without Link or Close, as an early return after an
        // error would.
        NewFile file;
        ASSERT_EQ(file.Open(dir.path().string()), 0);
        ASSERT_TRUE(WriteAll(file.fd(), "half", 4));
    }
    EXPECT_EQ(Listing(dir), Names{});
    NewFile missing;
    EXPECT_EQ(missing.Open(dir / "no-such-directory"), ENOENT);
}

TEST(ReplaceFileContents, ReplacesWholeKeepsThePermissionsAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir / "settings.ini";
    ASSERT_TRUE(ReplaceFileContents(path, "first"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type from st_mode. A file created here is open to its owner only;
    // one that exists keeps its mode, as the 0640 below shows.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ReplaceFileContents(path, "second, longer"));
    EXPECT_EQ(ReadFile(path), "second, longer");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(dir), Names{"settings.ini"});
    EXPECT_FALSE(ReplaceFileContents(dir / "missing-dir/x.ini", "data"));
}

TEST(TemporaryNames, NameTheirOwnerAndAreStaleOnlyWhenItIsGone) {
    const std::string gone = std::to_string(GonePid());
    const std::string prefix(kHiddenTempPrefix);
    struct Case {
        std::string name;
        bool stale;
    };
    // A stale name needs the right prefix, this host, a process that no longer exists and a random
    // part of letters and digits. Whatever cannot be shown to be abandoned counts as in use,
    // because a wrong true would delete another process's work.
    const Case cases[] = {
        {NewTemporaryName(prefix), false},                             // this process: alive
        {prefix + OwnerTagWithPid(::getpid()) + "abc123", false},      // alive
        {prefix + OwnerTagWithPid(1) + "abc123", false},               // alive, maybe not ours
        {prefix + OwnerTagWithPid(std::stol(gone)) + "abc123", true},  // gone
        {prefix + OwnerTagWithPid(std::stol(gone)) + "XyZ09a", true},  // mkdtemp's letters
        {prefix + "elsewhere.example-" + gone + "-abc123", false},     // another host
        {prefix + OwnerTagWithPid(std::stol(gone)), false},            // no random part
        {prefix + OwnerTagWithPid(std::stol(gone)) + "a.b", false},
        {prefix + "12345", false},  // an older form without an owner
        {prefix + OwnerTagWithPid(0) + "abc123", false},
        {"vembra-cli-" + OwnerTagWithPid(std::stol(gone)) + "abc123", false},  // another prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsStaleTemporaryName(c.name, prefix), c.stale);
    }
    EXPECT_TRUE(NewTemporaryName(prefix).starts_with(prefix + OwnerTag()));
    // Two names made by one process share the prefix and owner tag, so only the random part can
    // keep them apart.
    EXPECT_NE(NewTemporaryName(prefix), NewTemporaryName(prefix));
}

TEST(TemporaryNames, OnlyStaleOnesOfTheGivenPrefixAreRemoved) {
    TempDir dir;
    const std::string stale = "p-" + OwnerTagWithPid(GonePid()) + "aaaaaa";
    const std::string live = NewTemporaryName("p-");
    WriteFile(dir / (stale + "1"), "left by a kill");
    // A stale directory must go together with its contents, so this one is given a file.
    std::filesystem::create_directory(dir / (stale + "2"));
    WriteFile(dir / (stale + "2") + "/member", "inside");
    WriteFile(dir / live, "in use");
    WriteFile(dir / "target", "not ours");
    // The link has a stale name but points at a file that must survive. The link itself is left in
    // place too, which is why the count below is 2 and not 3.
    std::filesystem::create_symlink(dir / "target", dir / (stale + "3"));
    EXPECT_EQ(RemoveStaleTemporaries(dir.path().string(), "p-"), 2);
    EXPECT_EQ(Listing(dir), (Names{live, stale + "3", "target"}));
    EXPECT_EQ(ReadFile(dir / "target"), "not ours");
}

TEST(CleanupRegistry, RemovesWhatIsRegisteredAndNothingElse) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    std::filesystem::create_directory(dir / "tree");
    WriteFile(dir / "tree/leaf", "y");
    WriteFile(dir / "kept", "z");
    WriteFile(dir / "unregistered", "w");
    // Registration only records the path; nothing is deleted until RemoveRegisteredForCleanup
    // runs. The tree is registered by its top directory alone, and its leaf must go with it.
    RegisterForCleanup(dir / "file");
    RegisterForCleanup(dir / "tree");
    RegisterForCleanup(dir / "unregistered");
    UnregisterFromCleanup(dir / "unregistered");
    RemoveRegisteredForCleanup();
    EXPECT_EQ(Listing(dir), (Names{"kept", "unregistered"}));
    // Forgotten once removed: a later file of the same name stays.
    WriteFile(dir / "file", "new");
    // The first call emptied the registry, so this one has nothing to remove. If paths stayed
    // registered, the new file would be lost.
    RemoveRegisteredForCleanup();
    EXPECT_EQ(ReadFile(dir / "file"), "new");
}

}  // namespace
}  // namespace morvik::base
