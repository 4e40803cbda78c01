/*
 * Builds one-member archives in memory, reads archives back through libarchive and collects the
 * encoder's output. A round trip starts in Compress, where the encoder writes into a VectorSink;
 * WrapMember puts a header before those bytes, and DecodeWithLibarchive unpacks the result with an
 * independent library. The functions keep no state between calls.
 */
#include "archiver/lh5/lzh_member.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "archiver/crc16.h"
#include "archiver/lh5/lh5_encoder.h"

namespace morvik::archiver::testing {

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Little-endian, low half first: 0x65937D26 is stored as 26 7D 93 65. The caller must have sized
// out to hold all four bytes, as nothing here grows it.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    PutU16(out, at, v & 0xFFFF);
    PutU16(out, at + 2, v >> 16);
}

class VectorSink : public ByteSink {
  public:
    explicit VectorSink(std::vector<std::uint8_t>& out) : out_(out) {}
    void Write(const std::uint8_t* data, std::size_t n) override {
        out_.insert(out_.end(), data, data + n);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> WrapMember(std::span<const std::uint8_t> packed,
                                     std::span<const std::uint8_t> original,
                                     std::string_view method, std::string_view name,
                                     std::uint32_t mtime) {
    constexpr std::size_t kBase = 26;      // bytes before the first extended header
    constexpr std::size_t kCrcHeader = 5;  // type 0x00: type, CRC, next size
    // The type byte, the name and a two-byte next size. The default eight-character name gives 11
    // here and 26 + 5 + 11 = 42 bytes for the whole header.
    const std::size_t name_header = 3 + name.size();
    const std::size_t total = kBase + kCrcHeader + name_header;

    // The zero fill matters: the CRC field at 27 must still hold zeros when the header CRC is
    // computed.
    std::vector<std::uint8_t> out(total);
    PutU16(out, 0, static_cast<std::uint32_t>(total));
    std::copy(method.begin(), method.end(), out.begin() + 2);
    PutU32(out, 7, static_cast<std::uint32_t>(packed.size()));
    PutU32(out, 11, static_cast<std::uint32_t>(original.size()));
    PutU32(out, 15, mtime);
    out[19] = 0x20;
    out[20] = 2;
    PutU16(out, 21, Crc16(original));
    out[23] = 'M';
    PutU16(out, 24, kCrcHeader);
    out[26] = 0x00;
    PutU16(out, 29, static_cast<std::uint32_t>(name_header));
    out[31] = 0x01;
    std::copy(name.begin(), name.end(), out.begin() + 32);
    PutU16(out, total - 2, 0);
    // This has to be the last header field written, since the CRC covers all the others, and it
    // has to come before the packed data is appended, since it covers the header alone.
    PutU16(out, 27, Crc16(out));

    out.insert(out.end(), packed.begin(), packed.end());
    out.push_back(0x00);
    return out;
}

Decoded DecodeWithLibarchive(std::span<const std::uint8_t> archive) {
    Decoded result;
    // The deleter frees the reader on every return path. Error texts belong to the reader, so they
    // are copied into result.error while it still exists.
    std::unique_ptr<struct archive, decltype(&archive_read_free)> a(archive_read_new(),
                                                                    &archive_read_free);
    archive_read_support_format_lha(a.get());
    if (archive_read_open_memory(a.get(), archive.data(), archive.size()) != ARCHIVE_OK) {
        result.error = archive_error_string(a.get());
        return result;
    }
    struct archive_entry* entry = nullptr;
    if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
        result.error = archive_error_string(a.get());
        return result;
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
        // An error in mid-member keeps the bytes decoded so far in result.data, with ok still
        // false.
        if (n < 0) {
            result.error = archive_error_string(a.get());
            return result;
        }
        if (n == 0) {
            break;
        }
        result.data.insert(result.data.end(), buffer.begin(), buffer.begin() + n);
    }
    result.ok = true;
    return result;
}

std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> input, std::size_t chunk,
                                   unsigned threads) {
    std::vector<std::uint8_t> out;
    VectorSink sink(out);
    Lh5Encoder encoder(sink, threads);
    // The last piece may be shorter: 10 bytes in chunks of 4 go in as 4, 4 and 2. An empty input
    // makes no Write call, only Finish. The chunk must be above zero, or the loop would not
    // advance.
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        encoder.Write(input.subspan(at, std::min(chunk, input.size() - at)));
    }
    encoder.Finish();
    if (encoder.packed_size() != out.size()) {
        throw std::logic_error("packed_size() disagrees with the bytes the sink received");
    }
    return out;
}

}  // namespace morvik::archiver::testing
