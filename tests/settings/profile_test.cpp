#include "settings/profile.h"

#include <gtest/gtest.h>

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
    WriteFile(dir / "v.ini", std::string("[DEFAULT]\nN=") + GetParam().value + "\n");
    EXPECT_EQ(Profile(dir / "v.ini").GetProfileInt("DEFAULT", "N", 99), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ProfileIntValues,
                         ::testing::Values(IntCase{"7", 7}, IntCase{"  12  ", 12},
                                           IntCase{"65535", 65535}, IntCase{"65536", 0},
                                           IntCase{"65537", 1}, IntCase{"3abc", 3},
                                           IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-1", 0}));

TEST(Profile, WritesIntegersAsSigned16BitText) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    ASSERT_TRUE(profile.Write(kWindowWidth, 300));
    ASSERT_TRUE(profile.WriteProfileInt("DEFAULT", "N", 65535));
    EXPECT_EQ(profile.Get(kWindowWidth), 300);
    EXPECT_EQ(ReadFile(profile.path()), "[DEFAUTL]\nWX=300\n[DEFAULT]\nN=-1\n");
}

TEST(Profile, TheTwoSimilarSectionsAreDistinct) {
    TempDir dir;
    WriteFile(dir / "v.ini", "[DEFAULT]\nWX=300\n");
    const Profile profile(dir / "v.ini");
    EXPECT_EQ(profile.Get(kWindowWidth), 168);
    profile.Write(kWindowWidth, 200);
    EXPECT_EQ(profile.Get(kWindowWidth), 200);
    EXPECT_EQ(profile.GetProfileInt("DEFAULT", "WX", 0), 300);
}

TEST(Profile, StringsAreCutTo259Characters) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    profile.Write(kBrowserPath, std::string(300, 'x'));
    EXPECT_EQ(profile.Get(kBrowserPath), std::string(259, 'x'));
}

TEST(Profile, EveryReadSeesTheFileAsItIsNow) {
    TempDir dir;
    const Profile profile(dir / "v.ini");
    profile.Write(kOwnerCode, "FIRST");
    WriteFile(profile.path(), "[PUBCODE LIST]\nOWNER=CHANGED\n");
    EXPECT_EQ(profile.Get(kOwnerCode), "CHANGED");
}

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        ::setenv(name, value, 1);
    }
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
        EXPECT_EQ(SettingsPathForProgram("/opt/x/vembra.bin"), "/cfg/vembra.ini");
    }
    const ScopedEnv home("HOME", "/home/u");
    const ScopedEnv xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsPathForProgram("vembra"), "/home/u/.config/vembra.ini");
}

}  // namespace
}  // namespace morvik::settings
