/*
 * Parses the header at offset_ and jumps over the whole member to reach the next one. Position and
 * count advance only when a member is returned, so after an end or an error another call looks at
 * the same offset again.
 */
#include "archiver/archive_scanner.h"

#include <algorithm>
#include <cerrno>

#include "base/posix_io.h"

namespace morvik::archiver {

namespace {

// Most headers are well under this (bytes); longer ones are read again in full.
constexpr std::size_t kFirstRead = 4096;

}  // namespace

ArchiveScanner::ArchiveScanner(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

ScanStatus ArchiveScanner::Next(ScannedMember& member) {
    if (offset_ >= file_size_) {
        return ScanStatus::kEnd;  // no end marker: every reader accepts that
    }
    const std::uint64_t remaining = file_size_ - offset_;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kFirstRead));
    HeaderParse parse;
    // Runs at most twice: a header cut off by the first read is retried with the largest size
    // allowed. With 3000 bytes remaining, the first read already asks for them all, so a truncated
    // result is final. It is also final after a short read, since asking for more would not bring
    // more.
    for (;;) {
        buffer_.resize(want);
        const ssize_t got = base::PreadFully(fd_, buffer_.data(), want, offset_);
        if (got < 0) {
            error_ = "cannot read the archive (" + base::ErrnoText(errno) + ")";
            return ScanStatus::kError;
        }
        buffer_.resize(static_cast<std::size_t>(got));
        parse = ParseMemberHeader(buffer_);
        const std::size_t most =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kMaxHeaderBytes));
        if (parse.status != HeaderStatus::kTruncated || want >= most || buffer_.size() < want) {
            break;
        }
        want = most;
    }
    switch (parse.status) {
        case HeaderStatus::kEndOfArchive:
            return ScanStatus::kEnd;
        case HeaderStatus::kTruncated:
        case HeaderStatus::kCorrupt:
            error_ = parse.error;
            return ScanStatus::kError;
        case HeaderStatus::kOk:
            break;
    }
    // Compared with remaining rather than by adding to offset_, so the sum cannot wrap. It also
    // keeps offset_ from passing file_size_; a member ending exactly there makes the next call
    // return kEnd.
    if (parse.header.member_size() > remaining) {
        error_ = "a member runs past the end of the archive";
        return ScanStatus::kError;
    }
    member.offset = offset_;
    member.header = std::move(parse.header);
    offset_ += member.header.member_size();
    ++count_;
    return ScanStatus::kMember;
}

}  // namespace morvik::archiver
