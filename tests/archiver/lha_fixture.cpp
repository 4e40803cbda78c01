/*
 * Builds LHA archives in memory, byte by byte, so that tests can check a reader against headers
 * whose fields are known or deliberately wrong. A member description goes through BuildMember,
 * which lays out the header for its level, patches in the sizes and checks that depend on the
 * finished header, and then appends the packed data. BuildArchive joins such members and
 * terminates them. The other helpers prepare a stored or compressed member, wrap data in a
 * MacBinary envelope, or alter a finished archive while keeping its header CRC valid.
 */
#include "archiver/lha_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "archiver/crc16.h"
#include "archiver/lh5/lh5_encoder.h"

namespace morvik::archiver::testing {

namespace {

// The date half 0x5822 splits into 44 years after 1980, month 1, day 2; the time half 0x1883 into
// 3 hours, 4 minutes and 3 two-second units, hence 06 seconds.
constexpr std::uint32_t kDosTime = 0x58221883;  // 2024-01-02 03:04:06 (date << 16 | time)
constexpr std::uint32_t kUnixTime = kFixtureUnixTime;

void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void Set16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// One extended header without its size fields, which depend on the neighbours in the chain and are
// added when it is written.
struct Ext {
    std::uint8_t type;
    Bytes data;
};

// The order here is the order in the file. Levels 0 and 1 keep the name in the base header, so
// only the later levels ask for it as an extended header.
std::vector<Ext> ExtendedHeaders(const FixtureMember& m, bool name_in_ext) {
    std::vector<Ext> exts;
    if (m.with_header_crc) {
        // Two zero bytes hold the place of the CRC, which is computed over the header with this
        // field still zero and then written into it.
        exts.push_back({0x00, {0, 0}});
    }
    if (name_in_ext && m.with_name) {
        exts.push_back({0x01, m.name});
    }
    if (!m.directory.empty()) {
        exts.push_back({0x02, m.directory});
    }
    if (m.code_page) {
        Bytes cp;
        Put32(cp, *m.code_page);
        exts.push_back({0x46, cp});
    }
    if (m.unix_mode) {
        Bytes mode;
        Put16(mode, *m.unix_mode);
        exts.push_back({0x50, mode});
    }
    return exts;
}

// Appends the chain; returns the offset of the header CRC field, or 0 without one.
std::size_t AppendChain(Bytes& b, const std::vector<Ext>& exts) {
    // Zero can stand for "no CRC" because the callers have already written the base header, so a
    // real offset is never 0.
    std::size_t crc_at = 0;
    for (std::size_t i = 0; i < exts.size(); ++i) {
        b.push_back(exts[i].type);
        if (exts[i].type == 0x00) {
            crc_at = b.size();
        }
        b.insert(b.end(), exts[i].data.begin(), exts[i].data.end());
        // Each entry ends with the size of the one after it, and 0 ends the chain. The 3 extra
        // bytes are the type and this size field: a 4-byte code page is announced as 7.
        Put16(b, i + 1 < exts.size() ? static_cast<std::uint16_t>(exts[i + 1].data.size() + 3) : 0);
    }
    return crc_at;
}

std::uint16_t FirstSize(const std::vector<Ext>& exts) {
    return exts.empty() ? 0 : static_cast<std::uint16_t>(exts[0].data.size() + 3);
}

}  // namespace

Bytes BuildMember(const FixtureMember& m) {
    const std::uint32_t original =
        m.original_from_data ? static_cast<std::uint32_t>(m.data.size()) : m.original_size;
    std::uint16_t crc = m.original_from_data ? Crc16(m.data) : m.original_crc;
    if (m.break_file_crc) {
        // The mask is nonzero, so the stored CRC is certain to differ from the right one.
        crc ^= 0x5A5A;
    }
    // The override changes only the size declared in the header; the data appended at the end
    // stays as it is.
    const auto packed = m.packed_override.value_or(static_cast<std::uint32_t>(m.data.size()));
    Bytes b;
    if (m.level == 0 || m.level == 1) {
        const std::vector<Ext> exts = m.level == 1 ? ExtendedHeaders(m, false) : std::vector<Ext>{};
        std::size_t ext_total = 0;
        for (const Ext& e : exts) {
            ext_total += e.data.size() + 3;
        }
        b.push_back(0);  // H, set below
        b.push_back(0);  // checksum, set below
        b.insert(b.end(), m.method.begin(), m.method.end());
        // Level 1 counts the extended headers as part of the packed size, so a reader skipping by
        // this number passes both them and the data.
        Put32(b, packed + static_cast<std::uint32_t>(m.level == 1 ? ext_total : 0));
        Put32(b, original);
        Put32(b, kDosTime);
        b.push_back(0x20);
        b.push_back(static_cast<std::uint8_t>(m.level));
        b.push_back(static_cast<std::uint8_t>(m.name.size()));
        b.insert(b.end(), m.name.begin(), m.name.end());
        Put16(b, crc);
        // These 12 bytes come before H and the checksum are set, so both cover them. Level 1
        // carries the mode in an extended header instead.
        if (m.level == 0 && m.unix_mode) {
            b.push_back('U');
            b.push_back(0);
            Put32(b, kUnixTime);
            Put16(b, *m.unix_mode);
            Put16(b, 1000);
            Put16(b, 1000);
        }
        if (m.level == 1) {
            b.push_back(m.os_id);
            Put16(b, FirstSize(exts));
        }
        // H leaves out itself and the checksum byte. A level 0 member with a 5-byte name and no
        // Unix fields has 29 header bytes, so H is 27.
        b[0] = static_cast<std::uint8_t>(b.size() - 2);
        unsigned sum = 0;
        for (std::size_t i = 2; i < b.size(); ++i) {
            sum += b[i];
        }
        // The checksum covers the base header only, so it must be taken before the chain is
        // appended. The header CRC comes later and includes this byte, so it still matches when
        // the checksum is broken on purpose.
        b[1] = static_cast<std::uint8_t>(sum + (m.break_header_check ? 1 : 0));
        const std::size_t crc_at = AppendChain(b, exts);
        if (crc_at != 0) {
            Set16(b, crc_at, Crc16(b));
        }
    } else if (m.level == 3) {
        // Level 3: word size 4, 32-bit sizes everywhere, the header size at offset 24.
        const std::vector<Ext> exts = ExtendedHeaders(m, true);
        Put16(b, 4);
        b.insert(b.end(), m.method.begin(), m.method.end());
        Put32(b, packed);
        Put32(b, original);
        Put32(b, kUnixTime);
        b.push_back(0x20);
        b.push_back(3);
        Put16(b, crc);
        b.push_back(m.os_id);
        Put32(b, 0);  // the header size, set below
        // Size fields are 4 bytes wide here, so the overhead per extended header is 5 instead of
        // 3, and the chain is written in place because AppendChain emits 16-bit sizes.
        Put32(b, exts.empty() ? 0 : static_cast<std::uint32_t>(exts[0].data.size() + 5));
        std::size_t crc_at = 0;
        for (std::size_t i = 0; i < exts.size(); ++i) {
            b.push_back(exts[i].type);
            if (exts[i].type == 0x00) {
                crc_at = b.size();
            }
            b.insert(b.end(), exts[i].data.begin(), exts[i].data.end());
            Put32(b, i + 1 < exts.size() ? static_cast<std::uint32_t>(exts[i + 1].data.size() + 5)
                                         : 0);
        }
        // The total counts the whole header, chain included, and has to be in place before the CRC
        // is taken over it.
        const auto total = static_cast<std::uint32_t>(b.size());
        for (int i = 0; i < 4; ++i) {
            b[24 + i] = static_cast<std::uint8_t>(total >> (8 * i));
        }
        if (crc_at != 0) {
            Set16(b, crc_at, static_cast<std::uint16_t>(Crc16(b) ^ (m.break_header_check ? 1 : 0)));
        }
    } else {
        // Any level other than 0, 1 and 3 ends up here and is written as level 2.
        const std::vector<Ext> exts = ExtendedHeaders(m, true);
        Put16(b, 0);  // T, set below
        b.insert(b.end(), m.method.begin(), m.method.end());
        Put32(b, packed);
        Put32(b, original);
        Put32(b, kUnixTime);
        b.push_back(0x20);
        b.push_back(2);
        Put16(b, crc);
        b.push_back(m.os_id);
        Put16(b, FirstSize(exts));
        const std::size_t crc_at = AppendChain(b, exts);
        // T counts the whole header including itself: 26 bytes plus the chain, given a
        // five-character method. It must be set before the CRC, which covers it.
        Set16(b, 0, static_cast<std::uint16_t>(b.size()));
        if (crc_at != 0) {
            Set16(b, crc_at, static_cast<std::uint16_t>(Crc16(b) ^ (m.break_header_check ? 1 : 0)));
        }
    }
    b.insert(b.end(), m.data.begin(), m.data.end());
    return b;
}

Bytes BuildArchive(std::initializer_list<FixtureMember> members) {
    Bytes archive;
    for (const FixtureMember& m : members) {
        const Bytes b = BuildMember(m);
        archive.insert(archive.end(), b.begin(), b.end());
    }
    // A zero where the next header would begin marks the end of the archive.
    archive.push_back(0x00);
    return archive;
}

FixtureMember StoredFile(const std::string& name, const Bytes& data, int level) {
    FixtureMember m;
    m.level = level;
    m.name = ToBytes(name);
    m.data = data;
    return m;
}

// The member's data is the compressed stream, so the original size and CRC are taken from the
// input here and original_from_data is switched off; otherwise BuildMember would derive both from
// the packed bytes.
FixtureMember CompressedFile(const std::string& name, const Bytes& data, int level) {
    struct Collect final : ByteSink {
        Bytes out;
        void Write(const std::uint8_t* p, std::size_t n) override {
            out.insert(out.end(), p, p + n);
        }
    } packed;
    Lh5Encoder encoder(packed, 1);
    encoder.Write(data);
    // The packed bytes are read only after this call, once the encoder has completed its output.
    encoder.Finish();
    FixtureMember m = StoredFile(name, packed.out, level);
    m.method = "-lh5-";
    m.original_from_data = false;
    m.original_size = static_cast<std::uint32_t>(data.size());
    m.original_crc = Crc16(data);
    return m;
}

Bytes MacBinaryWrapped(const std::string& name, const Bytes& data, const Bytes& resource,
                       std::uint32_t modified) {
    Bytes b(128, 0);
    // MacBinary numbers are big-endian, unlike the LHA fields written by Put16 and Put32.
    auto put_be32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    };
    b[1] = static_cast<std::uint8_t>(name.size());
    // The name has room up to offset 0x41, where the file type starts, so it must not exceed 63
    // bytes.
    std::copy(name.begin(), name.end(), b.begin() + 2);
    std::copy_n("TEXTttxt", 8, b.begin() + 0x41);  // file type and creator
    put_be32(0x53, static_cast<std::uint32_t>(data.size()));
    put_be32(0x57, static_cast<std::uint32_t>(resource.size()));
    put_be32(0x5B, modified);  // created
    put_be32(0x5F, modified);
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), resource.begin(), resource.end());
    // Rounds up to whole 128-byte blocks: 10 bytes of data and no resource give 138, padded to
    // 256.
    b.resize((b.size() + 127) / 128 * 128, 0);
    return b;
}

// Expects a level 2 member at the start of the archive, since the offsets used are those of that
// layout: original size at 11, file CRC at 21, first extended header size at 24. The member needs
// a header CRC, or the function throws.
void SetDeclaredSize(Bytes& archive, std::uint32_t original_size, std::uint16_t file_crc) {
    const std::size_t total = archive[0] | (archive[1] << 8);
    for (int i = 0; i < 4; ++i) {
        archive[11 + i] = static_cast<std::uint8_t>(original_size >> (8 * i));
    }
    Set16(archive, 21, file_crc);
    std::size_t at = 26;                                  // the first extended header
    std::size_t size = archive[24] | (archive[25] << 8);  // its length
    while (size != 0 && at + size <= total) {
        if (archive[at] == 0x00) {
            // Clearing the field first repeats the state in which BuildMember computed the CRC;
            // the old value would otherwise enter the new one. The range stops at the header's end
            // and leaves out the packed data.
            Set16(archive, at + 1, 0);
            Set16(archive, at + 1, Crc16({archive.data(), total}));
            return;
        }
        // The last two bytes of an extended header hold the size of the next one, so they are read
        // before moving on.
        const std::size_t next = archive[at + size - 2] | (archive[at + size - 1] << 8);
        at += size;
        size = next;
    }
    throw std::runtime_error("the member has no header CRC to keep valid");
}

}  // namespace morvik::archiver::testing
