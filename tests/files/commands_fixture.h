#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/command_options.h"
#include "files/encrypted_header.h"
#include "files/encryption_step.h"
#include "files/file_commands.h"
#include "files/restore_step.h"
#include "settings/setting_keys.h"
#include "support/fake_archiver.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace morvik::testing {

// The file commands with a scripted person, a fake archiver and three directories: work (the
// path label), data (where chosen and dropped files live) and cwd (the current directory of
// the drops).
class CommandsTest : public ::testing::Test {
  protected:
    static constexpr const char* kOwner = "OwnerCode7";

    CommandsTest() {
        for (const char* sub : {"work", "data", "cwd", "other"}) {
            std::filesystem::create_directory(dir_.path() / sub);
        }
        places_.work_dir = Work();
        places_.current_dir = Cwd();
        EXPECT_TRUE(profile_.Write(settings::kOwnerCode, kOwner).ok);
    }

    std::string Work(const std::string& name = "") const { return Sub("work", name); }
    std::string Data(const std::string& name = "") const { return Sub("data", name); }
    std::string Cwd(const std::string& name = "") const { return Sub("cwd", name); }
    std::string Other(const std::string& name = "") const { return Sub("other", name); }

    // Makes path an encrypted file of content stored as name, for code.
    void MakeEncrypted(const std::string& path, const std::string& code, const std::string& name,
                       const std::string& content) {
        WriteFile(dir_ / "plain.tmp", content);
        ScriptedUi quiet;
        ASSERT_EQ(
            files::RunEncryptionStep({dir_ / "plain.tmp", path, code, name, ""}, quiet).outcome,
            files::StepOutcome::kDone);
        std::filesystem::remove(dir_.path() / "plain.tmp");
    }

    // What an encrypted file holds: its stored name and content, restored with code.
    std::pair<std::string, std::string> Decrypt(const std::string& path,
                                                const std::string& code = kOwner) {
        TempDir out;
        ScriptedUi quiet;
        const auto result = files::RunRestoreStep({path, out.path().string(), "", code, ""}, quiet);
        if (result.outcome != files::StepOutcome::kDone) {
            return {};
        }
        return {std::filesystem::path(result.output_file).filename().string(),
                ReadFile(result.output_file)};
    }

    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
    std::vector<std::string> Entries(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The shown events that are not status texts.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& event : ui_.Shown()) {
            if (!event.starts_with("status: ") && !event.starts_with("cd: ")) {
                messages.push_back(event);
            }
        }
        return messages;
    }
    // The status texts, in order.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> statuses;
        for (const auto& event : ui_.events) {
            if (event.starts_with("status: ")) {
                statuses.push_back(event);
            }
        }
        return statuses;
    }

    // The commands as the desktop program runs them, with the fixture's options and places.
    files::FileCommands Commands() {
        return files::FileCommands({ui_, archiver(), profile_, kOwner});
    }
    void Encrypt() { Commands().Encrypt(options_, places_); }
    void SimpleEncrypt() { Commands().SimpleEncrypt(options_, places_); }
    void Restore() { Commands().Restore(options_, places_); }
    void Drop(const std::vector<std::string>& paths) {
        Commands().Drop(mode_, options_, places_, paths);
    }
    // The archiver the commands use; a test may put in the real one.
    virtual files::ArchiverPort& archiver() { return archiver_; }

    TempDir dir_;
    ScriptedUi ui_;
    FakeArchiver archiver_;
    settings::Profile profile_{dir_ / "vembra.ini"};
    files::CommandOptions options_;
    files::CommandPlaces places_;
    files::DropMode mode_ = files::DropMode::kNone;

  private:
    std::string Sub(const char* sub, const std::string& name) const {
        return name.empty() ? dir_ / sub : dir_ / (std::string(sub) + "/" + name);
    }
};

}  // namespace morvik::testing
