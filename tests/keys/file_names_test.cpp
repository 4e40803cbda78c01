/*
 * Checks the path helpers on plain strings: splitting a path at its last slash into name and
 * directory, and giving a name another extension.
 */
#include "keys/file_names.h"

#include <gtest/gtest.h>

namespace morvik::keys {
namespace {

TEST(GetFileTitlePart, TakesWhatFollowsTheLastSlash) {
    EXPECT_EQ(GetFileTitlePart("/dir/sub/FILE.TXT"), "FILE.TXT");
    EXPECT_EQ(GetFileTitlePart("FILE.TXT"), "FILE.TXT");
    EXPECT_EQ(GetFileTitlePart("/dir/"), "");
    EXPECT_EQ(GetFileTitlePart("a\\b"), "a\\b");  // a backslash is an ordinary byte here
}

// The results stay usable as directories: a file in the root gives "/" and not an empty string,
// and a bare name gives ".".
TEST(DirectoryOf, TakesWhatPrecedesTheLastSlash) {
    EXPECT_EQ(DirectoryOf("/dir/sub/FILE.TXT"), "/dir/sub");
    EXPECT_EQ(DirectoryOf("/FILE.TXT"), "/");
    EXPECT_EQ(DirectoryOf("FILE.TXT"), ".");
    EXPECT_EQ(DirectoryOf("dir/"), "dir");
}

struct ExtensionCase {
    const char* text;
    const char* ext;
    const char* expected;
};

class ReplaceExtensionCases : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ReplaceExtensionCases, Replaces) {
    EXPECT_EQ(ReplaceExtension(GetParam().text, GetParam().ext), GetParam().expected);
}

// Only a dot inside the last path component counts, so "dir.d/file" gains an extension, and so
// does ".profile", whose sole dot leads the name. Of several dots the last one decides, and the
// new extension is cut to three characters: "LONGER" becomes "LON".
INSTANTIATE_TEST_SUITE_P(Names, ReplaceExtensionCases,
                         ::testing::Values(ExtensionCase{"FOO.TXT", "AN", "FOO.AN"},
                                           ExtensionCase{"README", "LZH", "README.LZH"},
                                           ExtensionCase{"A.B.C", "AN", "A.B.AN"},
                                           ExtensionCase{"NAME.", "AN", "NAME.AN"},
                                           ExtensionCase{".profile", "AN", ".profile.AN"},
                                           ExtensionCase{"dir.d/file", "AN", "dir.d/file.AN"},
                                           ExtensionCase{"/w/x.tar.gz", "LZH", "/w/x.tar.LZH"},
                                           ExtensionCase{"f.txt", "LONGER", "f.LON"}));

}  // namespace
}  // namespace morvik::keys
