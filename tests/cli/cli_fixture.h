#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "keys/key_code.h"
#include "settings/profile.h"
#include "settings/setting_keys.h"
#include "support/random_bytes.h"

namespace morvik::testing {

// The owner's password in the file tests, and a second person's.
inline constexpr const char* kOwnerPassword = "owner-pass";
inline constexpr const char* kOtherPassword = "other-pass";

inline std::string CodeOf(const std::string& password) {
    return *keys::DeriveKeyCode(password);
}

// One directory per test with the settings file and the folders "in", "out" and "r" (for
// restored files); the owner's code is registered unless a test removes it.
class CliFilesTest : public ::testing::Test {
  protected:
    CliFilesTest() {
        for (const char* sub : {"in", "out", "r"}) {
            std::filesystem::create_directory(dir_.path() / sub);
        }
        SetOwner(CodeOf(kOwnerPassword));
    }

    std::string operator/(std::string_view name) const { return dir_ / name; }
    const TempDir& dir() const { return dir_; }

    void SetOwner(const std::string& code) {
        EXPECT_TRUE(settings::Profile(dir_ / "vembra.ini").Write(settings::kOwnerCode, code).ok);
    }

    // Runs vembra-cli in the test's directory.
    ProgramResult Cli(std::vector<std::string> args, const std::string& input = "") const {
        return RunCli(dir_, std::move(args), input, dir_.path().string());
    }
    ProgramResult Restore(std::vector<std::string> args,
                          const std::string& password = kOwnerPassword) const {
        args.insert(args.begin(), "restore");
        return Cli(std::move(args), password + "\n");
    }

    bool Exists(std::string_view name) const { return std::filesystem::exists(dir_ / name); }
    // The names in a folder of the test's directory, sorted.
    std::vector<std::string> Listing(std::string_view folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    TempDir dir_;
};

}  // namespace morvik::testing
