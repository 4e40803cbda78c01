/*
 * Checks how Profile keeps settings in an INI file and what it answers when the file, a key or a
 * value is not as expected. A Profile test points the object at a file in its own TempDir, goes in
 * through typed keys or plain section and key names, and compares the answers with text put into
 * or read from the file directly. Going round Profile like this pins the exact bytes on disk, not
 * just a round trip. The last test covers how the file's path follows from the program name and
 * the environment.
 */
#include "settings/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "support/temp_dir.h"

namespace morvik::settings {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

TEST(Profile, MissingFileGivesEveryDefault) {
    TempDir dir;
    const Profile profile(dir / "vembra.ini");
    EXPECT_EQ(profile.Get(kOwnerCode), "");
    EXPECT_EQ(profile.Get(kWindowWidth), 168);
    EXPECT_EQ(profile.Get(kWindowWidthForStatusPane), 172);
    EXPECT_EQ(profile.Get(kWindowHeight), 255);
    EXPECT_EQ(profile.Get(kHidePasswordInput), 0);
    EXPECT_EQ(profile.Get(kDeleteOriginal), 2);
    EXPECT_EQ(profile.Get(kDeleteEncrypted), 2);
    EXPECT_EQ(profile.Get(kLhaCompress), 0);
    EXPECT_EQ(profile.Get(kLhaExtract), 0);
    EXPECT_EQ(profile.Get(kLhaMode), 1);
    EXPECT_EQ(profile.Get(kBrowserPath), "");
}

struct IntCase {
    const char* value;
    int expected;
};

class ProfileIntValues : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntValues, ReadsLeadingDigitsAsUnsigned16Bits) {
    TempDir dir;
    // The text goes in unaltered, so the empty case makes the line "N=": the key is present
    // without a value and must give 0, whereas 99 would mean it was not found.
    WriteFile(dir / "v.ini", std::string("[DEFAULT]\nN=") + GetParam().value + "\n");
    EXPECT_EQ(Profile(dir / "v.ini").GetProfileInt("DEFAULT", "N", 99), GetParam().expected);
}

// Values wrap modulo 65536: 65536 gives 0 and 65537 gives 1. Blanks before the digits are skipped
// and reading stops at the first character that is no digit, so "3abc" gives 3. "abc" and "-1" do
// not begin with a digit and give 0, not the default.
INSTANTIATE_TEST_SUITE_P(Values, ProfileIntValues,
                         ::testing::Values(IntCase{"7", 7}, IntCase{"  12  ", 12},
                                           IntCase{"65535", 65535}, IntCase{"65536", 0},
                                           IntCase{"65537", 1}, IntCase{"3abc", 3},
                                           IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-1", 0}));

TEST(Profile, WritesIntegersAsSigned16BitText) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    ASSERT_TRUE(profile.Write(kWindowWidth, 300).ok);
    // As a signed 16-bit number 65535 is 65535 - 65536 = -1, and that is the text expected in the
    // file; 300 fits and stays as it is.
    ASSERT_TRUE(profile.WriteProfileInt("DEFAULT", "N", 65535).ok);
    EXPECT_EQ(profile.Get(kWindowWidth), 300);
    EXPECT_EQ(ReadFile(profile.path()), "[DEFAUTL]\nWX=300\n[DEFAULT]\nN=-1\n");
}

TEST(Profile, TheTwoSimilarSectionsAreDistinct) {
    TempDir dir;
    WriteFile(dir / "v.ini", "[DEFAULT]\nWX=300\n");
    const Profile profile(dir / "v.ini");
    // The key's section is spelled DEFAUTL in the file, so the WX under [DEFAULT] is not its value
    // and the default stands. Changing the spelling would cut existing files off from their stored
    // width.
    EXPECT_EQ(profile.Get(kWindowWidth), 168);
    ASSERT_TRUE(profile.Write(kWindowWidth, 200).ok);
    EXPECT_EQ(profile.Get(kWindowWidth), 200);
    EXPECT_EQ(profile.GetProfileInt("DEFAULT", "WX", 0), 300);
}

// A path comes back as long as it was written: a cut one would name another directory. One
// longer than any path the system can open is refused, and the old value stays.
TEST(Profile, StringsComeBackWholeAndTooLongOnesAreRefused) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    // 8 + 300 + 1 + 200 = 509 characters, more than a 256-byte buffer would hold.
    const std::string deep = "/home/u/" + std::string(300, 'x') + "/" + std::string(200, 'y');
    ASSERT_TRUE(profile.Write(kBrowserPath, deep).ok);
    EXPECT_EQ(profile.Get(kBrowserPath), deep);
    EXPECT_EQ(profile.Read(kBrowserPath).value, deep);

    // PATH_MAX counts the terminating null, so PATH_MAX - 1 characters is the longest accepted
    // value and one more is refused.
    const std::string longest(PATH_MAX - 1, 'p');
    ASSERT_TRUE(profile.Write(kBrowserPath, longest).ok);
    EXPECT_EQ(profile.Get(kBrowserPath), longest);
    const WriteResult refused = profile.Write(kBrowserPath, std::string(PATH_MAX, 'q'));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_EQ(profile.Get(kBrowserPath), longest);

    // Written by hand, too long: the default, never a cut value.
    WriteFile(profile.path(), "[DEFAULT]\nPATH=" + std::string(PATH_MAX, 'z') + "\n");
    EXPECT_EQ(profile.Get(kBrowserPath), "");
    EXPECT_EQ(profile.Read(kBrowserPath).value, "");
}

TEST(Profile, EveryReadSeesTheFileAsItIsNow) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    ASSERT_TRUE(profile.Write(kOwnerCode, "FIRST").ok);
    // Changes the file behind the object's back; a value kept in memory from the write would still
    // give "FIRST".
    WriteFile(profile.path(), "[PUBCODE LIST]\nOWNER=CHANGED\n");
    EXPECT_EQ(profile.Get(kOwnerCode), "CHANGED");
}

TEST(Profile, ReadTellsAMissingKeyFromAFileThatCannotBeRead) {
    TempDir dir;
    const Profile missing(dir / "none.ini");
    // A file that does not exist counts as a missing key: ok stays true and the value is empty.
    const StringRead nothing = missing.Read(kOwnerCode);
    EXPECT_TRUE(nothing.ok);
    EXPECT_EQ(nothing.value, "");

    WriteFile(dir / "v.ini", "[PUBCODE LIST]\nOWNER=" + std::string(300, 'c') + "\n");
    const StringRead found = Profile(dir / "v.ini").Read(kOwnerCode);
    EXPECT_TRUE(found.ok);
    EXPECT_EQ(found.value, std::string(300, 'c'));

    // A directory under the settings file's name exists but cannot be read as a file, whatever
    // rights the test runs with.
    std::filesystem::create_directory(dir / "dir.ini");
    const Profile unreadable(dir / "dir.ini");
    const StringRead failed = unreadable.Read(kOwnerCode);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.reason.empty());
    // The plain reads serve display only: they give the default.
    EXPECT_EQ(unreadable.Get(kWindowWidth), 168);
    EXPECT_EQ(unreadable.Get(kOwnerCode), "");
    // And no write can then put a one-key file in the place of what is there.
    const WriteResult written = unreadable.Write(kOwnerCode, "NEW");
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.reason, failed.reason);
}

TEST(Profile, AStringWithALineEndIsRefused) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    ASSERT_TRUE(profile.Write(kOwnerCode, "MINE").ok);
    // Written as it stands, this value would start a new section and bring in a second OWNER line.
    // The refusal must leave the file byte for byte as it was.
    EXPECT_FALSE(profile.Write(kBrowserPath, "/home/u\n[PUBCODE LIST]\nOWNER=x").ok);
    EXPECT_EQ(ReadFile(profile.path()), "[PUBCODE LIST]\nOWNER=MINE\n");
}

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
  public:
    // Keeps the name pointer without copying it, so the name must outlive the object; string
    // literals do. The old value is copied before setenv() runs, since that call may invalidate
    // what getenv() returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        ::setenv(name, value, 1);
    }
    // A variable that was unset before is removed again, not left empty; had_ tells the two cases
    // apart.
    ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(SettingsPath, IsTheProgramNameInTheConfigDirectory) {
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SettingsPathForProgram("/usr/bin/vembra"), "/cfg/vembra.ini");
        EXPECT_EQ(SettingsPathForProgram("other"), "/cfg/other.ini");
        // Both the directory and the extension are dropped before ".ini" is added.
        EXPECT_EQ(SettingsPathForProgram("/opt/x/vembra.bin"), "/cfg/vembra.ini");
    }
    const ScopedEnv home("HOME", "/home/u");
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
    const ScopedEnv xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsPathForProgram("vembra"), "/home/u/.config/vembra.ini");
}

}  // namespace
}  // namespace morvik::settings
