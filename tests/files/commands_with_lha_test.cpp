// The commands with the real LHA archiver: what a person does from end to end.

#include <gtest/gtest.h>

#include "archiver/lha_archiver.h"
#include "commands_fixture.h"
#include "support/fault_injection.h"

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
}

// A batch of adds into one archive reads the archive once: the port keeps what the last
// add found of it for the next.
TEST_F(CommandsWithLha, ThePortRemembersTheArchiveItExtendedLast) {
    WriteFile(Data("one.txt"), "one");
    WriteFile(Data("two.txt"), "two");
    EXPECT_FALSE(lha_.layouts().Remembers());
    ASSERT_TRUE(lha_.Add(Work("a.lzh"), Data("one.txt"), {}).ok());
    ASSERT_TRUE(lha_.Add(Work("a.lzh"), Data("two.txt"), {}).ok());  // extended in place
    EXPECT_TRUE(lha_.layouts().Remembers());
    EXPECT_FALSE(LhaArchiverPort().layouts().Remembers());  // each port its own
}

// A restored a.LZH holding a member a.LZH, with the delete rule on: once the encrypted file
// is deleted, the archive or the member is the only copy, and the name must keep one of them
// whatever fails. Run by the test below in a child process whose system calls fail.
TEST_F(CommandsWithLha, DISABLED_AMemberNamedLikeItsArchiveKeepsOneOfTheTwo) {
    if (!morvik::testing::InFaultChild()) {
        GTEST_SKIP() << "run with a fault by AMemberNamedLikeItsArchiveSurvivesFailures";
    }
    const std::string member = "the member, which is no archive";
    WriteFile(Other("a.LZH"), member);
    ASSERT_TRUE(archiver::AddFile(Data("a.LZH"), Other("a.LZH")).ok());
    const std::string archive = ReadFile(Data("a.LZH"));
    std::filesystem::remove(Other("a.LZH"));
    MakeEncrypted(Other("a.AN"), kOwner, "a.LZH", archive);
    options_.delete_encrypted = DeleteRuleFromSetting(1);
    ui_.open_files.push_back(Other("a.AN"));
    Restore();
    ASSERT_TRUE(Exists(Work("a.LZH"))) << "neither the archive nor the member is left";
    const std::string left = ReadFile(Work("a.LZH"));
    EXPECT_TRUE(left == archive || left == member);
    EXPECT_FALSE(Exists(Other("a.AN"))) << "the delete rule did not apply";
    EXPECT_EQ(Entries(Work()), Strings{"a.LZH"});
}

TEST(CommandsWithLhaFaults, AMemberNamedLikeItsArchiveSurvivesFailures) {
    using morvik::testing::Fault;
    struct Case {
        const char* label;
        Fault fault;
        bool met;
    };
    const Case cases[] = {
        {"nothing fails", {}, false},
        // The restore names a.LZH by the first link; a second would be the member's, made
        // after the archive had gone.
        {"a second link to a.LZH",
         {.call = "linkat", .nth = 2, .error = ENOSPC, .path = "a.LZH"},
         false},
        {"the member's link beside the archive",
         {.call = "linkat", .error = ENOSPC, .path = ".morvik-"},
         true},
        {"the rename over the archive", {.call = "renameat", .path = "a.LZH"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const morvik::testing::TempDir report;
        const auto child = morvik::testing::RunTestInChild(
            "CommandsWithLha.DISABLED_AMemberNamedLikeItsArchiveKeepsOneOfTheTwo", c.fault,
            report / "report");
        EXPECT_EQ(child.exit_code, 0) << child.out;
        EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
        if (c.met) {
            EXPECT_GE(morvik::testing::InjectedFaults(report / "report"), 1)
                << "the fault was never met";
        }
    }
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
}

// A stop while the archiver packs a file (noticed at its next progress report: inside a large
// file, or only once a small one is in): nothing more is deleted or encrypted, an archive of the
// command's own goes, an archive that was there before keeps what it held, and the command ends
// without a message.
struct PackStopCase {
    const char* name;
    LhaMode mode;
    bool archive_existed;
    std::size_t size;
    friend void PrintTo(const PackStopCase& c, std::ostream* os) { *os << c.name; }
};

class StopWhilePacking : public CommandsWithLha,
                         public ::testing::WithParamInterface<PackStopCase> {};

TEST_P(StopWhilePacking, LeavesNoArchiveOfItsOwnAndTheInputsAsTheyWere) {
    mode_ = DropMode::kSimpleEncrypt;
    options_.lha_mode = GetParam().mode;
    options_.delete_original = DeleteRule::kDelete;
    const std::string archive = GetParam().mode == LhaMode::kOneArchive ? "ALL.LZH" : "a.LZH";
    StopToken stop;
    struct StoppingUi : morvik::testing::ScriptedUi {
        StopToken* stop = nullptr;
        void ShowProgress(std::uint64_t done, std::uint64_t total) override {
            ScriptedUi::ShowProgress(done, total);
            stop->RequestStop();
        }
    } person;
    person.stop = &stop;
    person.archive_names = {{DialogResult::kOk, archive}};
    if (GetParam().archive_existed) {
        WriteFile(Other("old.txt"), "an earlier member\n");
        ASSERT_TRUE(lha_.Add(Cwd(archive), Other("old.txt"), {}).ok());
        person.questions = {true};  // add to it
    }
    const std::string text(GetParam().size, 't');
    WriteFile(Data("a.txt"), text);
    FileCommands({person, lha_, profile_, kOwner, &stop})
        .Drop(mode_, options_, places_, {Data("a.txt")});

    EXPECT_GE(person.progress_reports, 1);
    EXPECT_TRUE(Exists(Data("a.txt")) && ReadFile(Data("a.txt")) == text);
    if (GetParam().archive_existed) {
        EXPECT_EQ(Entries(Cwd()), Strings{archive});
        EXPECT_NE(ReadFile(Cwd(archive)).find("an earlier member"), std::string::npos);
    } else {
        EXPECT_EQ(Entries(Cwd()), Strings{});
    }
    for (const std::string& event : person.Shown()) {
        EXPECT_FALSE(event.starts_with("notice: ") || event.starts_with("stop: ")) << event;
    }
    EXPECT_EQ(person.Shown().back(), "status: ");
}

constexpr std::size_t kSmall = 300000;
constexpr std::size_t kLarge = 10u << 20;  // past the archiver's second progress report

INSTANTIATE_TEST_SUITE_P(
    Packings, StopWhilePacking,
    ::testing::Values(PackStopCase{"ArchiveEachSmall", LhaMode::kArchiveEach, false, kSmall},
                      PackStopCase{"ArchiveEachLarge", LhaMode::kArchiveEach, false, kLarge},
                      PackStopCase{"ArchiveEachExisting", LhaMode::kArchiveEach, true, kSmall},
                      PackStopCase{"OneArchiveSmall", LhaMode::kOneArchive, false, kSmall},
                      PackStopCase{"OneArchiveLarge", LhaMode::kOneArchive, false, kLarge},
                      PackStopCase{"OneArchiveExisting", LhaMode::kOneArchive, true, kLarge}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvik::files
