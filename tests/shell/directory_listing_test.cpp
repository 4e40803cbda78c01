/*
 * Tests the rules behind folder navigation without opening a window: what a listing contains, in
 * which order, and how a folder plus an entry becomes one absolute path. The listing cases use
 * real folders in a temporary directory. The path cases are only text, so the folders they name
 * are never created.
 */
#include "shell/directory_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace morvik::shell {
namespace {

namespace fs = std::filesystem;

TEST(ListSubdirectoriesTest, SortedByBytesWithoutHiddenOnesOrFiles) {
    testing::TempDir dir;
    for (const char* name : {"beta", "Alpha", "alpha", ".hidden", "10", "2", "with space"}) {
        fs::create_directory(dir.path() / name);
    }
    std::ofstream(dir / "file.txt") << "x";
    fs::create_directory_symlink(dir.path() / "beta", dir.path() / "link-to-beta");
    fs::create_symlink(dir.path() / "file.txt", dir.path() / "link-to-file");
    // Byte order puts "10" before "2" and capitals before small letters. A link to a folder counts
    // as a folder, a link to a file does not.
    EXPECT_EQ(ListSubdirectories(dir.path().string()),
              (std::vector<std::string>{"10", "2", "Alpha", "alpha", "beta", "link-to-beta",
                                        "with space"}));
}

TEST(ListSubdirectoriesTest, AnEmptyDirectoryHasNoEntriesAndAMissingOneCannotBeListed) {
    testing::TempDir dir;
    EXPECT_EQ(ListSubdirectories(dir.path().string()), std::vector<std::string>{});
    // std::nullopt keeps a folder that cannot be listed apart from an empty one.
    EXPECT_EQ(ListSubdirectories(dir / "gone"), std::nullopt);
    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(ListSubdirectories(dir / "file"), std::nullopt);
}

TEST(ResolveDirectoryTest, EntriesAndPathsBecomeAbsolutePaths) {
    struct Case {
        const char* from;
        const char* entry;
        const char* expected;
    };
    // An absolute entry replaces the folder, so "/a" with "//b//c" gives "/b/c", and ".." at the
    // root stays at the root.
    for (const Case& c :
         {Case{"/home/user", "docs", "/home/user/docs"}, Case{"/home/user", "..", "/home"},
          Case{"/home", "..", "/"}, Case{"/", "..", "/"}, Case{"/home/user", "/tmp/", "/tmp"},
          Case{"/home/user", "./a/../b", "/home/user/b"}, Case{"/home/user", "", "/home/user"},
          Case{"/a", "//b//c", "/b/c"}}) {
        EXPECT_EQ(ResolveDirectory(c.from, c.entry), c.expected) << c.from << " + " << c.entry;
    }
    EXPECT_EQ(ParentDirectory("/a/b"), "/a");
    EXPECT_EQ(ParentDirectory("/"), "/");
}

}  // namespace
}  // namespace morvik::shell
