#include "archiver/member_writer.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

#include "archiver/archive_error.h"
#include "archiver/crc16.h"
#include "archiver/lha_header_writer.h"
#include "archiver/posix_file.h"

namespace morvik::archiver {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;         // bytes per read of the file
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;  // bytes between reports
constexpr std::uint64_t kMaxMemberSize = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void ReadFailed(const MemberSource& source, int error_number) {
    throw ArchiveError(ArchiveStatus::kBadInput,
                       source.path + ": cannot read the file (" + ErrnoText(error_number) + ")");
}

[[noreturn]] void WriteFailed(const MemberTarget& target, int error_number) {
    throw ArchiveError(ArchiveStatus::kWriteFailed, target.path + ": cannot write the archive (" +
                                                        ErrnoText(error_number) + ")");
}

[[noreturn]] void TooLarge(const MemberSource& source) {
    throw ArchiveError(ArchiveStatus::kBadInput,
                       source.path + ": the file is too large for an LHA archive (4 GiB or more)");
}

// Copies the file into the archive unchanged, returning its size and CRC.
struct StoredData {
    std::uint64_t size = 0;
    std::uint16_t crc = 0;
};

StoredData WriteStored(const MemberSource& source, const MemberTarget& target,
                       std::uint64_t data_at, const Progress& progress) {
    std::vector<std::uint8_t> buffer(kReadChunk);
    StoredData d;
    std::uint64_t next_report = kProgressStep;
    for (;;) {
        const ssize_t got = ReadFully(source.fd, buffer.data(), buffer.size());
        if (got < 0) {
            ReadFailed(source, errno);
        }
        if (got == 0) {
            break;
        }
        const auto n = static_cast<std::size_t>(got);
        d.crc = Crc16({buffer.data(), n}, d.crc);
        if (!PwriteAll(target.fd, buffer.data(), n, data_at + d.size)) {
            WriteFailed(target, errno);
        }
        d.size += n;
        if (d.size > kMaxMemberSize) {
            TooLarge(source);
        }
        if (progress && d.size >= next_report) {
            progress(d.size, source.size);
            next_report = d.size + kProgressStep;
        }
    }
    return d;
}

}  // namespace

WrittenMember WriteMember(const MemberSource& source, const MemberTarget& target,
                          const Progress& progress) {
    NewMember fields;
    fields.name = source.name;
    fields.method = "-lh0-";
    fields.mtime = source.mtime;
    // The header's length depends on the name only: reserve it now, fill it in at the end.
    const std::uint64_t header_size = BuildLevel2Header(fields).size();
    const std::uint64_t data_at = target.offset + header_size;

    const StoredData stored = WriteStored(source, target, data_at, progress);
    WrittenMember w;
    w.method = "-lh0-";
    w.original = static_cast<std::uint32_t>(stored.size);
    w.packed = w.original;
    w.crc = stored.crc;

    fields.method = w.method;
    fields.packed_size = w.packed;
    fields.original_size = w.original;
    fields.file_crc = w.crc;
    const std::vector<std::uint8_t> header = BuildLevel2Header(fields);
    if (!PwriteAll(target.fd, header.data(), header.size(), target.offset)) {
        WriteFailed(target, errno);
    }
    w.size = header.size() + w.packed;
    if (progress) {
        progress(stored.size, stored.size);
    }
    return w;
}

}  // namespace morvik::archiver
