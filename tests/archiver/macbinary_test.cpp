/*
 * Checks how a MacBinary header is recognised in front of a member's content and how that content
 * is extracted. MacLhaContentLength decides from the first bytes, the member's name, size and time
 * whether the header belongs to the member. MacBinaryUnwrapper applies the decision to a stream:
 * Write takes pieces of any size, and End hands over what is still held back. Data that does not
 * match must come through unchanged, so a wrong match would lose bytes of an ordinary file.
 */
#include "archiver/macbinary.h"

#include <gtest/gtest.h>

#include <functional>

#include "archiver/archiver_test_support.h"
#include "archiver/lha_fixture.h"

namespace morvik::archiver {
namespace {

using testing::Bytes;
using testing::ToBytes;

constexpr std::int64_t kMtime = testing::kFixtureUnixTime;  // the member's time, Unix seconds

// Stores v with its highest byte first, as MacBinary does: 428 becomes 00 00 01 AC. The four bytes
// from at must already exist in b.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

Bytes Wrapped(const std::string& name, const Bytes& data, const Bytes& resource) {
    return testing::MacBinaryWrapped(name, data, resource);
}

// Passes no more than the header's bytes and gives the member's full size separately, because the
// length check needs the size but not the content. No value means that the data is to be kept as
// it is.
std::optional<std::uint64_t> ContentLength(const Bytes& member, const std::string& name,
                                           std::int64_t mtime = kMtime) {
    return MacLhaContentLength({member.data(), std::min(member.size(), kMacBinaryHeaderBytes)},
                               ToBytes(name), member.size(), mtime);
}

TEST(MacBinary, FindsTheContentBehindAHeaderMacLhaAdded) {
    const Bytes data = testing::TextBytes(300, 1);
    const Bytes resource = testing::RandomBytes(50, 2);
    EXPECT_EQ(ContentLength(Wrapped("read me", data, resource), "read me"), data.size());
    // With an empty data fork the resource fork becomes the content, and with both empty the
    // answer is a length of 0, which is not the same as no value.
    EXPECT_EQ(ContentLength(Wrapped("icon", {}, resource), "icon"), resource.size());
    EXPECT_EQ(ContentLength(Wrapped("empty", {}, {}), "empty"), 0u);
    // Mac OS keeps local time: up to 14 hours either way from the member's UTC time.
    EXPECT_TRUE(ContentLength(Wrapped("a", data, {}), "a", kMtime + 14 * 3600));
    EXPECT_TRUE(ContentLength(Wrapped("a", data, {}), "a", kMtime - 14 * 3600));
}

TEST(MacBinary, KeepsDataWhoseHeaderDoesNotFitTheMember) {
    const Bytes data = testing::TextBytes(300, 3);
    const Bytes good = Wrapped("note", data, {});
    // The undamaged member must be accepted first; otherwise the refusals below would prove
    // nothing about the damage.
    ASSERT_TRUE(ContentLength(good, "note"));
    // Each case either changes header bytes or asks with another name or time. The case without a
    // name passes an empty one as well, so that a name mismatch is not what rejects it.
    const struct {
        const char* label;
        std::function<void(Bytes&)> spoil;
        std::string name = "note";
        std::int64_t mtime = kMtime;
    } cases[] = {
        {"old version number", [](Bytes& b) { b[0] = 1; }},
        {"byte 74", [](Bytes& b) { b[0x4A] = 1; }},
        {"byte 82", [](Bytes& b) { b[0x52] = 1; }},
        {"finder comment length", [](Bytes& b) { b[0x64] = 1; }},
        {"macbinary ii version", [](Bytes& b) { b[0x7A] = 129; }},
        {"macbinary ii crc", [](Bytes& b) { b[0x7C] = 0x12; }},
        {"no name", [](Bytes& b) { b[1] = 0; }, ""},
        {"name longer than its field", [](Bytes& b) { b[1] = 64; }},
        {"another name", [](Bytes&) {}, "note.bin"},
        {"name not padded with zeros", [](Bytes& b) { b[2 + 4] = 'x'; }},
        {"forks too long", [](Bytes& b) { PutBe32(b, 0x53, 300 + 128); }},
        {"forks too short", [](Bytes& b) { PutBe32(b, 0x53, 100); }},
        {"forks that wrap around 32 bits",
         [](Bytes& b) {
             // 0xFFFFFFFF + 301 is 2^32 + 300, which 32-bit arithmetic would cut to 300, exactly
             // the right length. The sum must be made in a wider type to be refused.
             PutBe32(b, 0x53, 0xFFFFFFFF);
             PutBe32(b, 0x57, 300 + 1);
         }},
        {"time before 1904", [](Bytes& b) { PutBe32(b, 0x5F, 0); }},
        {"time more than a time zone away", [](Bytes&) {}, "note", kMtime + 14 * 3600 + 1},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        c.spoil(b);
        EXPECT_FALSE(ContentLength(b, c.name, c.mtime)) << c.label;
    }
}

// Runs a member's bytes through the unwrapper in pieces of `piece` bytes.
Bytes Unwrap(bool mac, const Bytes& member, const std::string& name, std::size_t piece,
             std::uint64_t declared) {
    Bytes out;
    // The declared size is passed separately from the bytes, so that a test can feed fewer bytes
    // than the member claims to have.
    MacBinaryUnwrapper u(mac, ToBytes(name), declared, kMtime,
                         [&out](const std::uint8_t* p, std::size_t n) {
                             out.insert(out.end(), p, p + n);
                             return 0;
                         });
    for (std::size_t at = 0; at < member.size(); at += piece) {
        EXPECT_EQ(u.Write(member.data() + at, std::min(piece, member.size() - at)), 0);
    }
    // A member shorter than the header is handed over only here, so out is incomplete before End.
    EXPECT_EQ(u.End(), 0);
    return out;
}

TEST(MacBinary, UnwrapsMacLhaMembersWhateverTheirPieces) {
    const Bytes data = testing::TextBytes(1000, 4);
    const Bytes resource = testing::RandomBytes(200, 5);
    const Bytes member = Wrapped("f", data, resource);
    // 127, 128 and 129 put the first piece just below, at and just above the end of the header; 1
    // makes the unwrapper collect the header byte by byte.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{129}, member.size()}) {
        SCOPED_TRACE(piece);
        // Only the 1000 bytes of the data fork come out: the header, the resource fork and the
        // padding are dropped.
        EXPECT_EQ(Unwrap(true, member, "f", piece, member.size()), data);
        EXPECT_EQ(Unwrap(false, member, "f", piece, member.size()), member) << "not MacLHA";
        EXPECT_EQ(Unwrap(true, member, "g", piece, member.size()), member) << "another name";
    }
    const Bytes icon = Wrapped("i", {}, resource);
    EXPECT_EQ(Unwrap(true, icon, "i", 7, icon.size()), resource);
    // Shorter than a header, or ending early: every byte is passed on for the checks to judge.
    const Bytes tiny = ToBytes("tiny");
    EXPECT_EQ(Unwrap(true, tiny, "tiny", 1, tiny.size()), tiny);
    const Bytes cut(member.begin(), member.begin() + 100);
    // 100 bytes do not fill a header, so nothing can be decided, and End passes on all that was
    // collected.
    EXPECT_EQ(Unwrap(true, cut, "f", 9, member.size()), cut);
}

TEST(MacBinary, HandsBackTheFilesWriteError) {
    const Bytes member = Wrapped("f", testing::TextBytes(500, 6), {});
    MacBinaryUnwrapper passing(false, ToBytes("f"), member.size(), kMtime,
                               [](const std::uint8_t*, std::size_t) { return 28; });
    // The sink's nonzero result must come back unchanged, both when data is passed straight
    // through and, below, when a header is removed first.
    EXPECT_EQ(passing.Write(member.data(), member.size()), 28);
    MacBinaryUnwrapper unwrapping(true, ToBytes("f"), member.size(), kMtime,
                                  [](const std::uint8_t*, std::size_t) { return 28; });
    EXPECT_EQ(unwrapping.Write(member.data(), member.size()), 28);
    MacBinaryUnwrapper held(true, ToBytes("f"), member.size(), kMtime,
                            [](const std::uint8_t*, std::size_t) { return 5; });
    // Ten bytes are too few to decide on, so they are held and Write reports success without
    // calling the sink. The error can surface only in End, which is why callers must check its
    // result too.
    EXPECT_EQ(held.Write(member.data(), 10), 0);
    EXPECT_EQ(held.End(), 5);
}

}  // namespace
}  // namespace morvik::archiver
