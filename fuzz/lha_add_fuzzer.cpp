// Adding a file to an existing archive of arbitrary bytes: the reader that walks the old
// archive to copy its members, and the assembly of the new one.
//
// Promises checked: a failure leaves the old archive byte for byte as it was and no temporary
// beside it; a success gives an archive that is every old member not of the added name,
// copied verbatim and in order, then exactly one new member of that name holding the file,
// then the end marker. Adding never succeeds on an archive whose members cannot be walked.
//
// Input: one option byte (bits 0-1: the file that is added; bit 2: make every header's checksum
// or CRC right first, see FixHeaderChecks), then the old archive.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive_walk.h"
#include "archiver/lha_archiver.h"
#include "archiver/member_name.h"
#include "fuzz_support.h"

namespace {

namespace archiver = morvik::archiver;
using morvik::fuzz::Promise;

struct AddedFile {
    std::string_view name;
    std::string_view content;
};

// Stored (too short to compress), empty, and compressible with -lh5-.
constexpr std::array<AddedFile, 4> kFiles = {{
    {"hello.txt", "Hello, world!\n"},
    {"empty.txt", ""},
    {"hello4.txt", "Hello, world!\nHello, world!\nHello, world!\nHello, world!\n"},
    {"hello.txt", "Hello, world!\nHello, world!\nHello, world!\nHello, world!\n"},
}};

std::string_view Bytes(const std::string& all, const archiver::ScannedMember& m) {
    return std::string_view(all).substr(static_cast<std::size_t>(m.offset),
                                        static_cast<std::size_t>(m.header.member_size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const AddedFile& added = kFiles[data[0] % kFiles.size()];
    std::string old_bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 4) != 0) {
        morvik::fuzz::FixHeaderChecks(old_bytes);
    }
    const std::vector<std::uint8_t> added_name(added.name.begin(), added.name.end());

    morvik::fuzz::ScratchDir root;
    const std::filesystem::path work = root.path() / "work";
    const std::filesystem::path source_dir = root.path() / "source";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(source_dir);
    const std::string archive = (work / "old.lzh").string();
    const std::string source = (source_dir / added.name).string();
    morvik::fuzz::WriteFile(archive, old_bytes);
    morvik::fuzz::WriteFile(source, added.content);
    const morvik::fuzz::Walk old_scan = morvik::fuzz::WalkArchive(archive);

    const archiver::ArchiveResult result = archiver::AddFile(archive, source);

    Promise(morvik::fuzz::ReadFile(source) == added.content, "the added file is only read");
    const morvik::fuzz::Listing work_after = morvik::fuzz::List(work);
    Promise(work_after.size() == 1 && work_after.count("old.lzh") == 1,
            "no temporary stays beside the archive");
    const std::string new_bytes = work_after.at("old.lzh").content;
    if (!result.ok()) {
        Promise(!result.reason.empty(), "a failure says why");
        Promise(new_bytes == old_bytes, "a failure leaves the old archive as it was");
        return 0;
    }
    Promise(old_scan.end == archiver::ScanStatus::kEnd,
            "an archive whose members cannot be walked is not extended",
            std::to_string(old_scan.members.size()) + " members walked");

    const morvik::fuzz::Walk new_scan = morvik::fuzz::WalkArchive(archive);
    Promise(new_scan.end == archiver::ScanStatus::kEnd, "the new archive can be walked");
    Promise(new_scan.end_offset + 1 == new_bytes.size() && new_bytes.back() == '\0',
            "the new archive ends with one end marker right after its last member");
    std::size_t next = 0;
    for (const archiver::ScannedMember& m : old_scan.members) {
        if (archiver::MemberHasName(m.header, added_name)) {
            continue;
        }
        Promise(next < new_scan.members.size() &&
                    Bytes(new_bytes, new_scan.members[next]) == Bytes(old_bytes, m),
                "every other member is copied verbatim and in order",
                "member " + std::to_string(next));
        ++next;
    }
    Promise(next + 1 == new_scan.members.size(), "exactly one member is added");
    const archiver::MemberHeader& h = new_scan.members.back().header;
    Promise(archiver::MemberHasName(h, added_name) && h.original_size == added.content.size() &&
                h.level == 2,
            "the new member carries the file's name and size");

    // The new member alone, extracted, gives the file back.
    const std::filesystem::path check = root.path() / "check";
    std::filesystem::create_directories(check);
    const std::string alone = (root.path() / "alone.lzh").string();
    morvik::fuzz::WriteFile(alone, std::string(Bytes(new_bytes, new_scan.members.back())) + '\0');
    const archiver::ArchiveResult extracted = archiver::ExtractAll(alone, check.string());
    Promise(extracted.ok(), "the new member extracts", extracted.reason);
    Promise(morvik::fuzz::ReadFile((check / added.name).string()) == added.content,
            "the new member holds the file");
    return 0;
}
