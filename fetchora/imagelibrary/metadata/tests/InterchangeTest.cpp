// Tests of the interchange between native values and XMP, both ways.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDPack.h"

namespace fs = std::filesystem;

namespace {

class InterchangeTest : public MetadataTest {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(VandelithMetaLib::initialise()); }

  // A JPEG with these TIFF, EXIF and GPS directories, and optional extra segments before the frame.
  Bytes Jpeg(const std::vector<TiffEntry>& tiff, const std::vector<TiffEntry>& exif, const std::vector<TiffEntry>& gps,
             const Bytes& extra = {}) {
    TiffDir ifd0{tiff, -1};
    std::vector<TiffDir> dirs{ifd0};
    if (!exif.empty()) {
      dirs[0].entries.push_back(Pointer(34665, static_cast<int>(dirs.size())));
      dirs.push_back(TiffDir{exif, -1});
    }
    if (!gps.empty()) {
      dirs[0].entries.push_back(Pointer(34853, static_cast<int>(dirs.size())));
      dirs.push_back(TiffDir{gps, -1});
    }
    return Concat({kSoi, ExifApp1(BuildTiff(true, dirs)), extra, Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  }

  std::string Prop(SXMPMeta& x, const char* ns, const char* path) {
    std::string v;
    return x.GetProperty(ns, path, &v, nullptr) ? v : "<absent>";
  }

  static Bytes XmpApp1(const std::string& packet) {
    Bytes p = Chars(kMDXmpJpegIdentifier, std::strlen(kMDXmpJpegIdentifier) + 1);
    p.insert(p.end(), packet.begin(), packet.end());
    return Segment(0xE1, p);
  }
};

TEST_F(InterchangeTest, GpsCoordinatesAndFlash) {
  const Bytes jpeg = Jpeg({Ascii(271, "Make")}, {Short(true, 37385, {0x19})},
                          {Ascii(1, "N"), Rational(true, 2, {{51, 1}, {30, 1}, {0, 1}}), Ascii(3, "E"),
                           Rational(true, 4, {{51, 1}, {3045, 100}, {0, 1}})});
  ASSERT_EQ(Read(jpeg, MDGetJpegMetadata), 0);
  pool.fileType = kMDFileJPEG;
  MDInterchange interchange(&pool);
  SXMPMeta& x = interchange.getXMP();
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "GPSLatitude"), "051,30,00N");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "GPSLongitude"), "051,30.45E");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "Flash/exif:Fired"), "True");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "Flash/exif:Return"), "0");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "Flash/exif:Mode"), "3");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "Flash/exif:Function"), "False");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "Flash/exif:RedEyeMode"), "False");
  EXPECT_EQ(Prop(x, kXMP_NS_TIFF, "Make"), "Make");
  std::string digest;
  ASSERT_TRUE(ComputeDigestForTIFF(&pool, digest));
  EXPECT_EQ(digest.substr(0, 20), "256,257,258,259,262,");
  EXPECT_EQ(Prop(x, kXMP_NS_EXIF, "NativeDigest"), "<absent>");
}

// A packet whose TIFF digest matches keeps its own TIFF values; another digest retranslates.
TEST_F(InterchangeTest, MatchingDigestKeepsThePacketsValues) {
  const Bytes plain = Jpeg({Ascii(271, "Native"), Ascii(272, "NativeModel")}, {}, {});
  ASSERT_EQ(Read(plain, MDGetJpegMetadata), 0);
  std::string digest;
  ASSERT_TRUE(ComputeDigestForTIFF(&pool, digest));
  // A matching digest, another digest, no digest at all.
  for (const auto& [stored, expected] : {std::pair<std::string, std::string>{digest, "FromXMP"}, {"1;0000", "Native"}, {"", "FromXMP"}}) {
    const std::string digestAttribute = stored.empty() ? "" : "tiff:NativeDigest=\"" + stored + "\"";
    const std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Make=\"FromXMP\" " +
        digestAttribute + "/></rdf:RDF></x:xmpmeta>";
    ASSERT_EQ(Read(Jpeg({Ascii(271, "Native"), Ascii(272, "NativeModel")}, {}, {}, XmpApp1(packet)), MDGetJpegMetadata), 0);
    pool.fileType = kMDFileJPEG;
    MDInterchange interchange(&pool);
    SXMPMeta& x = interchange.getXMP();
    EXPECT_TRUE(interchange.hasPacket());
    EXPECT_EQ(Prop(x, kXMP_NS_TIFF, "Make"), expected) << stored;
    EXPECT_EQ(Prop(x, kXMP_NS_TIFF, "Model"), stored == digest ? "<absent>" : "NativeModel") << stored;
  }
}

// Edits go back: the date with its sub-seconds, keywords in order, no orientation beyond 16 bits.
TEST_F(InterchangeTest, EditsGoBackIntoNativeValues) {
  ASSERT_EQ(Read(Jpeg({Ascii(271, "Make"), Short(true, 274, {1})}, {Ascii(36867, "2001:01:01 00:00:00")}, {}),
                 MDGetJpegMetadata),
            0);
  pool.fileType = kMDFileJPEG;
  MDInterchange interchange(&pool);
  SXMPMeta& x = interchange.getXMP();
  x.SetProperty(kXMP_NS_TIFF, "DateTime", "2008-05-01T10:20:30.05");
  x.SetProperty(kXMP_NS_TIFF, "Orientation", "70000");
  for (const char* k : {"a", "b", "c"})
    x.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, k);
  interchange.setXMP(x);
  EXPECT_EQ(Text("tiff", "DateTime"), "2008:05:01 10:20:30");
  EXPECT_EQ(Text("exif", "SubSecTime"), "05");
  EXPECT_EQ(Text("tiff", "Orientation"), "TopLeft");
  std::vector<std::string> keywords;
  _t_MetadataItem* k = Find("iptc", "Keywords");
  for (; k != nullptr; k = k->next)
    if (k->tag == 25 && !(k->flags & kMDDeleted))
      keywords.emplace_back(reinterpret_cast<const char*>(k->data), static_cast<size_t>(k->length));
  EXPECT_EQ(keywords, (std::vector<std::string>{"a", "b", "c"}));
  std::string digest;
  ASSERT_TRUE(ComputeDigestForTIFF(&pool, digest));
  EXPECT_EQ(Prop(x, kXMP_NS_TIFF, "NativeDigest"), digest);
  ASSERT_NE(Find("xmp", "XmpData"), nullptr);
  EXPECT_GT(Find("xmp", "XmpData")->length, 0);
}

// IPTC held elsewhere moves to the image resource with the digest of the packed block.
TEST_F(InterchangeTest, IptcMovesToTheResourceWithItsDigest) {
  const Bytes jpeg = Jpeg({Ascii(271, "Make")}, {}, {}, Vq13App(Resource(1028, "", Concat({IptcRecord(2, 25, "one"), IptcRecord(2, 80, "Ann")}))));
  ASSERT_EQ(Read(jpeg, MDGetJpegMetadata), 0);
  pool.fileType = kMDFileJPEG;
  // The datasets stand in a container of another kind.
  _t_MetadataItem* v = Find("vq", "IptcNaa");
  ASSERT_NE(v, nullptr);
  _t_MetadataItem* anpa = CreateMetadataItem("ANPA", "IptcNaa", kMDBigEndian, 0, kMDTypeUndef, 0, nullptr);
  anpa->child = v->child;
  v->child = nullptr;
  v->flags |= kMDDeleted;
  anpa->next = pool.root->child;
  pool.root->child = anpa;
  MDInterchange interchange(&pool);
  SXMPMeta& x = interchange.getXMP();
  EXPECT_EQ(Prop(x, kXMP_NS_DC, "creator[1]"), "Ann");
  interchange.setXMP(x);
  _t_MetadataItem* moved = Find("vq", "IptcNaa");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(ChildNames(moved), (std::vector<std::string>{"ByLine", "Keywords"}));
  EXPECT_EQ(Find("ANPA", "IptcNaa"), nullptr);
  uint8_t* packed;
  int32_t length;
  ASSERT_EQ(MDGetPackedIPTC(moved, &packed, &length), 0);
  uint8_t expected[16];
  generateMD5Digest(packed, static_cast<size_t>(length), expected);
  MDBasicFree(packed);
  _t_MetadataItem* digest = Find("vq", "CaptionDigest");
  ASSERT_NE(digest, nullptr);
  ASSERT_EQ(digest->length, 16);
  EXPECT_EQ(std::memcmp(digest->data, expected, 16), 0);
}

// What we write, exiftool and exiv2 read with the same values: the XMP of a JPEG, and the
// XMP and IPTC of a TIFF (whose IPTC tag they know by number).
TEST_F(InterchangeTest, OtherReadersAgree) {
  if (std::system("command -v exiftool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "exiftool missing";
  const bool exiv2 = std::system("command -v exiv2 >/dev/null 2>&1") == 0;
  const fs::path dir = fs::temp_directory_path() / ("mdxmp." + std::to_string(getpid()));
  fs::create_directories(dir);
  auto run = [](const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
      char b[256];
      size_t n;
      while ((n = fread(b, 1, sizeof b, f)) > 0)
        out.append(b, n);
      pclose(f);
    }
    return out;
  };
  for (const char* fixture : {"camera.jpg", "strips.tif"}) {
    const std::string path = (dir / fixture).string();
    fs::copy_file(TestData(fixture), path);
    _t_MetadataPool p;
    InitMDPool(&p);
    ASSERT_EQ(MDGetMetadataFromFilePath(path.c_str(), &p), 0);
    {
      MDInterchange interchange(&p);
      SXMPMeta& x = interchange.getXMP();
      x.DeleteProperty(kXMP_NS_DC, "subject");
      for (const char* k : {"red", "green"})
        x.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, k);
      x.SetProperty(kXMP_NS_Tessaline, "City", "Lyon");
      x.SetProperty(kXMP_NS_TIFF, "DateTime", "2008-05-01T10:20:30");
      interchange.setXMP(x);
    }
    ASSERT_EQ(MDApplyMetadataToFile(&p, path.c_str()), 0) << fixture;
    MDDestroyMetadata(&p);
    EXPECT_EQ(run("exiftool -s3 -XMP-dc:Subject -sep , " + path), "red,green\n") << fixture;
    EXPECT_EQ(run("exiftool -s3 -XMP-photoshop:City " + path), "Lyon\n") << fixture;
    EXPECT_EQ(run("exiftool -s3 -EXIF:ModifyDate " + path), "2008:05:01 10:20:30\n") << fixture;
    if (exiv2) {
      EXPECT_NE(run("exiv2 -q -PXkt " + path + " 2>/dev/null").find("Xmp.photoshop.City"), std::string::npos);
    }
    if (std::string(fixture) == "strips.tif") {
      EXPECT_EQ(run("exiftool -s3 -IPTC:Keywords -sep , " + path), "red,green\n");
      EXPECT_EQ(run("exiftool -s3 -IPTC:City " + path), "Lyon\n");
      if (exiv2) {
        const std::string iptc = run("exiv2 -q -PIkt " + path + " 2>/dev/null");
        EXPECT_NE(iptc.find("Iptc.Application2.Keywords"), std::string::npos) << iptc;
        EXPECT_NE(iptc.find("green"), std::string::npos) << iptc;
      }
    }
  }
  if (!HasFailure())
    fs::remove_all(dir);
}

} // namespace
