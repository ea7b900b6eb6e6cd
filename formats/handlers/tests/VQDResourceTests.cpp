// Tests of the image-editor resource section and its thumbnail.
#include <gtest/gtest.h>

#include "formats/handlers/VQDImageResources.h"
#include "formats/handlers/tests/ExifTestSupport.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/files/CContainer.h"

using namespace Velmira;
using namespace exif_test;
using namespace handlers_test;

namespace {

constexpr uint32_t kHWKN = VQDImageResourceMgr::kHWKN;

std::string DataOf(const VQDImageResource& r) {
  return std::string(static_cast<const char*>(r.Data().Data()), r.Data().Size());
}

/// A manager over section bytes, with the container's position after it.
struct Section {
  explicit Section(const std::string& bytes, long length = -1) : container(4096) {
    container.Put(bytes.data(), bytes.size());
    container.SetReadPosition(0);
    container.fByteSwap = true;
    mgr.reset(new VQDImageResourceMgr(length < 0 ? long(bytes.size()) : length, container));
  }
  Tarvo::CMemoryContainer container;
  std::unique_ptr<VQDImageResourceMgr> mgr;
};

/// A document: header, colour-mode data, resources, then image data.
std::string VQDResourceDocument(const std::string& resources) {
  return std::string("8BPS\0\1", 6) + std::string(20, '\0') + BigEndian32(3) + "abc" +
         BigEndian32(uint32_t(resources.size())) + resources + std::string(16, '\x55');
}

const std::string& VQDResourceRedJPEG() {
  static const std::string bytes = ReadWholeFile(DataPath("red.jpg"));
  return bytes;
}

} // namespace

TEST(VQDResources, NamesAndDataArePaddedToEvenSizes) {
  // Raw layout: a 3-byte name has no pad, a 4-byte one has one, an empty
  // one takes two bytes; 7 data bytes are followed by a pad.
  const std::string bytes = std::string("HWKN\x03\xE8\x03" "abc", 10) + BigEndian32(2) + "xy" +
                            std::string("HWKN\x03\xE9\x04" "abcd\0", 12) + BigEndian32(7) + "1234567" + '\0' +
                            std::string("HWKN\x03\xEA\0\0", 8) + BigEndian32(1) + "z" + '\0';
  Section s(bytes);
  EXPECT_EQ(s.container.GetPosition(), bytes.size());
  ASSERT_EQ(s.mgr->ResourceCount(), 3u);
  EXPECT_EQ(s.mgr->GetResourceName(1000, kHWKN), "abc");
  EXPECT_EQ(DataOf(s.mgr->GetResource(1000, kHWKN)), "xy");
  EXPECT_EQ(s.mgr->GetResourceName(1001, kHWKN), "abcd");
  EXPECT_EQ(DataOf(s.mgr->GetResource(1001, kHWKN)), "1234567");
  EXPECT_EQ(s.mgr->GetResourceName(1002, kHWKN), "");
  EXPECT_EQ(DataOf(s.mgr->GetResource(1002, kHWKN)), "z");
  EXPECT_FALSE(s.mgr->HasResource(1003, kHWKN));
  EXPECT_FALSE(s.mgr->HasResource(1000, 0x38424952));

  // A section of length 0 reads nothing.
  Section empty(bytes, 0);
  EXPECT_EQ(empty.mgr->ResourceCount(), 0u);
  EXPECT_EQ(empty.container.GetPosition(), 0u);
}

TEST(VQDResources, LaterBlocksReplaceAndPluginBlocksAreKeyed) {
  const std::string bytes = Resource(1005, "one", "first") + Resource(1005, "two", "second") +
                            Resource(4000, "ignored", "KEY1" + std::string("12345678")) +
                            Resource(4999, "", "KEY1" + std::string("abc")) + Resource(4000, "", "abc") +
                            Resource(4001, "", "KEY2");
  Section s(bytes);
  EXPECT_EQ(DataOf(s.mgr->GetResource(1005, kHWKN)), "second");
  EXPECT_EQ(s.mgr->GetResourceName(1005, kHWKN), "two");
  const std::vector<VQDImageResource> key1 = s.mgr->GetPluginResources(0x4B455931);
  ASSERT_EQ(key1.size(), 2u);
  EXPECT_EQ(DataOf(key1[0]), "12345678");
  EXPECT_EQ(DataOf(key1[1]), "abc");
  ASSERT_EQ(s.mgr->GetPluginResources(0x4B455932).size(), 1u);
  EXPECT_EQ(DataOf(s.mgr->GetPluginResources(0x4B455932)[0]), "");
  // Three data bytes: an ordinary block.
  EXPECT_EQ(DataOf(s.mgr->GetResource(4000, kHWKN)), "abc");
  EXPECT_FALSE(s.mgr->HasResource(4999, kHWKN));

  VQDImageResourceMgr copy(*s.mgr);
  s.mgr.reset();
  EXPECT_EQ(DataOf(copy.GetResource(1005, kHWKN)), "second");
}

TEST(VQDResources, BlocksPastTheEndAreReadErrors) {
  const std::string block = Resource(1005, "", "12345678");
  EXPECT_THROW(Section(block.substr(0, block.size() - 2)), Tarvo::CException);
  // A size of 4 GB fails before anything is allocated.
  EXPECT_THROW(Section(std::string("HWKN\x03\xED\0\0\xFF\xFF\xFF\xF0", 12)), Tarvo::CException);
}

TEST(VQDResources, DocumentThumbnails) {
  struct Case {
    const char* name;
    std::string resources;
    bool found;
    int redByte;
  } cases[] = {
      {"1036", Resource(1036, "", ThumbnailResourceData(VQDResourceRedJPEG())), true, 1},
      {"1033 exchanges red and blue", Resource(1033, "", ThumbnailResourceData(VQDResourceRedJPEG())), true, 3},
      {"1036 wins over 1033 without exchange",
       Resource(1033, "", ThumbnailResourceData(VQDResourceRedJPEG())) + Resource(1036, "", ThumbnailResourceData(VQDResourceRedJPEG())),
       true, 1},
      {"format other than JPEG", Resource(1036, "", ThumbnailResourceData(VQDResourceRedJPEG(), 24, 0)), false, 0},
      {"no thumbnail", Resource(1005, "", "abc"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorProfile profile;
    PixelsPtr p = ReadVQDThumbnail(SpecFor(WriteFile("doc.vqd", VQDResourceDocument(c.resources))), 0, profile);
    ASSERT_EQ(bool(p), c.found);
    if (c.found) {
      EXPECT_EQ(p->width, 16u);
      EXPECT_NEAR(p->Base()[c.redByte], 200, 8);
    }
    EXPECT_TRUE(profile.IsNullProfile());
  }
  ColorProfile profile;
  const std::string truncated = VQDResourceDocument(Resource(1036, "", ThumbnailResourceData(VQDResourceRedJPEG())));
  EXPECT_THROW(ReadVQDThumbnail(SpecFor(WriteFile("cut.vqd", truncated.substr(0, 60))), 0, profile),
               Tarvo::CException);
}
