// Tests of the ELF section reader and the chain of resource images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/res/PlatElf.h"
#include "platform/res/PlatRes.h"

namespace {

namespace res = plat::res;

// ELF -------------------------------------------------------------------------------

template <class T> void Put(std::string& s, std::size_t at, T v) {
  // Writing past the end lengthens the string, and the value goes in with the host's byte order,
  // which must be little-endian for MakeElf's header to hold true.
  if (s.size() < at + sizeof v)
    s.resize(at + sizeof v);
  std::memcpy(&s[at], &v, sizeof v);
}

/// A little-endian ELF64 file: header, a name table, one named section
/// holding payload, and the section headers at the end.
std::string MakeElf(const std::string& name, const std::string& payload) {
  std::string f(64, '\0');
  // The literal is split because E and F are hex digits: in one piece, the escape would swallow
  // the E after 7F.
  std::memcpy(&f[0], "\x7F" "ELF", 4);
  f[4] = 2;
  f[5] = 1;
  f[6] = 1;
  // The length is given because the literal contains NULs. One NUL, nine characters and another
  // NUL make 11 bytes, so name starts at offset 11, the value written into the payload's header
  // below.
  const std::string names = std::string("\0.shstrtab\0", 11) + name + '\0';
  const std::size_t namesAt = f.size();
  f += names;
  const std::size_t payloadAt = f.size();
  f += payload;
  // Section headers hold 64-bit fields, so the table is brought to a multiple of 8.
  while (f.size() % 8)
    f += '\0';
  const std::size_t shoff = f.size();
  // Room for three headers of 64 bytes; the first stays zero, as ELF reserves section 0.
  f.resize(shoff + 3 * 64, '\0');
  // [1] the name table, [2] the payload.
  Put<uint32_t>(f, shoff + 64 + 0, 1);
  // Type 3 is a string table; the payload below has type 1, plain program data. In each header the
  // file offset is at 24 and the size at 32.
  Put<uint32_t>(f, shoff + 64 + 4, 3);
  Put<uint64_t>(f, shoff + 64 + 24, namesAt);
  Put<uint64_t>(f, shoff + 64 + 32, names.size());
  Put<uint32_t>(f, shoff + 128 + 0, 11);
  Put<uint32_t>(f, shoff + 128 + 4, 1);
  Put<uint64_t>(f, shoff + 128 + 24, payloadAt);
  Put<uint64_t>(f, shoff + 128 + 32, payload.size());
  // The file header's links to the table: its offset, the size of one header, the number of
  // headers, and the index of the name table.
  Put<uint64_t>(f, 40, shoff);
  Put<uint16_t>(f, 58, 64);
  Put<uint16_t>(f, 60, 3);
  Put<uint16_t>(f, 62, 1);
  return f;
}

TEST(ElfSection, FindsTheNamedSectionAndChecksEveryOffset) {
  const std::string elf = MakeElf(".kelvra_rsrc", "resource bytes");
  std::string out;
  EXPECT_EQ(res::FindElfSection(elf.data(), elf.size(), ".kelvra_rsrc", out), res::kElfFound);
  EXPECT_EQ(out, "resource bytes");
  // A name that is a mere prefix of the section's, or longer than it, must not match: the whole
  // name is compared.
  EXPECT_EQ(res::FindElfSection(elf.data(), elf.size(), ".kelvra", out), res::kElfNoSection);
  EXPECT_EQ(res::FindElfSection(elf.data(), elf.size(), ".kelvra_rsrc2", out), res::kElfNoSection);
  // Cut anywhere, the file is damaged or lacks the section; never more.
  for (std::size_t n = 0; n < elf.size(); ++n) {
    const int r = res::FindElfSection(elf.data(), n, ".kelvra_rsrc", out);
    EXPECT_NE(r, res::kElfFound) << n;
    // out is reused from call to call, so this also shows that a failure leaves no bytes of an
    // earlier section behind.
    EXPECT_TRUE(out.empty());
  }
  std::string bad = elf;
  // MakeElf puts its three headers last, so their start can be worked out from the end of the
  // file.
  const uint64_t shoff = elf.size() - 3 * 64;
  Put<uint64_t>(bad, shoff + 128 + 32, uint64_t(1) << 40); // a size past the end
  EXPECT_EQ(res::FindElfSection(bad.data(), bad.size(), ".kelvra_rsrc", out), res::kElfDamaged);
  bad = elf;
  Put<uint32_t>(bad, shoff + 128 + 0, 0xFFFFFFF0u); // a name past the table
  EXPECT_EQ(res::FindElfSection(bad.data(), bad.size(), ".kelvra_rsrc", out), res::kElfNoSection);
  bad = elf;
  bad[4] = 1; // 32-bit
  EXPECT_EQ(res::FindElfSection(bad.data(), bad.size(), ".kelvra_rsrc", out), res::kElfDamaged);
}

TEST(ElfSection, ReadsFilesWithoutRunningThem) {
  std::string out;
  // The running test program serves as a real ELF file: it has a .text section but none with the
  // resource name.
  EXPECT_EQ(res::ReadElfSection("/proc/self/exe", ".kelvra_rsrc", out), res::kElfNoSection);
  EXPECT_EQ(res::ReadElfSection("/proc/self/exe", ".text", out), res::kElfFound);
  EXPECT_FALSE(out.empty());
  // A failed open answers an errno value, which must stay apart from kElfNoSection, which is 1.
  EXPECT_GT(res::ReadElfSection("/no/such/file", ".text", out), 1);
  // This path is a directory, and the answer must be "damaged", not an errno value.
  EXPECT_EQ(res::ReadElfSection("/proc/self", ".text", out), res::kElfDamaged);
}

// Resource images --------------------------------------------------------------------------

constexpr uint32_t kPiPL = 0x5069504C;
constexpr uint32_t kOther = 0x4F746872;

TEST(ResourceImages, BuiltImagesReadBackByTypeAndIndex) {
  // The two kPiPL resources stand on either side of another type, so index 2 must skip over it.
  // The NUL inside the second shows that lengths count, not terminators; its 6 is three letters,
  // the NUL and two more.
  const std::string image = res::BuildResourceImage(
      {{kPiPL, 16000, "first"}, {kOther, 1, "other"}, {kPiPL, 16001, std::string("sec\0nd", 6)}});
  std::vector<res::ResourceEntry> entries;
  ASSERT_EQ(res::ParseResourceMap(image.data(), image.size(), entries), 0);
  ASSERT_EQ(entries.size(), 3u);
  int16_t ref = -1;
  ASSERT_EQ(res::OpenResImage("built", image, ref), 0);
  EXPECT_EQ(res::CurResFile(), ref);
  EXPECT_EQ(res::Count1Resources(kPiPL), 2);
  EXPECT_EQ(res::Count1Resources(kOther), 1);
  EXPECT_EQ(res::Count1Resources(0x58585858), 0);
  plat::Handle h = res::Get1IndResource(kPiPL, 2);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, plat::GetHandleSize(h)), std::string("sec\0nd", 6));
  res::ReleaseResource(h);
  EXPECT_EQ(res::Get1IndResource(kPiPL, 3), nullptr);
  EXPECT_EQ(res::ResError(), res::kResNotFound);
  EXPECT_EQ(res::Get1IndResource(kPiPL, 0), nullptr);
  res::SetResLoad(false);
  h = res::Get1IndResource(kPiPL, 1);
  // Loading is switched back on before any assertion, since the flag is shared by the process and
  // a failed ASSERT would leave the test with it still off.
  res::SetResLoad(true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plat::GetHandleSize(h), 0u);
  res::ReleaseResource(h);
  EXPECT_EQ(res::FindOpenResImage("built"), ref);
  // The chain outlives each test, so every image opened is closed again; ChainKeepsCurrentAndTop
  // ends by expecting an empty chain.
  res::CloseResFile(ref);
  EXPECT_EQ(res::FindOpenResImage("built"), -1);
}

TEST(ResourceImages, DamagedMapsOpenNothing) {
  const std::string good = res::BuildResourceImage({{kPiPL, 1, "data"}});
  std::vector<res::ResourceEntry> entries;
  // Starts at 1 because zero bytes are a sound image. Every shorter copy fails, as the builder
  // puts the reference list at the very end and a cut of one byte already breaks it.
  for (std::size_t n = 1; n < good.size(); ++n)
    EXPECT_EQ(res::ParseResourceMap(good.data(), n, entries), res::kMapReadErr) << n;
  std::string bad = good;
  // Byte 19 is the low byte of the first data length, which goes from 4 to 127, while only 54
  // bytes of the 74-byte image follow that length.
  bad[16 + 3] = char(0x7F); // the data length runs past the end
  EXPECT_EQ(res::ParseResourceMap(bad.data(), bad.size(), entries), res::kMapReadErr);
  EXPECT_TRUE(entries.empty());
  // A value other than -1 to begin with, so that the check below proves the failed open wrote to
  // it.
  int16_t ref = 5;
  EXPECT_EQ(res::OpenResImage("bad", bad, ref), res::kMapReadErr);
  EXPECT_EQ(ref, -1);
  EXPECT_EQ(res::FindOpenResImage("bad"), -1);
  // An empty image is sound and empty.
  ASSERT_EQ(res::OpenResImage("empty", std::string(), ref), 0);
  EXPECT_EQ(res::Count1Resources(kPiPL), 0);
  res::CloseResFile(ref);
}

TEST(ResourceImages, ChainKeepsCurrentAndTop) {
  int16_t a = -1, b = -1, c = -1, top = -1;
  ASSERT_EQ(res::OpenResImage("a", res::BuildResourceImage({{kPiPL, 1, "a"}}), a), 0);
  // An image built from no resources has a map that says "no types", unlike the next one, which
  // has no bytes at all.
  ASSERT_EQ(res::OpenResImage("b", res::BuildResourceImage({}), b), 0);
  ASSERT_EQ(res::OpenResImage("c", std::string(), c), 0);
  EXPECT_EQ(res::GetTopResourceFile(top), 0);
  EXPECT_EQ(top, c);
  // Choosing a lower image changes which one is searched, not the order of the chain.
  res::UseResFile(a);
  EXPECT_EQ(res::Count1Resources(kPiPL), 1);
  res::UseResFile(12345);
  // Read before CurResFile, which would reset the error to 0.
  EXPECT_EQ(res::ResError(), res::kResFNotFound);
  EXPECT_EQ(res::CurResFile(), a);
  res::UseResFile(c);
  res::CloseResFile(c); // the current one: the next one down becomes current
  EXPECT_EQ(res::CurResFile(), b);
  // Closing an image that is not current leaves the current one as it was, though b's place in the
  // chain moves down.
  res::CloseResFile(a);
  EXPECT_EQ(res::CurResFile(), b);
  res::CloseResFile(b);
  EXPECT_EQ(res::GetTopResourceFile(top), res::kResFNotFound);
  EXPECT_EQ(res::CurResFile(), -1);
}

} // namespace
