// Extraction of an arbitrary archive into a scratch directory that already holds a file and
// a symbolic link pointing out of it, both with names that archives in the seed corpus use.
//
// Promises checked: extraction returns (libFuzzer's -timeout catches a hang); nothing is
// written outside the target directory, neither beside it nor through the link; nothing
// existing is replaced; every file that appears is a regular file named after a member and
// exactly as long as that member declares (a member of MacLHA may be shorter: its content
// behind a MacBinary header), so the output is bounded by the declared sizes
// (the file size limit makes any write past the largest declared size fail, and a failed
// write is itself a broken promise); success means that every member was written.
//
// Input: one option byte (bit 0: make every header's checksum or CRC right first, see
// FixHeaderChecks; bit 1: ask for the archive to be removed after a full success), then the
// archive.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_walk.h"
#include "archiver/lha_archiver.h"
#include "archiver/lha_header.h"
#include "archiver/macbinary.h"
#include "archiver/member_name.h"
#include "fuzz_support.h"
#include "support/file_size_limit.h"

namespace {

namespace archiver = morvik::archiver;
using morvik::fuzz::Promise;
using morvik::testing::FileSizeLimit;

constexpr std::string_view kPrecious = "an existing file that must stay as it is\n";
// Inputs that declare more than this in all (bytes) are not run: the work would be disk
// speed, not parsing.
constexpr std::uint64_t kMaxDeclaredTotal = std::uint64_t{64} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string archive_bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) != 0) {
        morvik::fuzz::FixHeaderChecks(archive_bytes);
    }

    morvik::fuzz::ScratchDir root;
    const std::filesystem::path work = root.path() / "work";
    const std::filesystem::path out = work / "out";
    std::filesystem::create_directories(out);
    const std::string archive = (work / "archive.lzh").string();
    morvik::fuzz::WriteFile(archive, archive_bytes);
    morvik::fuzz::WriteFile((out / "taken.txt").string(), kPrecious);
    std::filesystem::create_symlink("../escaped.txt", out / "escape.txt");
    // What the commands do before every extraction; it must leave what is ours alone.
    archiver::RemoveStaleTemporaries(out.string());
    const morvik::fuzz::Listing out_before = morvik::fuzz::List(out);
    const bool remove_archive = (data[0] & 2) != 0;

    // The members as our own parser walks them, from where the reader starts (past any
    // program of a self-extracting archive). Where the walk cannot go on, the reader may still
    // (liblhasa accepts some headers that our parser does not): files from there on are only
    // held to the overall bound.
    const std::size_t first = morvik::fuzz::FirstHeaderAfterProgram(archive_bytes);
    const morvik::fuzz::Walk walk = morvik::fuzz::WalkBytes(archive_bytes, first);
    const bool walked = walk.end == archiver::ScanStatus::kEnd;
    std::uint64_t declared_total = 0;
    std::uint64_t declared_largest = 0;
    for (const archiver::ScannedMember& m : walk.members) {
        declared_total += m.header.original_size;
        declared_largest = std::max(declared_largest, m.header.original_size);
    }
    if (declared_total > kMaxDeclaredTotal) {
        return 0;
    }
    if (!walked) {
        declared_largest = kMaxDeclaredTotal;
    }

    archiver::ArchiveResult result;
    {
        // libFuzzer writes a crash report no longer than the input.
        const FileSizeLimit limit(std::max<std::uint64_t>(declared_largest, size));
        result = archiver::ExtractAll(archive, out.string(), {}, {remove_archive});
    }

    Promise(morvik::fuzz::List(root.path()).size() == 1, "nothing is written beside the work");
    const morvik::fuzz::Listing work_after = morvik::fuzz::List(work);
    Promise(
        work_after.count("out") == 1 && work_after.size() == (work_after.count("archive.lzh") + 1),
        "nothing appears beside the directory, nor through the link");
    if (remove_archive && result.ok()) {
        Promise(work_after.count("archive.lzh") == 0,
                "a full success removes the archive if asked");
    } else {
        Promise(work_after.count("archive.lzh") == 1 &&
                    work_after.at("archive.lzh").content == archive_bytes,
                "the archive stays as it was unless a full success removes it");
    }
    Promise(result.status != static_cast<int>(archiver::ArchiveStatus::kWriteFailed),
            "no write fails: nothing is written past a member's declared size", result.reason);
    Promise(result.ok() == result.reason.empty(), "a failure says why, a success says nothing");

    morvik::fuzz::Listing out_after = morvik::fuzz::List(out);
    for (const auto& [name, entry] : out_before) {
        Promise(out_after.count(name) == 1 && out_after.at(name) == entry,
                "nothing existing is replaced", morvik::fuzz::Printable(name));
        out_after.erase(name);
    }
    std::vector<bool> matched(walk.members.size(), false);
    for (const auto& [name, entry] : out_after) {
        Promise(entry.type == std::filesystem::file_type::regular,
                "only regular files are extracted", morvik::fuzz::Printable(name));
        bool found = false;
        for (std::size_t i = 0; i < walk.members.size() && !found; ++i) {
            const archiver::MemberHeader& h = walk.members[i].header;
            const bool mac = h.os_id == archiver::kOsMacOs;
            if (!matched[i] && archiver::BareMemberName(h) == name &&
                (h.original_size == entry.content.size() ||
                 (mac && entry.content.size() < h.original_size))) {
                matched[i] = found = true;
            }
        }
        Promise(
            found || !walked, "every file extracted is a member, under its name and declared size",
            morvik::fuzz::Printable(name) + ", " + std::to_string(entry.content.size()) + " bytes");
    }
    if (result.ok()) {
        // Only a file that does not start like a member header may have a program in front.
        const std::string_view start(archive_bytes);
        const bool starts_like_header =
            start.size() >= 7 && start[2] == '-' && (start.substr(3, 2) == "lh" || start[6] == '-');
        Promise(walked && (first == 0 || !starts_like_header),
                "an archive whose members cannot all be walked is not extracted as a whole");
        for (std::size_t i = 0; i < walk.members.size(); ++i) {
            // Extraction is flat: folder entries have nothing to write.
            const archiver::MemberHeader& h = walk.members[i].header;
            Promise(matched[i] || h.is_directory() || archiver::IsAmigaFolderEntry(h),
                    "success means every member was written",
                    morvik::fuzz::Printable(archiver::BareMemberName(walk.members[i].header)));
        }
    }
    return 0;
}
