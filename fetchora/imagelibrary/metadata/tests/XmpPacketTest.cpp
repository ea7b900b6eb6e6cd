// The XMP built from files' native values, serialised, against saved packets.
//
// The saved packets in data/xmp pin the exact text the interchange gives for
// each file, so that work on how the XMP is built cannot change what it
// builds. Running the tests with FETCHORA_WRITE_XMP_REFERENCE=1 rewrites
// them from the current code.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"

namespace {

const char* const kFiles[] = {"camera.jpg",  "camera.tif",  "copied.tif",          "exiv2.jpg",
                              "strips.tif",  "thumbed.jpg", "camera-iptc-xmp-a.jpg", "camera-iptc-xmp-b.jpg"};

class XmpPacketTest : public MetadataTest {
protected:
  static void SetUpTestSuite() {
    // Dates carry the local time zone.
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(VandelithMetaLib::initialise());
  }

  static std::string Data(const std::string& name) { return TestData(name); }

  static std::string Packet(SXMPMeta& xmp) {
    std::string packet;
    xmp.SerializeToBuffer(&packet, 0, 0);
    return packet;
  }
};

TEST_F(XmpPacketTest, PacketsMatchTheSavedOnes) {
  const bool write = std::getenv("FETCHORA_WRITE_XMP_REFERENCE") != nullptr;
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    MDDestroyMetadata(&pool);
    InitMDPool(&pool);
    ASSERT_EQ(MDGetMetadataFromFilePath(Data(name).c_str(), &pool), 0);
    std::string first, again;
    {
      MDInterchange interchange(&pool);
      first = Packet(interchange.getXMP());
      // A second build from the same pool gives the same text.
      again = Packet(interchange.getXMP());
    }
    EXPECT_EQ(first, again);
    const std::string saved = Data(std::string("xmp/") + name + ".xmp");
    if (write) {
      std::ofstream(saved, std::ios::binary) << first;
      continue;
    }
    std::ifstream in(saved, std::ios::binary);
    ASSERT_TRUE(in.good()) << saved;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(first, expected);
  }
}

} // namespace
