#include <gtest/gtest.h>

#include "commands_fixture.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;

using Strings = std::vector<std::string>;

class RestoreCommand : public morvik::testing::CommandsTest {
  protected:
    RestoreCommand() { options_.delete_encrypted = DeleteRuleFromSetting(0); }
};

TEST_F(RestoreCommand, RestoresIntoTheWorkingDirectoryUnderTheStoredName) {
    MakeEncrypted(Other("FOO.AN"), kOwner, "FOO.TXT", "restored text");
    ui_.open_files.push_back(Other("FOO.AN"));
    Restore();
    EXPECT_EQ(ui_.Shown(), (Strings{"cd: " + Work(), "open: 復元するファイルの選択",
                                    "status: " + Other("FOO.AN") + "を復元中...", "status: "}));
    EXPECT_EQ(ReadFile(Work("FOO.TXT")), "restored text");
    EXPECT_TRUE(Exists(Other("FOO.AN")));
    EXPECT_EQ(Entries(Other()), Strings{"FOO.AN"});
}

TEST_F(RestoreCommand, A256ByteFileRestoresToAnEmptyFile) {
    MakeEncrypted(Other("E.AN"), kOwner, "E", "");
    ui_.open_files.push_back(Other("E.AN"));
    Restore();
    EXPECT_EQ(ReadFile(Work("E")), "");
    EXPECT_TRUE(Exists(Work("E")));
}

TEST_F(RestoreCommand, AFileForAnotherCodeIsRefusedAndTheStatusStays) {
    MakeEncrypted(Other("x.AN"), "SomeoneElse", "x", "theirs");
    ui_.open_files.push_back(Other("x.AN"));
    Restore();
    EXPECT_EQ(ui_.Shown(), (Strings{"cd: " + Work(), "open: 復元するファイルの選択",
                                    "status: " + Other("x.AN") + "を復元中...",
                                    "notice: 指定されたパスワードで復元することができません。"}));
    EXPECT_EQ(Entries(Work()), Strings{});
}

TEST_F(RestoreCommand, ExtractsARestoredArchiveAndRemovesIt) {
    MakeEncrypted(Other("FOO.AN"), kOwner, "FOO.LZH", std::string("\0\0-lh5-data", 11));
    options_.lha_extract = true;
    ui_.open_files.push_back(Other("FOO.AN"));
    places_.work_dir = Work();
    Restore();
    EXPECT_EQ(archiver_.calls, (Strings{"extract " + Work("FOO.LZH") + " " + Work()}));
    EXPECT_EQ(Entries(Work()), Strings{"extracted-from-FOO.LZH"});
    EXPECT_NE(std::find(ui_.events.begin(), ui_.events.end(),
                        "status: " + Work("FOO.LZH") + "を解凍中..."),
              ui_.events.end());
}

TEST_F(RestoreCommand, AFailedExtractionKeepsTheArchiveWithAStopNotice) {
    MakeEncrypted(Other("FOO.AN"), kOwner, "FOO.LZH", std::string("\0\0-lh5-data", 11));
    options_.lha_extract = true;
    archiver_.fail_extract = true;
    ui_.open_files.push_back(Other("FOO.AN"));
    Restore();
    EXPECT_EQ(Messages().back(), "stop: " + Work("FOO.LZH") + "の解凍に失敗しました。\nCRC error");
    EXPECT_EQ(Entries(Work()), Strings{"FOO.LZH"});
}

TEST_F(RestoreCommand, ARestoredFileThatIsNoArchiveIsLeftAsItIs) {
    MakeEncrypted(Other("t.AN"), kOwner, "t.LZH", "just text");
    options_.lha_extract = true;
    ui_.open_files.push_back(Other("t.AN"));
    Restore();
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_EQ(ReadFile(Work("t.LZH")), "just text");
}

TEST_F(RestoreCommand, TheDeleteRuleAppliesToTheEncryptedFile) {
    MakeEncrypted(Other("a.AN"), kOwner, "a", "1");
    MakeEncrypted(Other("b.AN"), kOwner, "b", "2");
    options_.delete_encrypted = DeleteRuleFromSetting(1);
    ui_.open_files.push_back(Other("a.AN"));
    Restore();
    EXPECT_FALSE(Exists(Other("a.AN")));

    options_.delete_encrypted = DeleteRuleFromSetting(2);
    ui_.questions.push_back(false);
    ui_.open_files.push_back(Other("b.AN"));
    Restore();
    EXPECT_TRUE(Exists(Other("b.AN")));
    const auto question = std::find(ui_.events.begin(), ui_.events.end(),
                                    "question: " + Other("b.AN") + "を削除しますか？ -> no");
    EXPECT_NE(question, ui_.events.end());
}

TEST_F(RestoreCommand, AnExistingTargetIsNeverOverwritten) {
    MakeEncrypted(Other("a.AN"), kOwner, "a.txt", "new");
    WriteFile(Work("a.txt"), "old");
    options_.delete_encrypted = DeleteRuleFromSetting(1);
    ui_.open_files.push_back(Other("a.AN"));
    Restore();
    EXPECT_EQ(ReadFile(Work("a.txt")), "old");
    EXPECT_TRUE(Exists(Other("a.AN")));
    EXPECT_EQ(Messages().back(), "notice: 復元するファイルと同名のファイルが存在します。\n\"" +
                                     Work("a.txt") + "\"の復元はキャンセルされます。");
}

TEST_F(RestoreCommand, UsesTheCodeOfStartUpNotANewlyRegisteredOne) {
    ASSERT_TRUE(profile_.Write(settings::kOwnerCode, "Registered2").ok);
    MakeEncrypted(Other("n.AN"), "Registered2", "n", "new code");
    ui_.open_files.push_back(Other("n.AN"));
    Restore();
    EXPECT_EQ(Messages().back(), "notice: 指定されたパスワードで復元することができません。");
}

}  // namespace
}  // namespace morvik::files
