#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace morvik::settings {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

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
    EXPECT_EQ(ReadIniValue(path, "DEFAULT", "PATH"), "/home/u/work");
    EXPECT_EQ(ReadIniValue(path, "default", "lha-a"), "1");  // the first key wins
    EXPECT_EQ(ReadIniValue(path, "DEFAULT", "EXTRA"), std::nullopt);
    EXPECT_EQ(ReadIniValue(path, "DEFAUTL", "PATH"), std::nullopt);
    EXPECT_EQ(ReadIniValue(dir / "missing.ini", "DEFAULT", "PATH"), std::nullopt);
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
    ASSERT_TRUE(WriteIniValue(path, "pubcode list", "OWNER", "NEW"));
    ASSERT_TRUE(WriteIniValue(path, "PUBCODE LIST", "SECOND", "2"));
    ASSERT_TRUE(WriteIniValue(path, "DEFAUTL", "WX", "300"));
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
    ASSERT_TRUE(WriteIniValue(path, "A", "k", "w"));
    ASSERT_TRUE(WriteIniValue(path, "B", "n", "1"));
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=w\r\n[B]\r\nn=1\r\n");
    EXPECT_EQ(ReadIniValue(path, "A", "K"), "w");
}

TEST(IniFile, CreatesTheFileAndItsDirectoriesOnTheFirstWrite) {
    TempDir dir;
    const std::string path = dir / "config/deeper/vembra.ini";
    ASSERT_TRUE(WriteIniValue(path, "PUBCODE LIST", "OWNER", "CODE"));
    EXPECT_EQ(ReadFile(path), "[PUBCODE LIST]\nOWNER=CODE\n");
}

TEST(IniFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "[A]\nk=v\n");
    {
        const morvik::testing::FileSizeLimit limit(4);
        EXPECT_FALSE(WriteIniValue(path, "A", "k", "a longer value"));
    }
    EXPECT_EQ(ReadFile(path), "[A]\nk=v\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace morvik::settings
