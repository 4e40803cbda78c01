// Extracting: liblhasa walks the archive through our own buffered source. Members in
// -lh5-, -lh6- and -lh7- (nearly all archives) go through our own decoder, several times as
// fast as liblhasa's; liblhasa's decoders, which know every method of the LHA family, decode
// the rest. Either way we compute each member's length and CRC and check them. The member's name
// comes from its raw header bytes through our own parser, because liblhasa rewrites names
// (separators, upper case) and does not report the code page. Each member goes under its bare name
// into the directory through an ExtractedFile, unnamed until every member written so far is on
// stable storage, so nothing is ever written outside the directory or over an existing file, and a
// member that fails leaves nothing.
//
// No C++ exception may cross liblhasa's C frames: the source callbacks catch nothing because
// they throw nothing, and progress (which may throw to stop the work) is only called from
// this file's own code between two reads, or from our decoder's sink, which is C++ throughout.

#include <fcntl.h>
#include <lha_reader.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "archiver/crc16.h"
#include "archiver/extracted_file.h"
#include "archiver/lh5/lh5_decoder.h"
#include "archiver/lha_archiver.h"
#include "archiver/macbinary.h"
#include "archiver/member_name.h"
#include "base/posix_io.h"
#include "base/regular_file.h"
#include "base/temp_owner.h"

namespace morvik::archiver {

namespace {

// Bytes read from the archive at once, and decoded at once.
constexpr std::size_t kSourceBuffer = std::size_t{256} << 10;
constexpr std::size_t kOutputBlock = std::size_t{256} << 10;
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;  // output bytes between reports
// Members written but not yet named hold one descriptor each; at this many (or half the
// descriptor limit) they are made durable and named before extraction goes on.
constexpr std::size_t kMostPending = 4096;
constexpr std::size_t kFewestPending = 16;

std::size_t PendingLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kMostPending;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 2), kFewestPending,
                                   kMostPending);
}

// The archive file as liblhasa's input: buffered, bounded by the file's size as it was when
// opened, and counting its logical position, so that each header's place in the file is known.
class Source {
  public:
    Source(int fd, std::uint64_t size) : fd_(fd), size_(size), buffer_(kSourceBuffer) {}

    std::uint64_t position() const { return position_; }
    int error() const { return error_; }

    // Up to n bytes at the position; -1 on a read error.
    int Read(void* out, std::size_t n) {
        n = std::min<std::size_t>(n, INT_MAX);
        std::size_t done = 0;
        auto* dst = static_cast<std::uint8_t*>(out);
        while (done < n) {
            if (position_ < start_ || position_ >= start_ + filled_) {
                if (!Fill()) {
                    return error_ != 0 ? -1 : static_cast<int>(done);
                }
            }
            const std::size_t at = static_cast<std::size_t>(position_ - start_);
            const std::size_t take = std::min(n - done, filled_ - at);
            std::memcpy(dst + done, buffer_.data() + at, take);
            done += take;
            position_ += take;
        }
        return static_cast<int>(done);
    }

    // n bytes at offset, from the buffer where it holds them; false when they cannot be read.
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
        if (offset >= start_ && n <= filled_ && offset - start_ <= filled_ - n) {
            std::memcpy(out, buffer_.data() + (offset - start_), n);
            return true;
        }
        const ssize_t got = base::PreadFully(fd_, out, n, offset);
        if (got < 0) {
            error_ = errno;
        }
        return got == static_cast<ssize_t>(n);
    }

    // Where liblhasa is to read on from, past a member it cannot read itself.
    void Seek(std::uint64_t offset) { position_ = std::min(offset, size_); }

    bool Skip(std::size_t n) {
        if (n > size_ - std::min(position_, size_)) {
            position_ = size_;
            return false;
        }
        position_ += n;
        return true;
    }

  private:
    bool Fill() {
        if (position_ >= size_) {
            return false;
        }
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - position_));
        const ssize_t got = base::PreadFully(fd_, buffer_.data(), want, position_);
        if (got <= 0) {
            error_ = got < 0 ? errno : 0;
            return false;
        }
        start_ = position_;
        filled_ = static_cast<std::size_t>(got);
        return true;
    }

    int fd_;
    std::uint64_t size_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;  // file offset of buffer_[0]
    std::size_t filled_ = 0;
    std::uint64_t position_ = 0;
    int error_ = 0;
};

// One member's packed bytes, read through a buffer of their own and without moving the
// source's position, so that liblhasa's reader, which skips the data after us, finds the file
// where it left it. liblhasa's decoders ask for a few bytes at a time.
class PackedData {
  public:
    PackedData(Source& source, std::uint64_t offset, std::uint64_t length,
               std::vector<std::uint8_t>& buffer)
        : source_(source), next_(offset), end_(offset + length), buffer_(buffer) {}

    // File offset of the next packed byte to be decoded.
    std::uint64_t position() const { return next_ - (filled_ - pos_); }

    std::size_t Read(void* out, std::size_t n) {
        auto* dst = static_cast<std::uint8_t*>(out);
        std::size_t done = 0;
        while (done < n) {
            if (pos_ == filled_ && !Refill()) {
                break;
            }
            const std::size_t take = std::min(n - done, filled_ - pos_);
            std::memcpy(dst + done, buffer_.data() + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }

  private:
    bool Refill() {
        if (next_ >= end_) {
            return false;
        }
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), end_ - next_));
        if (!source_.ReadAt(next_, buffer_.data(), want)) {
            return false;
        }
        next_ += want;
        pos_ = 0;
        filled_ = want;
        return true;
    }

    Source& source_;
    std::uint64_t next_;
    std::uint64_t end_;
    std::vector<std::uint8_t>& buffer_;
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
};

// The packed bytes as our own decoder's input.
class PackedSource final : public lh5::ByteSource {
  public:
    explicit PackedSource(PackedData& data) : data_(data) {}
    std::size_t Read(std::uint8_t* out, std::size_t n) override { return data_.Read(out, n); }

  private:
    PackedData& data_;
};

// A member's output file refused a write; carries errno out of the decoder.
struct WriteError {
    int error_number;
};

extern "C" size_t PackedRead(void* buf, size_t buf_len, void* user_data) noexcept {
    return static_cast<PackedData*>(user_data)->Read(buf, buf_len);
}

struct Decoder {
    LHADecoder* d = nullptr;
    ~Decoder() {
        if (d != nullptr) {
            lha_decoder_free(d);
        }
    }
};

extern "C" int SourceRead(void* handle, void* buf, size_t buf_len) noexcept {
    return static_cast<Source*>(handle)->Read(buf, buf_len);
}

extern "C" int SourceSkip(void* handle, size_t bytes) noexcept {
    return static_cast<Source*>(handle)->Skip(bytes) ? 1 : 0;
}

// Without a skip function liblhasa skips by reading, and loops forever at the end of the file.
const LHAInputStreamType kSourceType = {SourceRead, SourceSkip, nullptr};

struct LhasaReader {
    LHAInputStream* stream = nullptr;
    LHAReader* reader = nullptr;
    ~LhasaReader() {
        if (reader != nullptr) {
            lha_reader_free(reader);
        }
        if (stream != nullptr) {
            lha_input_stream_free(stream);
        }
    }
};

// What went wrong so far. The first failure is the one shown; the others are counted as the
// members they cost, and a later failure of the archive as a whole is added to the text.
class Failures {
  public:
    void Member(ArchiveStatus status, std::string reason) {
        ++members_;
        First(status, reason, true);
    }
    void Archive(ArchiveStatus status, std::string reason) {
        if (!First(status, reason, false) && archive_.empty()) {
            archive_ = std::move(reason);
        }
    }
    bool empty() const { return status_ == ArchiveStatus::kOk; }
    ArchiveResult Result() const {
        if (empty()) {
            return {};
        }
        std::string reason = first_;
        const std::size_t more = members_ - (first_is_member_ ? 1 : 0);
        if (more > 0) {
            reason += " (and " + std::to_string(more) + " more member" + (more > 1 ? "s" : "") +
                      " not extracted)";
        }
        if (!archive_.empty()) {
            reason += "; " + archive_;
        }
        return {static_cast<int>(status_), reason};
    }

  private:
    bool First(ArchiveStatus status, const std::string& reason, bool is_member) {
        if (!empty()) {
            return false;
        }
        status_ = status;
        first_ = reason;
        first_is_member_ = is_member;
        return true;
    }

    ArchiveStatus status_ = ArchiveStatus::kOk;
    std::string first_;
    bool first_is_member_ = false;
    std::size_t members_ = 0;
    std::string archive_;
};

// The header fields we need, parsed from the header's bytes as the file holds them (liblhasa
// edits names inside its own copy). Where our parser does not accept a header that liblhasa
// did (a quirk of some tool), liblhasa's own fields stand in.
MemberHeader HeaderOf(const LHAFileHeader& h, Source& source, std::vector<std::uint8_t>& raw) {
    const std::uint64_t end = source.position();
    raw.resize(h.raw_data_len);
    if (h.raw_data_len <= end && source.ReadAt(end - h.raw_data_len, raw.data(), raw.size())) {
        HeaderParse parse = ParseMemberHeader(raw);
        if (parse.status == HeaderStatus::kOk) {
            return std::move(parse.header);
        }
    }
    MemberHeader m;
    m.level = h.header_level;
    m.method.assign(h.compress_method, strnlen(h.compress_method, sizeof h.compress_method));
    m.os_id = h.os_type;
    if (h.filename != nullptr) {
        m.name.assign(h.filename, h.filename + std::strlen(h.filename));
    }
    if (h.path != nullptr) {
        for (const char* p = h.path; *p != '\0'; ++p) {
            m.directory.push_back(*p == '/' ? 0xFF : static_cast<std::uint8_t>(*p));
        }
    }
    if (LHA_FILE_HAVE_EXTRA(&h, LHA_FILE_UNIX_PERMS)) {
        m.unix_mode = static_cast<std::uint16_t>(h.unix_perms);
    }
    return m;
}

// liblhasa skips whatever precedes the first header it recognises, to read self-extracting
// archives past their program. A file that itself starts like a member header ("-lh" where the
// method ID goes, as the archive test of the commands sees it) has no such program in front:
// what was skipped is a first member whose header is damaged, and it would be lost without a
// word once the commands delete the archive.
bool SkippedADamagedHeader(Source& source, std::uint64_t first_header) {
    std::uint8_t start[7] = {};
    return first_header > 0 && source.ReadAt(0, start, sizeof start) && start[2] == '-' &&
           ((start[3] == 'l' && start[4] == 'h') || start[6] == '-');
}

bool IsFolderEntry(const LHAFileHeader& h, const MemberHeader& m) {
    return std::strcmp(h.compress_method, LHA_COMPRESS_TYPE_DIR) == 0 &&
           h.symlink_target == nullptr && (m.is_directory() || h.filename == nullptr);
}

// Why a member is not written at all, or empty when it may be.
std::string Refusal(const LHAFileHeader& h, const MemberHeader& m, const std::string& name) {
    const unsigned type = m.unix_mode ? (*m.unix_mode & S_IFMT) : 0u;
    if (h.symlink_target != nullptr || type == S_IFLNK) {
        return "is a link; links are not extracted";
    }
    if (std::strcmp(h.compress_method, LHA_COMPRESS_TYPE_DIR) == 0 ||
        (type != 0 && type != S_IFREG)) {
        return "is not a regular file";
    }
    if (!IsSafeBareName(name)) {
        return "has no usable file name";
    }
    if (base::IsReservedForTemporaries(name)) {
        return "has a name that extraction keeps for its temporary files";
    }
    return {};
}

class Extraction {
  public:
    Extraction(const std::string& archive_path, const std::string& directory,
               const Progress& progress, const ExtractOptions& options)
        : archive_path_(archive_path),
          directory_(directory),
          progress_(progress),
          options_(options),
          pending_limit_(PendingLimit()) {}

    ArchiveResult Run() {
        base::UniqueFd fd;
        const int opened = base::OpenRegularFile(archive_path_, O_RDONLY, fd, archive_stat_);
        if (opened == base::kNotRegularFile) {
            failures_.Archive(ArchiveStatus::kBadArchive,
                              archive_path_ + ": this is not a regular file");
            return failures_.Result();
        }
        if (opened != 0) {
            failures_.Archive(
                ArchiveStatus::kBadArchive,
                archive_path_ + ": cannot open the archive (" + base::ErrnoText(opened) + ")");
            return failures_.Result();
        }
        base::UniqueFd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) {
            failures_.Archive(ArchiveStatus::kBadInput, directory_ + ": cannot open the folder (" +
                                                            base::ErrnoText(errno) + ")");
            return failures_.Result();
        }
        dir_fd_ = dir.get();
        total_ = static_cast<std::uint64_t>(archive_stat_.st_size);
        // What an extraction killed earlier left in the directory goes first, so that nothing
        // accumulates there.
        base::RemoveStaleHiddenTemporariesOnce(directory_);

        Source source(fd.get(), total_);
        for (std::uint64_t start = 0;;) {
            LhasaReader lhasa;
            lhasa.stream = lha_input_stream_new(&kSourceType, &source);
            if (lhasa.stream == nullptr) {
                throw std::bad_alloc();
            }
            lhasa.reader = lha_reader_new(lhasa.stream);
            if (lhasa.reader == nullptr) {
                throw std::bad_alloc();
            }
            lha_reader_set_dir_policy(lhasa.reader, LHA_READER_DIR_PLAIN);
            ExtractMembers(lhasa.reader, source, start);
            if (!SkipAmigaFolderEntry(fd.get(), source)) {
                break;
            }
            start = next_header_;
        }
        CheckEnd(fd.get(), source);
        // The last chance to stop: after it members get their names and the archive may go.
        if (progress_ && failures_.empty()) {
            progress_(total_, total_);
        }
        NamePending();
        Conclude();
        return failures_.Result();
    }

  private:
    // The members liblhasa reads, from `start` on (the start of the file, or a header after one
    // it cannot read).
    void ExtractMembers(LHAReader* reader, Source& source, std::uint64_t start) {
        for (bool first = true;; first = false) {
            LHAFileHeader* h = lha_reader_next_file(reader);
            if (h == nullptr) {
                return;
            }
            if (lha_reader_current_is_fake(reader) != 0) {
                continue;
            }
            const std::uint64_t header_end = source.position();
            next_header_ = header_end + h->compressed_length;
            const std::uint64_t header_start = header_end - h->raw_data_len;
            if (first && (start == 0 ? SkippedADamagedHeader(source, header_start)
                                     : header_start != start)) {
                failures_.Archive(ArchiveStatus::kBadArchive,
                                  archive_path_ +
                                      ": the archive is damaged (its first member header "
                                      "cannot be read)");
            }
            ++members_seen_;
            const MemberHeader m = HeaderOf(*h, source, raw_);
            if (IsFolderEntry(*h, m)) {
                continue;  // extraction is flat: there is nothing to write for a folder
            }
            const std::string shown = StoredMemberName(m);
            const std::string name = BareMemberName(m);
            if (const std::string refusal = Refusal(*h, m, name); !refusal.empty()) {
                failures_.Member(ArchiveStatus::kNotAllWritten, Shown(shown) + ": " + refusal);
                continue;
            }
            if (lha_decoder_for_name(h->compress_method) == nullptr) {
                failures_.Member(ArchiveStatus::kBadArchive,
                                 Shown(shown) + ": uses the compression method " +
                                     std::string(h->compress_method) + ", which cannot be read");
                continue;
            }
            bool is_archive = false;
            if (Taken(name, is_archive) && !(is_archive && options_.remove_archive)) {
                failures_.Member(
                    ArchiveStatus::kNotAllWritten,
                    Shown(shown) + ": already exists in the folder and was not overwritten");
                continue;
            }
            ExtractMember(source, *h, shown, name, MemberMode(m), is_archive);
        }
    }

    // True when the name exists in the directory, or is already taken by an earlier member.
    bool Taken(const std::string& name, bool& is_archive) {
        is_archive = false;
        if (names_.count(name) != 0) {
            return true;
        }
        struct stat st {};
        if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        is_archive = st.st_dev == archive_stat_.st_dev && st.st_ino == archive_stat_.st_ino;
        return true;
    }

    // The permission bits a member is written with, narrowed by the umask when it is created,
    // as the reference LHA tools do: those stored with it, else the archive file's own (less
    // the execute bits), so that what only its owner could read stays so. Never set-user-ID,
    // set-group-ID or sticky: an archive from anywhere must not make a program that runs as
    // the person who extracted it.
    mode_t MemberMode(const MemberHeader& m) const {
        return m.unix_mode ? static_cast<mode_t>(*m.unix_mode & 0777)
                           : static_cast<mode_t>(archive_stat_.st_mode & 0666);
    }

    void ExtractMember(Source& source, const LHAFileHeader& h, const std::string& shown,
                       const std::string& name, mode_t mode, bool is_archive) {
        auto out = std::make_unique<ExtractedFile>(dir_fd_, directory_, name);
        if (const int e = out->Open(mode); e != 0) {
            WriteFailed(name, e);
            return;
        }
        if (block_.empty()) {
            block_.resize(kOutputBlock);
            packed_buffer_.resize(kSourceBuffer);
        }
        const std::uint64_t declared = h.length;
        PackedData packed(source, source.position(), h.compressed_length, packed_buffer_);
        ExtractedFile& file = *out;
        const char* stored_name = h.filename != nullptr ? h.filename : "";
        MacBinaryUnwrapper unwrapped(
            h.os_type == kOsMacOs,
            {reinterpret_cast<const std::uint8_t*>(stored_name), std::strlen(stored_name)},
            declared, static_cast<std::int64_t>(h.timestamp),
            [&file](const std::uint8_t* data, std::size_t n) { return file.Write(data, n); });
        Decoded decoded;
        try {
            const auto method = lh5::MethodFromId(h.compress_method);
            decoded = method ? DecodeOurs(*method, packed, unwrapped, declared)
                      : std::strcmp(h.compress_method, "-lh0-") == 0
                          ? CopyStored(packed, unwrapped, declared)
                          : DecodeWithLhasa(h, packed, unwrapped);
            if (const int e = unwrapped.End(); e != 0) {
                throw WriteError{e};
            }
        } catch (const WriteError& e) {
            WriteFailed(name, e.error_number);
            return;
        }
        if (source.error() != 0) {
            failures_.Member(ArchiveStatus::kWriteFailed,
                             archive_path_ + ": cannot read the archive (" +
                                 base::ErrnoText(source.error()) + ")");
            return;
        }
        if (!decoded.damage.empty()) {
            failures_.Member(ArchiveStatus::kBadArchive,
                             Shown(shown) + ": the member is damaged (" + decoded.damage + ")");
            return;
        }
        if (decoded.size != declared) {
            const bool cut = source.position() + h.compressed_length > total_;
            failures_.Member(
                ArchiveStatus::kBadArchive,
                Shown(shown) + ": the member is damaged (" +
                    (cut ? "the archive ends inside it" : "its data is shorter than declared") +
                    ")");
            return;
        }
        if (decoded.crc != h.crc) {
            failures_.Member(ArchiveStatus::kBadArchive,
                             Shown(shown) + ": the member is damaged (CRC error)");
            return;
        }
        out->Finish(h.timestamp);
        names_.insert(name);
        if (is_archive) {
            deferred_ = std::move(out);
            deferred_shown_ = shown;
            return;
        }
        pending_.push_back({std::move(out), shown});
        if (pending_.size() >= pending_limit_) {
            NamePending();
        }
    }

    // What decoding a member gave: the bytes written and their CRC, or what is wrong with it.
    struct Decoded {
        std::uint64_t size = 0;
        std::uint16_t crc = 0;
        std::string damage;  // empty when the data could be decoded to its end
    };

    // Decoded bytes into the member's file, with their CRC and progress on the way.
    class MemberSink final : public ByteSink {
      public:
        MemberSink(Extraction& extraction, MacBinaryUnwrapper& out, const PackedData& packed)
            : extraction_(extraction), out_(out), packed_(packed) {}
        void Write(const std::uint8_t* data, std::size_t n) override {
            crc_ = Crc16({data, n}, crc_);
            if (const int e = out_.Write(data, n); e != 0) {
                throw WriteError{e};
            }
            extraction_.Report(packed_.position(), n);
        }
        std::uint16_t crc() const { return crc_; }

      private:
        Extraction& extraction_;
        MacBinaryUnwrapper& out_;
        const PackedData& packed_;
        std::uint16_t crc_ = 0;
    };

    Decoded DecodeOurs(lh5::Method method, PackedData& packed, MacBinaryUnwrapper& out,
                       std::uint64_t declared) {
        if (!lh5_) {
            lh5_ = std::make_unique<lh5::Lh5Decoder>();
        }
        PackedSource in(packed);
        MemberSink sink(*this, out, packed);
        const lh5::DecodeResult r = lh5_->Decode(method, in, sink, declared);
        Decoded d{r.size, sink.crc(), {}};
        // A short stream is told apart by its length below. A member whose data goes on past
        // its declared size was cut there, as liblhasa cuts it: its CRC decides.
        if (r.status != lh5::DecodeStatus::kOk && r.status != lh5::DecodeStatus::kTruncated &&
            r.status != lh5::DecodeStatus::kPastDeclaredSize) {
            d.damage = r.why;
        }
        return d;
    }

    // Stored data copied block by block, up to the declared size as liblhasa's copy stops
    // there: that copy hands over a few kilobytes at a time and keeps a CRC of its own, at
    // about half the speed of a plain copy.
    Decoded CopyStored(PackedData& packed, MacBinaryUnwrapper& out, std::uint64_t declared) {
        Decoded d;
        while (d.size < declared) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), declared - d.size));
            const std::size_t n = packed.Read(block_.data(), want);
            if (n == 0) {
                break;
            }
            d.crc = Crc16({block_.data(), n}, d.crc);
            d.size += n;
            if (const int e = out.Write(block_.data(), n); e != 0) {
                throw WriteError{e};
            }
            Report(packed.position(), n);
        }
        return d;
    }

    // Decoded by a liblhasa decoder of our own over the packed bytes: liblhasa's reader would
    // pass every few bytes through three more layers, and keeps its CRC to itself.
    Decoded DecodeWithLhasa(const LHAFileHeader& h, PackedData& packed, MacBinaryUnwrapper& out) {
        Decoder decoder;
        decoder.d = lha_decoder_new(lha_decoder_for_name(const_cast<char*>(h.compress_method)),
                                    PackedRead, &packed, h.length);
        if (decoder.d == nullptr) {
            throw std::bad_alloc();
        }
        Decoded d;
        for (;;) {
            const std::size_t n = lha_decoder_read(decoder.d, block_.data(), block_.size());
            if (n == 0) {
                break;
            }
            d.size += n;
            // liblhasa stops at the declared size itself; this bounds the output whatever it does.
            if (d.size > h.length) {
                d.damage = "it expands past its declared size";
                return d;
            }
            if (const int e = out.Write(block_.data(), n); e != 0) {
                throw WriteError{e};
            }
            Report(packed.position(), n);
        }
        d.crc = static_cast<std::uint16_t>(lha_decoder_get_crc(decoder.d));
        return d;
    }

    // liblhasa 0.3.1 takes Amiga LhA's nameless -lh0- folder entries for damaged headers and
    // stops there; newer lhasa reads them as the folders they are. Extraction skips folders
    // anyway, so reading goes on behind one, with a new liblhasa reader. True when liblhasa
    // stopped at such an entry and is to go on after it.
    bool SkipAmigaFolderEntry(int fd, Source& source) {
        if (source.error() != 0 || next_header_ >= total_) {
            return false;
        }
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(total_ - next_header_, kMaxHeaderBytes));
        std::vector<std::uint8_t> bytes(want);
        if (base::PreadFully(fd, bytes.data(), want, next_header_) != static_cast<ssize_t>(want)) {
            return false;
        }
        const HeaderParse parse = ParseMemberHeader(bytes);
        const MemberHeader& m = parse.header;
        if (parse.status != HeaderStatus::kOk || !IsAmigaFolderEntry(m) ||
            m.member_size() > total_ - next_header_) {
            return false;
        }
        ++members_seen_;
        next_header_ += m.member_size();
        if (next_header_ >= total_ ||
            (source.ReadAt(next_header_, bytes.data(), 1) && bytes[0] == 0)) {
            return false;  // the end, which CheckEnd finds as it is
        }
        source.Seek(next_header_);
        return true;
    }

    // After liblhasa stops: at the end of the file or at the end marker all is well; anywhere
    // else it met a header it could not read.
    void CheckEnd(int fd, const Source& source) {
        if (source.error() != 0) {
            failures_.Archive(ArchiveStatus::kWriteFailed,
                              archive_path_ + ": cannot read the archive (" +
                                  base::ErrnoText(source.error()) + ")");
            return;
        }
        if (next_header_ > total_ && failures_.empty()) {
            // The last member claims more data than the file holds, though what it needed to
            // decode was there: whatever came behind it cannot be found.
            failures_.Archive(
                ArchiveStatus::kBadArchive,
                archive_path_ + ": the archive is damaged (a member runs past its end)");
            return;
        }
        if (next_header_ >= total_) {
            return;
        }
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(total_ - next_header_, kMaxHeaderBytes));
        std::vector<std::uint8_t> bytes(want);
        const ssize_t got = base::PreadFully(fd, bytes.data(), want, next_header_);
        if (got < 0) {
            failures_.Archive(
                ArchiveStatus::kWriteFailed,
                archive_path_ + ": cannot read the archive (" + base::ErrnoText(errno) + ")");
            return;
        }
        bytes.resize(static_cast<std::size_t>(got));
        if (!bytes.empty() && bytes[0] == 0x00) {
            // The end marker; anything after it is not ours to read. But a file that starts with
            // it and goes on is no empty archive: a first header that lost its size byte looks
            // just like that, and extracting nothing from it must not count as success.
            if (members_seen_ == 0 && total_ > 1) {
                failures_.Archive(
                    ArchiveStatus::kBadArchive,
                    archive_path_ + ": the archive is damaged (it starts with an end marker)");
            }
            return;
        }
        const bool has_method_id = bytes.size() >= 7 && bytes[2] == '-' && bytes[6] == '-';
        if (members_seen_ == 0 && !has_method_id) {
            failures_.Archive(ArchiveStatus::kBadArchive,
                              archive_path_ + ": this is not an LHA archive");
            return;
        }
        const HeaderParse parse = ParseMemberHeader(bytes);
        const std::string why = parse.status == HeaderStatus::kOk || parse.error.empty()
                                    ? "a member header cannot be read"
                                    : parse.error;
        failures_.Archive(ArchiveStatus::kBadArchive,
                          archive_path_ + ": the archive is damaged (" + why + ")");
    }

    // Makes every member written so far durable in one step, then gives each its name.
    void NamePending() {
        if (pending_.empty()) {
            return;
        }
        MakeDurable();
        bool named = false;
        for (Pending& p : pending_) {
            if (!p.file) {
                continue;
            }
            if (const int e = p.file->Name(); e != 0) {
                if (e == EEXIST) {
                    failures_.Member(
                        ArchiveStatus::kNotAllWritten,
                        Shown(p.shown) + ": already exists in the folder and was not overwritten");
                } else {
                    WriteFailed(p.file->name(), e);
                }
                continue;
            }
            named = true;
        }
        pending_.clear();
        // The new names reach the disk with the directory; until they have, the archive stays.
        if (named && ::fsync(dir_fd_) != 0) {
            failures_.Archive(
                ArchiveStatus::kWriteFailed,
                directory_ + ": cannot flush the folder (" + base::ErrnoText(errno) + ")");
        }
    }

    // One flush for the whole file system instead of one per member. Where that cannot be
    // had, each file is flushed alone, and a file that cannot be is not named.
    void MakeDurable() {
        if (::syncfs(dir_fd_) == 0) {
            if (deferred_) {
                deferred_durable_ = true;
            }
            return;
        }
        for (Pending& p : pending_) {
            if (const int e = p.file->Sync(); e != 0) {
                WriteFailed(p.file->name(), e);
                p.file.reset();
            }
        }
    }

    // With every other member durable and named: remove the archive when asked to, and only
    // then give a member the archive's own name.
    void Conclude() {
        if (!options_.remove_archive || !failures_.empty()) {
            if (deferred_) {
                failures_.Member(ArchiveStatus::kNotAllWritten,
                                 Shown(deferred_shown_) +
                                     ": has the archive's own name; the "
                                     "archive stays, so it was not written");
                deferred_.reset();
            }
            return;
        }
        if (deferred_ && !deferred_durable_) {
            if (::syncfs(dir_fd_) != 0) {
                if (const int e = deferred_->Sync(); e != 0) {
                    WriteFailed(deferred_->name(), e);
                    deferred_.reset();
                    return;
                }
            }
        }
        struct stat now {};
        if (::stat(archive_path_.c_str(), &now) != 0 || now.st_dev != archive_stat_.st_dev ||
            now.st_ino != archive_stat_.st_ino) {
            failures_.Archive(ArchiveStatus::kWriteFailed,
                              archive_path_ + ": the archive was replaced meanwhile; it stays");
            deferred_.reset();
            return;
        }
        if (deferred_ && !NameDeferred()) {
            return;
        }
        // The archive may still have this name (another link to it than the member took).
        if (::stat(archive_path_.c_str(), &now) == 0 && now.st_dev == archive_stat_.st_dev &&
            now.st_ino == archive_stat_.st_ino) {
            if (::unlink(archive_path_.c_str()) != 0) {
                failures_.Archive(
                    ArchiveStatus::kWriteFailed,
                    archive_path_ + ": cannot remove the archive (" + base::ErrnoText(errno) + ")");
                return;
            }
            SyncDirectoryOf(archive_path_);
        }
    }

    // The member named like the archive takes the archive's place in one rename, never after
    // the archive has gone: should naming fail or the process be killed, the archive stays,
    // and with it the member. False when it failed (and was reported).
    bool NameDeferred() {
        std::unique_ptr<ExtractedFile> member = std::move(deferred_);
        struct stat there {};
        if (::fstatat(dir_fd_, member->name().c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
            there.st_dev != archive_stat_.st_dev || there.st_ino != archive_stat_.st_ino) {
            failures_.Archive(ArchiveStatus::kWriteFailed,
                              archive_path_ + ": the archive was replaced meanwhile; it stays");
            return false;
        }
        if (const int e = member->NameReplacing(); e != 0) {
            WriteFailed(member->name(), e);
            return false;
        }
        if (::fsync(dir_fd_) != 0) {
            failures_.Archive(
                ArchiveStatus::kWriteFailed,
                directory_ + ": cannot flush the folder (" + base::ErrnoText(errno) + ")");
        }
        return true;
    }

    static void SyncDirectoryOf(const std::string& path) {
        const auto slash = path.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        base::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.valid()) {
            ::fsync(fd.get());
        }
    }

    void WriteFailed(const std::string& name, int error_number) {
        failures_.Member(ArchiveStatus::kWriteFailed, directory_ + "/" + name + ": cannot write (" +
                                                          base::ErrnoText(error_number) + ")");
    }

    // Progress may throw; it is only ever called here, between two reads.
    void Report(std::uint64_t archive_position, std::size_t n) {
        since_report_ += n;
        if (progress_ && since_report_ >= kProgressStep) {
            since_report_ = 0;
            progress_(std::min(archive_position, total_), total_);
        }
    }

    // The name to show for a member in a reason.
    static std::string Shown(const std::string& name) { return name.empty() ? "(no name)" : name; }

    struct Pending {
        std::unique_ptr<ExtractedFile> file;
        std::string shown;
    };

    const std::string& archive_path_;
    const std::string& directory_;
    const Progress& progress_;
    const ExtractOptions& options_;
    const std::size_t pending_limit_;
    struct stat archive_stat_ {};
    int dir_fd_ = -1;
    std::uint64_t total_ = 0;
    std::uint64_t since_report_ = 0;
    std::uint64_t next_header_ = 0;  // where the header after the last member read starts
    std::size_t members_seen_ = 0;
    std::vector<std::uint8_t> block_;
    std::vector<std::uint8_t> packed_buffer_;
    std::vector<std::uint8_t> raw_;  // the current member's header bytes
    std::unique_ptr<lh5::Lh5Decoder> lh5_;
    std::vector<Pending> pending_;
    std::set<std::string> names_;              // names given, or to be given, in this run
    std::unique_ptr<ExtractedFile> deferred_;  // the member named like the archive
    std::string deferred_shown_;
    bool deferred_durable_ = false;
    Failures failures_;
};

}  // namespace

ArchiveResult ExtractAll(const std::string& archive_path, const std::string& directory,
                         const Progress& progress, const ExtractOptions& options) {
    try {
        return Extraction(archive_path, directory, progress, options).Run();
    } catch (const std::bad_alloc&) {
        return {static_cast<int>(ArchiveStatus::kWriteFailed), archive_path + ": out of memory"};
    }
}

}  // namespace morvik::archiver
