// The restore step over arbitrary bytes: header check, stored name, integrity tag and data
// blocks. The step runs in a scratch directory; what it leaves there is checked against what
// it promises: nothing written outside its output directory, the encrypted file untouched, a
// refused file leaves no output, an existing file is never replaced, and a restored file
// holds exactly the data transformed back.
//
// Input: one option byte, then the encrypted file.
//   bits 0-1  which of four codes restores it
//   bit 2     write the code's check string over the file's start, so that most inputs get
//             past the header check and reach the name, the tag and the blocks
//   bit 3     create a file of the stored name in the output directory first
//   bits 4-6  the step's I/O buffer size (small ones cut blocks across buffers and take the
//             threaded path)
//   bit 7     write a valid integrity tag for the data into the filler

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "files/block_schedule.h"
#include "files/encrypted_header.h"
#include "files/file_error.h"
#include "files/integrity_tag.h"
#include "files/restore_step.h"
#include "files/user_interface.h"
#include "fuzz_support.h"
#include "keys/block_transform.h"
#include "keys/name_field.h"

namespace {

using morvik::fuzz::Promise;
namespace files = morvik::files;
namespace keys = morvik::keys;

// Codes of one, two, twelve and thirty characters; the last starts and ends alike, so its
// check string is the common prefix alone and it accepts files of many other codes.
constexpr std::array<std::string_view, 4> kCodes = {"Morvik7#Code", "zq", "K",
                                                    "a1b2c3d4e5f6g7h8i9j0k!l@m#n$oa"};
constexpr std::array<std::size_t, 8> kBufferSizes = {1, 2, 33, 255, 256, 1000, 4096, 1 << 20};
constexpr std::string_view kPrecious = "an existing file that must stay as it is\n";

// The restore step asks nothing; it may show a status, progress and at most one notice.
class RecordingUi : public files::UserInterface {
  public:
    int notices = 0;
    bool quit = false;

    void SetStatus(std::string_view) override {}
    void ShowProgress(std::uint64_t done, std::uint64_t total) override {
        Promise(done <= total, "progress never passes the total");
    }
    void Notice(std::string_view) override { ++notices; }
    bool Question(std::string_view) override { morvik::fuzz::Broken("the step asks nothing"); }
    void StopNotice(std::string_view) override { morvik::fuzz::Broken("no stop notice"); }
    void FileErrorNotice(std::string_view, std::string_view) override {
        morvik::fuzz::Broken("file errors are the command's to show");
    }
    std::optional<std::string> OpenFile(files::FileToOpen, const std::string&) override {
        morvik::fuzz::Broken("the step opens no file dialog");
    }
    files::DialogResult RunRecipientDialog(files::RecipientDialogData&) override {
        morvik::fuzz::Broken("the step runs no dialog");
    }
    files::DialogResult RunArchiveNameDialog(files::ArchiveNameDialogData&,
                                             const std::string&) override {
        morvik::fuzz::Broken("the step runs no dialog");
    }
    void RequestQuit() override { quit = true; }
};

// The data transformed back, block by block, the way the format defines it.
std::string ExpectedPlain(std::span<const std::uint8_t> file, std::string_view code) {
    std::string plain;
    if (file.size() < files::kHeaderSize) {
        return plain;
    }
    const files::BlockSchedule schedule(code);
    std::size_t pos = files::kHeaderSize;
    for (std::size_t k = 0;; ++k) {
        const std::size_t length = schedule.Length(k);
        const std::size_t got = std::min(length, file.size() - pos);
        std::vector<std::uint8_t> block(file.begin() + static_cast<std::ptrdiff_t>(pos),
                                        file.begin() + static_cast<std::ptrdiff_t>(pos + got));
        keys::DecryptBlock(block, code);
        plain.append(block.begin(), block.end());
        pos += got;
        if (got < length) {
            return plain;
        }
    }
}

// Where ReadTag looks for the tag, or nothing when the stored name leaves no room.
std::optional<std::size_t> TagPlace(const files::Header& header, std::string_view code) {
    const std::size_t offset = keys::MakeCheckString(code).size() + 1;
    std::size_t name_length = 0;
    while (name_length < header.size() && header[header.size() - 1 - name_length] != 0) {
        ++name_length;
    }
    if (offset + files::kTagSize + name_length + 1 > files::kHeaderSize) {
        return std::nullopt;
    }
    return offset;
}

bool IsUsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const std::string_view code = kCodes[options & 3];
    const bool patch_check = (options & 4) != 0;
    const bool precreate = (options & 8) != 0;
    const std::size_t buffer_size = kBufferSizes[(options >> 4) & 7];
    const bool write_tag = (options & 0x80) != 0;

    std::vector<std::uint8_t> file(data + 1, data + size);
    if (patch_check) {
        const std::string check = keys::MakeCheckString(code);
        for (std::size_t i = 0; i <= check.size() && i < file.size(); ++i) {
            file[i] = i < check.size() ? static_cast<std::uint8_t>(check[i]) : 0;
        }
    }
    files::Header header{};
    std::copy_n(file.begin(), std::min(file.size(), header.size()), header.begin());
    const std::string expected = ExpectedPlain(file, code);
    if (write_tag && file.size() >= files::kHeaderSize) {
        if (const auto at = TagPlace(header, code)) {
            const std::uint32_t crc = morvik::base::Crc32(
                0, reinterpret_cast<const std::uint8_t*>(expected.data()), expected.size());
            const auto tag = files::EncodeTag({expected.size(), crc});
            std::copy(tag.begin(), tag.end(), file.begin() + static_cast<std::ptrdiff_t>(*at));
            std::copy(tag.begin(), tag.end(), header.begin() + static_cast<std::ptrdiff_t>(*at));
        }
    }
    const std::string encrypted(file.begin(), file.end());

    morvik::fuzz::ScratchDir root;
    const std::filesystem::path work = root.path() / "work";
    const std::filesystem::path out = work / "out";
    std::filesystem::create_directories(out);
    const std::string item = (work / "item.AN").string();
    morvik::fuzz::WriteFile(item, encrypted);

    const std::string stored_name = files::BareStoredName(files::ReadStoredName(header, code));
    if (precreate && IsUsableName(stored_name)) {
        // A header that fails the check can decode to a name too long for the file system.
        try {
            morvik::fuzz::WriteFile((out / stored_name).string(), kPrecious);
        } catch (const std::runtime_error&) {
            std::error_code ignored;
            std::filesystem::remove(out / stored_name, ignored);
        }
    }
    const morvik::fuzz::Listing out_before = morvik::fuzz::List(out);

    RecordingUi ui;
    files::RestoreStepResult result;
    try {
        result = files::RunRestoreStep({item, out.string(), "", std::string(code), "status"}, ui,
                                       buffer_size);
    } catch (const files::FileError& e) {
        morvik::fuzz::Broken("no file error in a scratch directory", e.path() + ": " + e.reason());
    }
    Promise(result.outcome != files::StepOutcome::kWriteFailed,
            "writes into a scratch directory succeed");
    Promise(!ui.quit, "only a failed write asks for the quit");

    // Nothing outside the output directory changed.
    Promise(morvik::fuzz::List(root.path()).size() == 1, "nothing is written beside the work");
    const morvik::fuzz::Listing work_after = morvik::fuzz::List(work);
    Promise(work_after.size() == 2 && work_after.count("item.AN") == 1 &&
                work_after.at("item.AN").content == encrypted && work_after.count("out") == 1,
            "the encrypted file stays as it was and nothing appears beside it");

    morvik::fuzz::Listing out_after = morvik::fuzz::List(out);
    if (result.outcome != files::StepOutcome::kDone) {
        Promise(ui.notices == 1, "a refusal says why, once");
        Promise(out_after == out_before, "a refused file leaves no output and replaces nothing");
        return 0;
    }
    Promise(ui.notices == 0, "a restore that succeeds shows no notice");
    Promise(out_before.count(stored_name) == 0, "an existing file is never replaced");
    Promise(result.output_file == (out / stored_name).string(),
            "the restored file has the stored bare name, in the output directory",
            morvik::fuzz::Printable(result.output_file));
    Promise(out_after.size() == out_before.size() + 1 && out_after.count(stored_name) == 1,
            "a restore creates exactly one file",
            morvik::fuzz::Printable(stored_name) + " among " + std::to_string(out_after.size()) +
                " entries");
    const morvik::fuzz::Entry& restored = out_after.at(stored_name);
    Promise(restored.type == std::filesystem::file_type::regular, "the output is a regular file");
    Promise(restored.content == expected, "the restored data is the data transformed back");
    out_after.erase(stored_name);
    Promise(out_after == out_before, "nothing else in the output directory changes");

    Promise(files::HeaderMatchesCode(header, file.size(), code),
            "only a file whose check string matches is restored");
    const files::TagReading tag = files::ReadTag(header, code);
    Promise(tag.state != files::TagState::kDamaged && tag.state != files::TagState::kIncomplete,
            "a damaged or incomplete tag is refused");
    if (tag.state == files::TagState::kPresent) {
        const std::uint32_t crc = morvik::base::Crc32(
            0, reinterpret_cast<const std::uint8_t*>(expected.data()), expected.size());
        Promise(tag.tag.plain_length == expected.size() && tag.tag.plain_crc32 == crc,
                "a file with a tag is restored only when its data matches the tag");
    }
    return 0;
}
