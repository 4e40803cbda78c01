// What memory of vembra-cli holds of the password: gdb stops a restore once the password's code
// has been compared, and writes a core of it there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "keys/key_code.h"
#include "keys/password_text.h"
#include "settings/profile.h"
#include "settings/setting_keys.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"

namespace morvik {
namespace {

using testing::FileSizeLimit;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// The debugger from PATH, "" when there is none.
std::string FindGdb() {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string candidate = dir + "/gdb";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// The largest core taken: vembra-cli's own memory is a few megabytes, and a core of reserved
// address space must fail the test rather than fill the disk.
constexpr rlim_t kLargestCore = rlim_t{256} << 20;

std::string QuotedForGdb(const std::string& text) {
    return "'" + text + "'";
}

TEST(CliMemory, ARunningRestoreHoldsNoCopyOfThePassword) {
    const std::string gdb = FindGdb();
    ASSERT_NE(gdb, "") << "gdb is needed (scripts/install-deps.sh --test installs it)";
    // Short enough for the small-string buffer of std::string and long enough for a heap
    // one; one also in Japanese, whose typed and CP932 forms differ.
    for (const std::string password : {"Qz7-owl", "Qz7-kestrel-and-heron", "ひみつQz7-wren"}) {
        SCOPED_TRACE(password);
        TempDir dir;
        const std::string cp932 = *keys::Utf8ToCp932(password);
        const std::string code = *keys::DeriveKeyCode(cp932);
        ASSERT_TRUE(settings::Profile(dir / "vembra.ini").Write(settings::kOwnerCode, code).ok);
        WriteFile(dir / "a.txt", "alpha");
        std::filesystem::create_directory(dir / "r");
        const auto encrypted = RunProgram(VEMBRA_CLI_PATH,
                                          {"--settings", dir / "vembra.ini", "encrypt", "--self",
                                           "--out-dir", dir.path().string(), dir / "a.txt"},
                                          "");
        ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
        WriteFile(dir / "password", password + "\n");

        // Dumpability is asked of the process itself (prctl PR_GET_DUMPABLE, 3): while the
        // code is derived, and once the restore works on the files.
        const std::string run = "run --settings " + QuotedForGdb(dir / "vembra.ini") +
                                " restore --out-dir " + QuotedForGdb(dir / "r") + " " +
                                QuotedForGdb(dir / "a.AN") + " < " + QuotedForGdb(dir / "password");
        const FileSizeLimit core_size_limit(kLargestCore);
        const auto debugged = RunProgram(
            gdb, {"-nx",          "-batch",
                  "-ex",          "set pagination off",
                  "-ex",          "set confirm off",
                  "-ex",          "break morvik::keys::DeriveKeyCode",
                  "-ex",          "break morvik::files::FileCommands::RestoreBatch",
                  "-ex",          run,
                  "-ex",          "printf \"while deriving: %d\\n\", (int)prctl(3, 0, 0, 0, 0)",
                  "-ex",          "continue",
                  "-ex",          "printf \"while restoring: %d\\n\", (int)prctl(3, 0, 0, 0, 0)",
                  "-ex",          "gcore " + (dir / "core"),
                  "-ex",          "kill",
                  VEMBRA_CLI_PATH},
            "");
        EXPECT_NE(debugged.out.find("while deriving: 0"), std::string::npos) << debugged.out;
        EXPECT_NE(debugged.out.find("while restoring: 1"), std::string::npos) << debugged.out;

        const std::string core = ReadFile(dir / "core");
        ASSERT_FALSE(core.empty()) << debugged.out << debugged.err;
        // The search finds what is there: the registered code came from the settings file.
        EXPECT_NE(core.find(code), std::string::npos);
        EXPECT_EQ(core.find(password), std::string::npos);
        EXPECT_EQ(core.find(cp932), std::string::npos);
        std::filesystem::remove(dir / "core");
    }
}

}  // namespace
}  // namespace morvik
