/*
 * Finds a free output name by probing numbered alternatives beside the proposed path; a path that
 * is already free stays as it is, without a notice. Nothing is created here, so the name can still
 * be taken before the output is made.
 */
#include "files/output_name.h"

#include "files/file_error.h"
#include "files/file_tests.h"
#include "files/messages.h"

namespace morvik::files {

void MakeUniqueOutputName(std::string& path, UserInterface& ui) {
    if (!PathExists(path)) {
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    for (int counter = 1; counter <= kMaxAlternativeOutputNames; ++counter) {
        std::string candidate = directory + "ANGOFILE." + std::to_string(counter);
        if (!PathExists(candidate)) {
            // The notice shows both names, so it must come before path is overwritten.
            ui.Notice(FormatMessage(kOutputNameTaken, {path, candidate}));
            path = std::move(candidate);
            return;
        }
    }
    throw FileError(path,
                    "ANGOFILE.1 から ANGOFILE." + std::to_string(kMaxAlternativeOutputNames) +
                        " までの名前がすべて使われているため、暗号化ファイルを作成できません。");
}

}  // namespace morvik::files
