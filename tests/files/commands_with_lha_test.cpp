// The commands with the real LHA archiver: what a person does from end to end.

#include <gtest/gtest.h>

#include "commands_fixture.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;

using Strings = std::vector<std::string>;

class CommandsWithLha : public morvik::testing::CommandsTest {
  protected:
    CommandsWithLha() {
        options_.delete_original = DeleteRuleFromSetting(0);
        options_.delete_encrypted = DeleteRuleFromSetting(0);
        options_.lha_compress = true;
        options_.lha_extract = true;
    }
    ArchiverPort& archiver() override { return lha_; }
    LhaArchiverPort lha_;
};

TEST_F(CommandsWithLha, ACompressedFileComesBackWhenRestoredWithExtraction) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "line " + std::to_string(i % 97) + " of a compressible text\n";
    }
    WriteFile(Data("notes.txt"), text);
    ui_.open_files.push_back(Data("notes.txt"));
    SimpleEncrypt();
    EXPECT_EQ(Entries(Data()), Strings{"notes.txt"});  // the temporary archive is gone
    ASSERT_EQ(Entries(Work()), Strings{"notes.AN"});
    EXPECT_LT(ReadFile(Work("notes.AN")).size(), text.size() / 4);

    std::filesystem::rename(Work("notes.AN"), Other("notes.AN"));
    ui_.open_files.push_back(Other("notes.AN"));
    Restore();
    EXPECT_EQ(Entries(Work()), Strings{"notes.txt"});  // extracted, the archive removed
    EXPECT_EQ(ReadFile(Work("notes.txt")), text);
    ExpectCleanEnd();
}

TEST_F(CommandsWithLha, DroppedFilesPackedTogetherComeBackTogether) {
    mode_ = DropMode::kSimpleEncrypt;
    WriteFile(Data("a.txt"), "first file\n");
    WriteFile(Data("b.bin"), std::string(70000, '\x07'));
    ui_.archive_names = {{DialogResult::kOk, "BOTH.LZH"}};
    Drop({Data("a.txt"), Data("b.bin")});
    ASSERT_EQ(Entries(Cwd()), Strings{"BOTH.AN"});

    mode_ = DropMode::kRestore;
    std::filesystem::rename(Cwd("BOTH.AN"), Other("BOTH.AN"));
    Drop({Other("BOTH.AN")});
    EXPECT_EQ(Entries(Cwd()), Strings{});
    EXPECT_EQ(Entries(Work()), (Strings{"a.txt", "b.bin"}));
    EXPECT_EQ(ReadFile(Work("b.bin")), std::string(70000, '\x07'));
    ExpectCleanEnd();
}

}  // namespace
}  // namespace morvik::files
