#include "files/output_name.h"

#include <gtest/gtest.h>

#include "files/file_error.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace morvik::files {
namespace {

using morvik::testing::ScriptedUi;
using morvik::testing::TempDir;
using morvik::testing::WriteFile;

TEST(MakeUniqueOutputName, LeavesAFreeNameAloneAndSaysNothing) {
    TempDir dir;
    ScriptedUi ui;
    std::string path = dir / "FOO.AN";
    MakeUniqueOutputName(path, ui);
    EXPECT_EQ(path, dir / "FOO.AN");
    EXPECT_TRUE(ui.events.empty());
}

TEST(MakeUniqueOutputName, TakesTheFirstFreeAngofileNameWithOneNotice) {
    TempDir dir;
    WriteFile(dir / "FOO.AN", "");
    WriteFile(dir / "ANGOFILE.1", "");
    ASSERT_EQ(::symlink("nowhere", (dir / "ANGOFILE.2").c_str()), 0);  // dangling: taken
    ScriptedUi ui;
    std::string path = dir / "FOO.AN";
    MakeUniqueOutputName(path, ui);
    EXPECT_EQ(path, dir / "ANGOFILE.3");
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0], "notice: \"" + (dir / "FOO.AN") +
                                "\"は既に存在します。\n暗号化ファイルはファイル名\"" +
                                (dir / "ANGOFILE.3") + "\"で\n作成されます。");
}

TEST(MakeUniqueOutputName, ABareNameStaysBare) {
    TempDir dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    WriteFile("x.AN", "");
    ScriptedUi ui;
    std::string path = "x.AN";
    MakeUniqueOutputName(path, ui);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(path, "ANGOFILE.1");
}

TEST(MakeUniqueOutputName, RefusesWhenAllAlternativesAreTaken) {
    TempDir dir;
    WriteFile(dir / "FOO.AN", "");
    for (int i = 1; i <= kMaxAlternativeOutputNames; ++i) {
        WriteFile(dir / ("ANGOFILE." + std::to_string(i)), "");
    }
    ScriptedUi ui;
    std::string path = dir / "FOO.AN";
    EXPECT_THROW(MakeUniqueOutputName(path, ui), FileError);
    EXPECT_EQ(path, dir / "FOO.AN");
    EXPECT_TRUE(ui.events.empty());
}

}  // namespace
}  // namespace morvik::files
