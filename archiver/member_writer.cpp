#include "archiver/member_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "archiver/archive_error.h"
#include "archiver/crc16.h"
#include "archiver/lh5/lh5_encoder.h"
#include "archiver/lha_header_writer.h"
#include "base/posix_io.h"

namespace morvik::archiver {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;         // bytes per read of the file
constexpr std::size_t kMinReadChunk = 4096;                      // bytes
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;  // bytes between reports
constexpr std::uint64_t kMaxMemberSize = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint8_t kEndMarker = 0x00;

[[noreturn]] void ReadFailed(const MemberSource& source, int error_number) {
    throw ArchiveError(ArchiveStatus::kBadInput, source.path + ": cannot read the file (" +
                                                     base::ErrnoText(error_number) + ")");
}

[[noreturn]] void WriteFailed(const MemberTarget& target, int error_number) {
    throw ArchiveError(ArchiveStatus::kWriteFailed, target.path + ": cannot write the archive (" +
                                                        base::ErrnoText(error_number) + ")");
}

[[noreturn]] void TooLarge(const MemberSource& source) {
    throw ArchiveError(ArchiveStatus::kBadInput,
                       source.path + ": the file is too large for an LHA archive (4 GiB or more)");
}

constexpr std::size_t kSinkBuffer = std::size_t{1} << 20;  // bytes of compressed output per write

struct MemberData {
    std::uint64_t size = 0;  // bytes read from the file
    std::uint16_t crc = 0;
    std::uint64_t packed = 0;
    bool given_up = false;  // compression stopped: it could no longer end up smaller
};

// Collects compressed bytes and writes them to the archive in large pieces.
class ArchiveSink : public ByteSink {
  public:
    ArchiveSink(const MemberTarget& target, std::uint64_t at, std::uint64_t expected)
        : target_(target), at_(at) {
        buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, kSinkBuffer)));
    }

    void Write(const std::uint8_t* data, std::size_t n) override {
        while (n > 0) {
            const std::size_t k = std::min(n, kSinkBuffer - buffer_.size());
            buffer_.insert(buffer_.end(), data, data + k);
            data += k;
            n -= k;
            if (buffer_.size() == kSinkBuffer) {
                Flush();
            }
        }
    }

    void Flush() {
        if (!base::PwriteAll(target_.fd, buffer_.data(), buffer_.size(), at_)) {
            WriteFailed(target_, errno);
        }
        at_ += buffer_.size();
        buffer_.clear();
    }

  private:
    const MemberTarget& target_;
    std::uint64_t at_;
    std::vector<std::uint8_t> buffer_;
};

// Reads the whole file a chunk at a time, keeping its size and CRC in d. `use` gets each
// chunk with its offset in the file and answers false to stop early; then so does this.
template <typename Use>
bool ReadChunks(const MemberSource& source, const Progress& progress, MemberData& d, Use use) {
    // A small file fits in one read, with a byte to spare to see its end; a small buffer
    // keeps adding many small files from costing a megabyte of page faults each.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
        std::clamp<std::uint64_t>(source.size + 1, kMinReadChunk, kReadChunk)));
    std::uint64_t next_report = kProgressStep;
    for (;;) {
        const ssize_t got = base::ReadFully(source.fd, buffer.data(), buffer.size());
        if (got < 0) {
            ReadFailed(source, errno);
        }
        if (got == 0) {
            return true;
        }
        const auto n = static_cast<std::size_t>(got);
        const std::uint64_t offset = d.size;
        d.crc = Crc16({buffer.data(), n}, d.crc);
        d.size += n;
        if (d.size > kMaxMemberSize) {
            TooLarge(source);
        }
        if (!use(buffer.data(), n, offset)) {
            return false;
        }
        if (progress && d.size >= next_report) {
            progress(d.size, source.size);
            next_report = d.size + kProgressStep;
        }
        if (n < buffer.size()) {
            return true;  // ReadFully stops short only at the end: no read more to see it
        }
    }
}

// Streams the file through the -lh5- encoder into the archive. Gives up as soon as the
// output has reached the file's expected size, since it can then no longer be smaller.
MemberData WriteCompressed(const MemberSource& source, const MemberTarget& target,
                           std::uint64_t data_at, const Progress& progress) {
    ArchiveSink sink(target, data_at, source.size);
    Lh5Encoder encoder(sink);
    MemberData d;
    const bool finished =
        ReadChunks(source, progress, d, [&](const std::uint8_t* data, std::size_t n, auto) {
            encoder.Write({data, n});
            return encoder.packed_size() < source.size;
        });
    if (!finished) {
        d.given_up = true;
        return d;
    }
    encoder.Finish();
    sink.Flush();
    d.packed = encoder.packed_size();
    return d;
}

// Copies the file into the archive unchanged for as long as the encoder judges that no piece of
// it could gain from compression. Returns false, with the file to be read again from its
// start, at the first piece that could; true with the file stored, in one pass, otherwise.
bool StoredUnlessGainful(const MemberSource& source, const MemberTarget& target,
                         std::uint64_t data_at, const Progress& progress, MemberData& d) {
    bool gainful = false;
    ReadChunks(source, progress, d,
               [&](const std::uint8_t* data, std::size_t n, std::uint64_t offset) {
                   // A short last piece after others that could not gain is not worth a
                   // second pass.
                   const bool judged = offset == 0 || n >= Lh5Encoder::kMinJudgedBytes;
                   if (judged && Lh5Encoder::CanGain({data, n})) {
                       gainful = true;
                       return false;
                   }
                   if (!base::PwriteAll(target.fd, data, n, data_at + offset)) {
                       WriteFailed(target, errno);
                   }
                   return true;
               });
    if (gainful && ::lseek(source.fd, 0, SEEK_SET) != 0) {
        ReadFailed(source, errno);
    }
    return !gainful;
}

// Copies the file into the archive unchanged, returning its size and CRC.
MemberData WriteStored(const MemberSource& source, const MemberTarget& target,
                       std::uint64_t data_at, const Progress& progress) {
    MemberData d;
    ReadChunks(source, progress, d,
               [&](const std::uint8_t* data, std::size_t n, std::uint64_t offset) {
                   if (!base::PwriteAll(target.fd, data, n, data_at + offset)) {
                       WriteFailed(target, errno);
                   }
                   return true;
               });
    return d;
}

// Collects compressed bytes in memory.
class MemorySink : public ByteSink {
  public:
    explicit MemorySink(std::vector<std::uint8_t>& out) : out_(out) {}
    void Write(const std::uint8_t* data, std::size_t n) override {
        out_.insert(out_.end(), data, data + n);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Writes content packed beforehand when the file still has its size and CRC; the file is read
// once for that. Returns false, with the file to be read again from its start, when it does
// not.
bool WritePacked(const MemberSource& source, const MemberTarget& target, std::uint64_t data_at,
                 const Progress& progress, MemberData& d) {
    const PackedMember& packed = *source.packed;
    if (packed.stored) {
        d = WriteStored(source, target, data_at, progress);
        return true;
    }
    ReadChunks(source, progress, d, [](auto, auto, auto) { return true; });
    if (d.size != packed.size || d.crc != packed.crc) {
        if (::lseek(source.fd, 0, SEEK_SET) != 0) {
            ReadFailed(source, errno);
        }
        return false;
    }
    if (!base::PwriteAll(target.fd, packed.data.data(), packed.data.size(), data_at)) {
        WriteFailed(target, errno);
    }
    d.packed = packed.data.size();
    return true;
}

// The member's data as it went into the archive: stored (-lh0-) or compressed (-lh5-).
struct WrittenData {
    bool stored = true;
    MemberData d;
};

WrittenData WriteData(const MemberSource& source, const MemberTarget& target, std::uint64_t data_at,
                      const Progress& progress) {
    if (source.packed != nullptr) {
        MemberData d;
        if (WritePacked(source, target, data_at, progress, d)) {
            return {source.packed->stored, d};
        }
    }
    // Random or already compressed data, judged so piece by piece, is stored as it is read
    // and never parsed; the first piece that could gain starts compression from the top.
    std::uint64_t shown = 0;  // progress already reported while storing
    if (source.size >= Lh5Encoder::kMinJudgedBytes) {
        MemberData d;
        if (StoredUnlessGainful(source, target, data_at, progress, d)) {
            return {true, d};
        }
        shown = d.size;
    }
    // Reading again from the top does not take the progress back.
    const Progress onward =
        shown == 0 || !progress ? progress : [&](std::uint64_t done, std::uint64_t total) {
            progress(std::max(done, shown), total);
        };
    const MemberData compressed =
        source.size > 0 ? WriteCompressed(source, target, data_at, onward) : MemberData{};
    const bool smaller = !compressed.given_up && compressed.size > 0 &&
                         compressed.packed < compressed.size &&
                         compressed.packed >= Lh5Encoder::kMinReadablePackedSize;
    if (smaller) {
        return {false, compressed};
    }
    // Compression did not help: drop its output and store the file instead.
    if (::ftruncate(target.fd, static_cast<off_t>(data_at)) != 0) {
        WriteFailed(target, errno);
    }
    if (::lseek(source.fd, 0, SEEK_SET) != 0) {
        ReadFailed(source, errno);
    }
    const MemberData stored = WriteStored(source, target, data_at, {});
    if (source.size > 0 && !compressed.given_up &&
        (stored.size != compressed.size || stored.crc != compressed.crc)) {
        throw ArchiveError(ArchiveStatus::kBadInput,
                           source.path + ": the file changed while it was being added");
    }
    return {true, stored};
}

}  // namespace

PackedMember PackMember(std::span<const std::uint8_t> content) {
    // The same decisions as WriteMember's, in the same order, on the one piece it would read.
    PackedMember p;
    p.size = content.size();
    p.crc = Crc16(content, 0);
    p.stored = true;
    if (content.empty() ||
        (content.size() >= Lh5Encoder::kMinJudgedBytes && !Lh5Encoder::CanGain(content))) {
        return p;
    }
    MemorySink sink(p.data);
    Lh5Encoder encoder(sink, 1);
    encoder.Write(content);
    if (encoder.packed_size() < content.size()) {
        encoder.Finish();
        p.stored = !(encoder.packed_size() < content.size() &&
                     encoder.packed_size() >= Lh5Encoder::kMinReadablePackedSize);
    }
    if (p.stored) {
        p.data = {};
    }
    return p;
}

WrittenMember WriteMember(const MemberSource& source, const MemberTarget& target,
                          const Progress& progress) {
    NewMember fields;
    fields.name = source.name;
    fields.method = "-lh0-";
    fields.mtime = source.mtime;
    // The header's length depends on the name only: reserve it now, fill it in at the end.
    const std::uint64_t header_size = BuildLevel2Header(fields).size();
    const std::uint64_t data_at = target.offset + header_size;

    WrittenMember w;
    const WrittenData written = WriteData(source, target, data_at, progress);
    w.method = written.stored ? "-lh0-" : "-lh5-";
    w.original = static_cast<std::uint32_t>(written.d.size);
    w.packed = written.stored ? w.original : static_cast<std::uint32_t>(written.d.packed);
    w.crc = written.d.crc;

    // The end marker goes after the data, and anything beyond it (compressed output given up
    // on, what followed the old end marker) is cut off. Only then does the header replace the
    // byte at target.offset, which was the old end marker or lay past the old end of the file
    // and so read as 0x00: until that one write the archive ends where it ended before.
    // Cutting a file to the length it has still costs a journal entry for its times (four
    // times a small member's other calls): most adds end the file with the marker already.
    const std::uint64_t end = data_at + w.packed;
    struct stat st {};
    if (!base::PwriteAll(target.fd, &kEndMarker, 1, end) || ::fstat(target.fd, &st) != 0 ||
        (static_cast<std::uint64_t>(st.st_size) != end + 1 &&
         ::ftruncate(target.fd, static_cast<off_t>(end + 1)) != 0)) {
        WriteFailed(target, errno);
    }
    fields.method = w.method;
    fields.packed_size = w.packed;
    fields.original_size = w.original;
    fields.file_crc = w.crc;
    w.header = BuildLevel2Header(fields);
    if (!base::PwriteAll(target.fd, w.header.data(), w.header.size(), target.offset)) {
        WriteFailed(target, errno);
    }
    w.size = w.header.size() + w.packed;
    if (progress) {
        progress(w.original, w.original);
    }
    return w;
}

}  // namespace morvik::archiver
