// Media metadata: loading (library and adapter), writing, rotation, Print
// Image Matching, the setters and the shown values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "CameraTestSupport.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"

#ifdef MEDIA_RAW_MODULE
#include <tiffio.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the metadata object against real and hand-made files, then checks what it reads, changes
// and writes back. Values get in by one of three roads: a file in the temporary directory, a small
// packet merged into the object's XMP, or items added straight to its pool. They are read back
// through the getters, the raw XMP properties or the pool, since one value can live in both
// stores. Write tests save through one object and load the path into a fresh one, so that the disk
// is checked and not memory.
class MediaMetadataTest : public mediatest::MediaTest {
protected:
  // The file object is local, so its destructor flushes and closes the file before the caller
  // opens the returned path. An existing file of that name is truncated. EXPECT is used because
  // gtest's ASSERT macros work only in functions that return void.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Tests write to this copy, so the source data stays as it was. The target name is free, which
  // lets a test put one format's content under another format's extension.
  QString Copy(const char* dataName, const QString& name) {
    QFile in(QStringLiteral(MEDIA_TEST_DATA "/") + QString::fromLatin1(dataName));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return Write(name, in.readAll());
  }
  // The body goes in unescaped, so it must be well-formed XML and keep to the prefixes declared
  // here: tiff, exif, dc, xmp, tessaline and gls. Lookups go by namespace URI, so the prefix text
  // itself does not matter to them.
  static QByteArray Packet(const char* body) {
    return QByteArray("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                      "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
                      "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                      "xmlns:tessaline='http://ns.adobe.com/photoshop/1.0/' "
                      "xmlns:gls='") + kMDGlsNamespace + "'>" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
  }
  // Puts every property of the packet into the object's XMP, as a read would.
  static void Set(PtMediaMetadata& m, const char* body) {
    const QByteArray packet = Packet(body);
    SXMPMeta parsed;
    parsed.ParseFromBuffer(packet.constData(), static_cast<unsigned>(packet.size()));
    SXMPMeta shared = m.xmp(); // the same data as the object's
    // Without the all-properties flag the toolkit skips those it counts as internal, such as
    // tiff:ImageWidth, and they would never arrive. The replace flag lets a body overwrite a value
    // the object already has, for instance one loaded from a file.
    SXMPUtils::AppendProperties(parsed, &shared, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
  }
  // The marker keeps a missing property apart from one that is present but empty, so a single
  // string comparison can test for absence too.
  std::string Prop(const PtMediaMetadata& m, const char* ns, const char* name) {
    std::string v;
    return m.xmp().GetProperty(ns, name, &v, nullptr) ? v : "<absent>";
  }
  // The lookup's return code is not used: the item pointer starts as null, and if it is still null
  // the property counts as absent. This reads the pool, where Prop reads the XMP.
  std::string PoolText(PtMediaMetadata& m, const char* ns, const char* name) {
    _t_MetadataItem* item = nullptr;
    GetMDProp(m.getMDPool(), ns, name, nullptr, nullptr, &item);
    return item != nullptr ? item->text : "<absent>";
  }

  // The compressed image: everything from the start-of-scan marker on.
  static QByteArray ScanData(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return QByteArray();
    const QByteArray bytes = f.readAll();
    const qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    // A file without the marker gives an empty array. Callers must check for that first, or two
    // files without a scan would compare as equal.
    return sos < 0 ? QByteArray() : bytes.mid(sos);
  }

  // gtest builds a new fixture for each test, and the directory is deleted with it, so names such
  // as image.fake can be used again without finding old files or sidecars.
  QTemporaryDir dir;
};

TEST_F(MediaMetadataTest, LoadsThroughTheLibraryWhenContentAgreesWithTheName) {
  PtMediaMetadata jpeg(Copy("camera.jpg", QStringLiteral("camera.jpg")));
  ASSERT_TRUE(jpeg.isValid());
  EXPECT_EQ(jpeg.getMDPool()->fileType, kMDFileJPEG);
  EXPECT_GT(jpeg.getWidth(), 0);

  // TIFF content under a JPEG name contradicts the name.
  PtMediaMetadata tiffAsJpeg(Copy("camera.tif", QStringLiteral("renamed.jpg")));
  EXPECT_FALSE(tiffAsJpeg.isValid());

  // The editor's document under its other extension is accepted.
  QByteArray doc("8BVQ", 4);
  // Appends the high byte first: 30 becomes 00 1E. The 32-bit helper below calls this twice, high
  // half first, so the whole header is big-endian.
  auto put16 = [&](int v) { doc.append(char(v >> 8)).append(char(v)); };
  auto put32 = [&](uint32_t v) { put16(int(v >> 16)); put16(int(v & 0xFFFF)); };
  put16(1);
  doc.append(6, '\0');
  put16(3);
  // Of these two 32-bit numbers the second is the width, as the check for 30 below shows. Swapping
  // them would make getWidth return 20.
  put32(20);
  put32(30);
  put16(8);
  put16(3);
  // The document ends after three zero values, with no pixel data behind them, and still has to
  // load as valid.
  put32(0);
  put32(0);
  put32(0);
  PtMediaMetadata vuv(Write(QStringLiteral("doc.vuv"), doc));
  ASSERT_TRUE(vuv.isValid());
  EXPECT_EQ(vuv.getMDPool()->fileType, kMDFileVQD);
  EXPECT_EQ(vuv.getWidth(), 30);

  // The constructor reports both failures, a missing file and an unknown extension, through
  // isValid and not by throwing.
  EXPECT_FALSE(PtMediaMetadata(dir.filePath(QStringLiteral("missing.jpg"))).isValid());
  EXPECT_FALSE(PtMediaMetadata(Write(QStringLiteral("x.unknownext"), "abc")).isValid());
}

TEST_F(MediaMetadataTest, AdapterImagesWithoutResolutionGetOneFromTheirShape) {
  // The path has to be set before an object is built, because the constructor does the loading.
  VQPluginSupport::setModulePath(QStringLiteral(MEDIA_TEST_ADAPTER));
  // A line holds width, height, channels and the two resolutions, where 0 means none given. A
  // missing resolution is the longer side divided by a length in inches chosen from the ratio of
  // short to long side. For 2100 by 2970 the ratio is 0.7071 and the long side is 2970, so the
  // result is 2970/11.69, kept whole as 297000/1169, even though the width is 2100. For 1400 by
  // 854 the ratio is 0.61 and the length 14. Fractions are not reduced: 1400/14 stays as it is.
  struct Case {
    const char* line;
    const char* x;
    int width;
  } cases[] = {
      {"3000 2250 3 0 0", "3000/11", 3000},     // ratio 0.75: outside every band
      {"2970 2100 3 0 0", "297000/1169", 2970}, // 0.7071: the 11.69-inch band
      {"2100 2970 1 0 0", "297000/1169", 2100},
      {"1400 854 4 0 0", "1400/14", 1400},
      {"1100 850 3 0 0", "1100/11", 1100},
      {"640 480 3 240.7 96.2", "240/1", 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PtMediaMetadata m(Write(QStringLiteral("image.fake"), c.line));
    ASSERT_TRUE(m.isValid());
    EXPECT_EQ(m.getMDPool()->fileType, kMDFilePlugin);
    EXPECT_EQ(m.getWidth(), c.width);
    EXPECT_EQ(PoolText(m, "tiff", "XResolution"), c.x);
    // A resolution derived from the shape is the same on both axes. The last row brings its own,
    // 240.7 and 96.2, and each axis keeps its whole part: 240/1 and 96/1.
    EXPECT_EQ(PoolText(m, "tiff", "YResolution"), std::string(c.x) == "240/1" ? "96/1" : c.x);
    // In TIFF, unit 2 is the inch, which fits lengths such as 11 and 11.69 used for the division.
    EXPECT_EQ(PoolText(m, "tiff", "ResolutionUnit"), "2");
  }
  // One channel gives the grey colour mode. The sides 20 and 10 have a ratio of 0.5, which falls
  // back to 11 inches: 20/11.
  PtMediaMetadata grey(Write(QStringLiteral("g.fake"), "20 10 1 0 0"));
  EXPECT_EQ(grey.getMDPool()->colorMode, kMDColorGray);
  EXPECT_EQ(PoolText(grey, "tiff", "YResolution"), "20/11");

  // A zero-sized image fails.
  EXPECT_FALSE(PtMediaMetadata(Write(QStringLiteral("z.fake"), "0 10 3 0 0")).isValid());
}

TEST_F(MediaMetadataTest, AdapterXmpFillsThePoolAndWritesGoToTheSidecar) {
  VQPluginSupport::setModulePath(QStringLiteral(MEDIA_TEST_ADAPTER));
  // The adapter's file is its description line, then a line break, then the packet. The
  // description says 3 channels while the packet's photometric value 1 means grey, so the checks
  // below show which of the two wins.
  const QString path = Write(QStringLiteral("raw.fake"),
                             "4000 3000 3 0 0\n" + Packet("<tiff:ImageWidth>4000</tiff:ImageWidth>"
                                                          "<tiff:ImageLength>3000</tiff:ImageLength>"
                                                          "<tiff:Orientation>6</tiff:Orientation>"
                                                          "<tiff:PhotometricInterpretation>1</tiff:PhotometricInterpretation>"));
  PtMediaMetadata m(path);
  ASSERT_TRUE(m.isValid());
  EXPECT_EQ(m.getWidth(), 4000);
  EXPECT_EQ(m.getHeight(), 3000);
  EXPECT_EQ(m.getOrientation(), kMDRot90CW);
  EXPECT_EQ(m.getMDPool()->colorMode, kMDColorGray);
  // The packet's grey overrules the 3 channels of the description line, and the channel count
  // follows the colour mode down to 1.
  EXPECT_EQ(m.getMDPool()->channels, 1);

  m.setPreservedFileName(QStringLiteral("IMG_0001.CR2"));
  ASSERT_TRUE(m.writeToFile(path));
  // The image itself is not the target of the write. For this extension the sidecar's name is the
  // full file name with .xmp added: raw.fake.xmp.
  QFile sidecar(path + QStringLiteral(".xmp"));
  ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
  EXPECT_TRUE(sidecar.readAll().contains("IMG_0001.CR2"));

  // The sidecar's XMP now wins over the image's.
  PtMediaMetadata again(path);
  ASSERT_TRUE(again.isValid());
  EXPECT_EQ(again.getPreservedFileName(), QStringLiteral("IMG_0001.CR2"));
}

TEST_F(MediaMetadataTest, WithoutTheModuleTheAdapterPathFails) {
  // The same content loads in the adapter tests; here no module path is set. Loading, writing,
  // looking up an entry and asking about an extension must then all fail quietly, with false or
  // null.
  PtMediaMetadata m(Write(QStringLiteral("image.fake"), "3000 2250 3 0 0"));
  EXPECT_FALSE(m.isValid());
  EXPECT_FALSE(m.writeWithTessalineAdapter(dir.filePath(QStringLiteral("image.fake"))));
  EXPECT_EQ(VQPluginSupport::entry("VQPlugin_VQADFindReader"), nullptr);
  EXPECT_FALSE(VQASupportsExtension("fake"));
}

// A PrintIM block with one entry of the given tag.
Bytes PrintIM(uint16_t tag, bool bigEndian) {
  // The block starts with 14 bytes that are the same in either byte order: the name with its zero,
  // the text 0300 and two zeros. Then come a 16-bit entry count of 1, the 16-bit tag and four
  // value bytes, 22 bytes in all.
  Bytes b = {'P', 'r', 'i', 'n', 't', 'I', 'M', 0, '0', '3', '0', '0', 0, 0};
  // Only the count and the tag depend on the byte order. Tag 11 is stored as 00 0B when big-endian
  // and as 0B 00 otherwise.
  auto put16 = [&](uint16_t v) {
    if (bigEndian) {
      b.push_back(uint8_t(v >> 8));
      b.push_back(uint8_t(v));
    } else {
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
    }
  };
  put16(1);
  put16(tag);
  b.insert(b.end(), 4, 0);
  return b;
}

TEST_F(MediaMetadataTest, PrintImageMatchingBeforeWriting) {
  // In the rows with version 0210 and a tag that counts as an offset, the blocks are removed and
  // CustomRendered stays absent. In the rows with 0221 and 0220 the blocks stay and CustomRendered
  // becomes 1. Tag 5 has no offsets, so the update is not called and nothing changes. Tag 11 is
  // there in both byte orders to show that the reading follows the item's flag.
  struct Case {
    const char* version;
    uint16_t tag;
    bool offsets;
    bool removed;
    const char* customRendered;
    bool bigEndian;
  } cases[] = {
      {"0210", 11, true, true, "<absent>", true},
      {"0210", 11, true, true, "<absent>", false},
      {"0221", 3, true, false, "1", false},
      {"0220", 14, true, false, "1", true},
      {"0210", 5, false, false, "<absent>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version + std::to_string(c.tag));
    PtMediaMetadata m;
    _t_MetadataPool* pool = m.getMDPool();
    _t_MetadataItem* version = nullptr;
    ASSERT_EQ(AddMDProp(pool, "exif", "ExifVersion", "undef", "", &version), 0);
    ASSERT_EQ(SetMDProp(version, "exif", "ExifVersion", "undef", ""), 0);
    // The buffer comes from the metadata library's allocator and is not freed here, because
    // kMDOwnsData hands it to the item. The version is four characters without a terminating zero,
    // so its length is passed along.
    auto* bytes = static_cast<uint8_t*>(MDBasicMalloc(4));
    std::memcpy(bytes, c.version, 4);
    PutMDItemPropUnsChar(version, bytes, 4, kMDOwnsData);
    // Two blocks: every one goes.
    for (int n = 0; n < 2; ++n) {
      _t_MetadataItem* item = nullptr;
      ASSERT_EQ(AddMDProp(pool, "tiff", "PrintIM", "undef", "", &item), 0);
      ASSERT_EQ(SetMDProp(item, "tiff", "PrintIM", "undef", ""), 0);
      const Bytes pim = PrintIM(c.tag, c.bigEndian);
      // The block does not record its own byte order, so this flag has to agree with the order
      // PrintIM used. With the wrong flag, tag 11 would be read as 0x0B00, which is 2816.
      item->flags = c.bigEndian ? (item->flags | kMDBigEndian) : (item->flags & ~kMDBigEndian);
      auto* data = static_cast<uint8_t*>(MDBasicMalloc(pim.size()));
      std::memcpy(data, pim.data(), pim.size());
      PutMDItemPropUnsChar(item, data, static_cast<int32_t>(pim.size()), kMDOwnsData);
    }
    EXPECT_EQ(m.pimHasOffsets(), c.offsets);
    if (c.offsets)
      m.updateForPIMLoss();
    _t_MetadataItem* left = nullptr;
    // The lookup returns nonzero when it finds nothing. With two blocks added, removing just one
    // of them would still let it find the other, so this proves that both are gone.
    EXPECT_EQ(GetMDProp(pool, nullptr, "PrintIM", nullptr, nullptr, &left) != 0, c.removed);
    // The change must reach both stores, the pool here and the XMP on the next line, or a later
    // reader of one would disagree with the other.
    EXPECT_EQ(PoolText(m, "exif", "CustomRendered"), c.customRendered);
    EXPECT_EQ(Prop(m, kXMP_NS_EXIF, "CustomRendered"), c.customRendered);
  }
}

TEST_F(MediaMetadataTest, SettersAndTemplates) {
  PtMediaMetadata fresh;
  // Setting an author on an object that has none must create the list. The packet is printed if
  // this fails.
  fresh.setAuthor({QStringLiteral("X")});
  EXPECT_EQ(fresh.getAuthor(), QStringLiteral("X")) << fresh.getXMPPacket().toStdString();
  PtMediaMetadata m;
  // The packet is merged as a template: the rating, orientation and white balance belong to a
  // particular image and are left out, while the creators, city and credit are taken over.
  m.appendXMPPacket(QString::fromUtf8(Packet(
      "<dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li> C </rdf:li></rdf:Seq></dc:creator>"
      "<xmp:Rating>5</xmp:Rating><tiff:Orientation>6</tiff:Orientation><gls:WhiteBalance>Auto</gls:WhiteBalance>"
      "<tessaline:City>Oslo</tessaline:City><tessaline:Credit>Kept</tessaline:Credit>")));
  // Names are joined with a semicolon and a space and are not trimmed on reading, so the entry
  // with spaces around C gives two spaces before it and one after.
  EXPECT_EQ(m.getAuthor(), QStringLiteral("A;  C "));
  EXPECT_EQ(Prop(m, kXMP_NS_XMP, "Rating"), "<absent>");
  EXPECT_EQ(Prop(m, kXMP_NS_TIFF, "Orientation"), "<absent>");
  EXPECT_EQ(Prop(m, kMDGlsNamespace, "WhiteBalance"), "<absent>");
  EXPECT_EQ(Prop(m, kXMP_NS_Tessaline, "City"), "Oslo");

  m.setAuthor({QStringLiteral("B")});
  // setAuthor adds to the list and does not replace it. It also trims the entries already there,
  // so C has lost its spaces.
  EXPECT_EQ(m.getAuthor(), QStringLiteral("A; C; B"));
  m.setAuthor({QStringLiteral("B")});
  // Duplicates are kept: setting B again adds a second B.
  EXPECT_EQ(m.getAuthor(), QStringLiteral("A; C; B; B"));

  // Existing values stay; an empty template value deletes.
  m.appendXMPPacket(QString::fromUtf8(Packet("<tessaline:City>Bergen</tessaline:City><tessaline:Credit></tessaline:Credit>")));
  EXPECT_EQ(Prop(m, kXMP_NS_Tessaline, "City"), "Oslo");
  EXPECT_EQ(Prop(m, kXMP_NS_Tessaline, "Credit"), "<absent>");
  // A null string and a null pointer are accepted and do nothing. A packet that is cut off throws
  // instead, and the object can still be used afterwards, as the next append shows.
  m.appendXMPPacket(QString());
  m.appendXMPPacket(static_cast<const char*>(nullptr));
  EXPECT_THROW(m.appendXMPPacket(QStringLiteral("<x:xmpmeta")), XMP_Error);
  // The credit was deleted above, so the value counts as new and is taken. The temporary byte
  // array lives until the end of the statement, which keeps the pointer valid during the call.
  m.appendXMPPacket(Packet("<tessaline:Credit>Bytes</tessaline:Credit>").constData());
  EXPECT_EQ(Prop(m, kXMP_NS_Tessaline, "Credit"), "Bytes");

  m.setCopyright(QStringLiteral("© Ann"));
  std::string lang, rights;
  // The rights are a list of texts by language, so they are read with the localized call and the
  // default language. A plain property read would not give the text.
  ASSERT_TRUE(m.xmp().GetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", &lang, &rights, nullptr));
  EXPECT_EQ(rights, "© Ann");
  EXPECT_TRUE(m.getXMPPacket().contains(QStringLiteral("© Ann")));
}

TEST_F(MediaMetadataTest, ShownValues) {
  // Exposure time is shown as one over a whole number when short, so 10/3200 becomes 1/320, and as
  // a decimal from 1/2 up. A shutter speed of 8 is a power of two: 2 to the minus 8 is 0.00390625.
  // A zero time gives one over the largest 32-bit number, and text that is no number gives
  // nothing. Codes without a name are shown as they are: urgency 3 stays 3 and light source 16
  // stays 16, while 5 and 12 have names.
  struct Case {
    const char* body;
    QString (PtMediaMetadata::*getter)() const;
    const char* expected;
  } cases[] = {
      {"<exif:ExposureTime>1/250</exif:ExposureTime>", &PtMediaMetadata::getExposureTimeRational, "1/250"},
      {"<exif:ExposureTime>10/3200</exif:ExposureTime>", &PtMediaMetadata::getExposureTimeRational, "1/320"},
      {"<exif:ExposureTime>1/2</exif:ExposureTime>", &PtMediaMetadata::getExposureTimeRational, "0.5"},
      {"<exif:ExposureTime>30/1</exif:ExposureTime>", &PtMediaMetadata::getExposureTimeRational, "30.0"},
      {"<exif:ExposureTime>0/1</exif:ExposureTime>", &PtMediaMetadata::getExposureTimeRational, "1/4294967295"},
      {"<exif:ExposureTime>abc</exif:ExposureTime>", &PtMediaMetadata::getExposureTimeRational, ""},
      {"<exif:ShutterSpeedValue>8/1</exif:ShutterSpeedValue>", &PtMediaMetadata::getExposureTimeRational, "0.00390625"},
      {"<tessaline:Urgency>5</tessaline:Urgency>", &PtMediaMetadata::getUrgency, "Normal"},
      {"<tessaline:Urgency>3</tessaline:Urgency>", &PtMediaMetadata::getUrgency, "3"},
      {"<gls:WhiteBalance>Fluorescent</gls:WhiteBalance>", &PtMediaMetadata::getWhiteBalance, "fluorescent"},
      {"<gls:WhiteBalance>As Shot</gls:WhiteBalance>", &PtMediaMetadata::getWhiteBalance, "As Shot"},
      {"<exif:WhiteBalance>1</exif:WhiteBalance><exif:LightSource>16</exif:LightSource>", &PtMediaMetadata::getWhiteBalance, "16"},
      {"<exif:WhiteBalance>1</exif:WhiteBalance><exif:LightSource>12</exif:LightSource>", &PtMediaMetadata::getWhiteBalance, "Daylight fluorescent"},
      {"<exif:WhiteBalance>1</exif:WhiteBalance>", &PtMediaMetadata::getWhiteBalance, "Custom"},
      {"<exif:WhiteBalance>0</exif:WhiteBalance>", &PtMediaMetadata::getWhiteBalance, "Auto"},
      {"<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>", &PtMediaMetadata::getAuthor, "Ann; Bo"},
      {"<exif:BrightnessValue>0/1</exif:BrightnessValue>", &PtMediaMetadata::getBrightnessValue, ""},
      {"<exif:BrightnessValue>-1/2</exif:BrightnessValue>", &PtMediaMetadata::getBrightnessValue, "-0.50"},
      {"", &PtMediaMetadata::getColorProfileName, "Untagged"},
      {"<tessaline:ICCProfile>sRGB IEC61966-2.1</tessaline:ICCProfile>", &PtMediaMetadata::getColorProfileName, "sRGB IEC61966-2.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // A new object for each row keeps one row's properties from reaching the next. This matters
    // for white balance, where the gls value, the exif value and the light source can all decide
    // the text.
    PtMediaMetadata m;
    Set(m, c.body);
    EXPECT_EQ((m.*c.getter)(), QString::fromUtf8(c.expected));
  }

  // The pool's profile is asked for only when the XMP names none, and the
  // untagged text follows when it has no name either.
  for (const auto& [body, poolName, expected] :
       {std::tuple{"", "Pool Profile", "Pool Profile"}, std::tuple{"", "", "Untagged"},
        std::tuple{"<tessaline:ICCProfile>Wide</tessaline:ICCProfile>", "Pool Profile", "Wide"}}) {
    SCOPED_TRACE(body);
    PtMediaMetadata m;
    Set(m, body);
    // The lambda captures nothing, so it can pass as a plain function pointer, and it reaches the
    // name through this static variable.
    static const char* sPoolName;
    // The assignment is separate because a static initializer runs just once; with the value
    // placed there, later rows would still see the first row's name.
    sPoolName = poolName;
    EXPECT_EQ(m.getColorProfileName([](_t_MetadataPool*) { return QString::fromUtf8(sPoolName); }),
              QString::fromUtf8(expected));
  }

  PtMediaMetadata m;
  Set(m, ("<exif:ApertureValue>4/1</exif:ApertureValue>"
                                             "<exif:ShutterSpeedValue>8/1</exif:ShutterSpeedValue>"
                                             "<exif:FocalLength>50/1</exif:FocalLength>"
                                             "<exif:ExposureBiasValue>-2/3</exif:ExposureBiasValue>"
                                             "<exif:ISOSpeedRatings><rdf:Seq><rdf:li>400</rdf:li></rdf:Seq></exif:ISOSpeedRatings>"));
  // No f-number or exposure time is set, so both are computed from the logarithmic values: 2 to
  // the power 4/2 is 4.0, and 2 to the minus 8 is 0.00390625.
  EXPECT_FLOAT_EQ(m.getFStop(), 4.0f);
  EXPECT_FLOAT_EQ(m.getExposureTime(), 0.00390625f);
  EXPECT_FLOAT_EQ(m.getFocalLength(), 50.0f);
  EXPECT_FLOAT_EQ(m.getExposureBias(), -2.0f / 3.0f);
  EXPECT_EQ(m.getISOSpeed(), 400);
  PtDate date;
  EXPECT_FALSE(m.getDateTime(date));
  // This adds to the properties set above. Both dates are present with different years, so the
  // check for 2024 shows that the original date goes before the modification date.
  Set(m, "<xmp:ModifyDate>2023-01-02T03:04:05</xmp:ModifyDate><exif:DateTimeOriginal>2024-05-06T07:08:09</exif:DateTimeOriginal>");
  ASSERT_TRUE(m.getDateTime(date));
  EXPECT_EQ(date.year(), 2024);
  EXPECT_EQ(date.month(), 5);
  EXPECT_EQ(date.day(), 6);
  EXPECT_EQ(date.minute(), 8);
  EXPECT_EQ(date.second(), 9);
  EXPECT_FLOAT_EQ(PtMediaMetadata::XMPRationalToFloat("7"), 7.0f);
  // A zero denominator is ignored and the numerator returned, unlike in getResolutionInDPI, where
  // it leaves the axis without a value. Text that is no number gives 0.
  EXPECT_FLOAT_EQ(PtMediaMetadata::XMPRationalToFloat("7/0"), 7.0f);
  EXPECT_FLOAT_EQ(PtMediaMetadata::XMPRationalToFloat("x"), 0.0f);
}

TEST_F(MediaMetadataTest, ResolutionInPixelsPerInch) {
  // Unit 3 is the centimetre, so values are multiplied by 2.54: 7200/100 is 72, which gives
  // 182.88. Without a unit the values pass unchanged, and a plain 150 is as good as a fraction.
  // One readable axis is enough for the result to be true.
  struct Case {
    const char* body;
    bool found;
    double x, y;
  } cases[] = {
      {"<tiff:XResolution>7200/100</tiff:XResolution><tiff:YResolution>7200/100</tiff:YResolution>"
       "<tiff:ResolutionUnit>3</tiff:ResolutionUnit>", true, 182.88, 182.88},
      {"<tiff:XResolution>300/1</tiff:XResolution><tiff:YResolution>150</tiff:YResolution>", true, 300, 150},
      // A zero denominator gives no value for its axis.
      {"<tiff:XResolution>300/0</tiff:XResolution><tiff:YResolution>72/1</tiff:YResolution>", true, -1, 72},
      {"<tiff:XResolution>300/0</tiff:XResolution>", false, -1, -1},
      {"<tiff:XResolution>300/1</tiff:XResolution><tiff:ResolutionUnit>3</tiff:ResolutionUnit>", true, 762, -2.54},
      {"", false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    PtMediaMetadata m;
    Set(m, c.body);
    // The starting value shows which axis was left alone. With unit 3 the conversion also covers
    // an axis that was not found, which turns its -1 into -2.54.
    double x = -1, y = -1;
    EXPECT_EQ(m.getResolutionInDPI(x, y), c.found);
    EXPECT_NEAR(x, c.x, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
  }
}

TEST_F(MediaMetadataTest, RotationSwapsXmpOnlyForFilesWithAPacket) {
  PtMediaMetadata none;
  // These properties are only in memory and no file with a packet was loaded. The call must return
  // false and leave the width at 4.
  Set(none, "<tiff:ImageWidth>4</tiff:ImageWidth><tiff:ImageLength>3</tiff:ImageLength>");
  EXPECT_FALSE(none.updateXMPForRotate(1));
  EXPECT_EQ(Prop(none, kXMP_NS_TIFF, "ImageWidth"), "4");
}

// exiftool's output for some arguments and a file.
QString Exiftool(QStringList arguments, const QString& path) {
  QProcess tool;
  arguments << path;
  // The arguments go to the program as a list without a shell, so spaces and parentheses in values
  // need no quoting. The path comes last, after the options.
  tool.start(QStringLiteral("/usr/bin/exiftool"), arguments);
  // This also fails if the program could not be started. What it prints to standard error is not
  // part of the returned text.
  EXPECT_TRUE(tool.waitForFinished(60000));
  return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST_F(MediaMetadataTest, CameraJpegWrittenWithAuthorCopyrightAndName) {
  const QString path = Copy("camera.jpg", QStringLiteral("stamped.jpg"));
  // Taken before the write, since the file is overwritten in place. The later comparison shows
  // that stamping leaves the compressed image as it was, byte for byte.
  const QByteArray scanBefore = ScanData(path);
  ASSERT_FALSE(scanBefore.isEmpty());
  PtMediaMetadata m(path);
  ASSERT_TRUE(m.isValid());
  // The file's IPTC By-line is its one author.
  EXPECT_EQ(m.getAuthor(), QStringLiteral("Ann Example"));
  // The spaces around the name are deliberate: the file read back must hold the trimmed form after
  // the existing author.
  m.setAuthor({QStringLiteral(" Bo Tester ")});
  m.setCopyright(QStringLiteral("(c) Ann Example"));
  m.setPreservedFileName(QStringLiteral("DSC_0042.JPG"));
  ASSERT_TRUE(m.writeToFile(path));

  EXPECT_EQ(ScanData(path), scanBefore);
  PtMediaMetadata back(path);
  ASSERT_TRUE(back.isValid());
  EXPECT_EQ(back.getAuthor(), QStringLiteral("Ann Example; Bo Tester"));
  EXPECT_EQ(back.getPreservedFileName(), QStringLiteral("DSC_0042.JPG"));
  // This program names no software of its own: the file had none and gains none.
  EXPECT_EQ(Prop(back, kXMP_NS_TIFF, "Software"), "<absent>");

  // The file now has a packet: rotating swaps its XMP dimensions.
  Set(back, "<exif:PixelXDimension>64</exif:PixelXDimension><exif:PixelYDimension>48</exif:PixelYDimension>");
  // The orientation must differ from 1 beforehand, or finding 1 after the call would prove
  // nothing.
  EXPECT_NE(Prop(back, kXMP_NS_TIFF, "Orientation"), "1");
  // A quarter turn swaps 64 by 48 into 48 by 64 and resets the orientation to 1. The half turn
  // further down leaves the sides as they are.
  EXPECT_TRUE(back.updateXMPForRotate(kMDRot90CW));
  EXPECT_EQ(Prop(back, kXMP_NS_TIFF, "Orientation"), "1");
  EXPECT_EQ(Prop(back, kXMP_NS_EXIF, "PixelXDimension"), "48");
  EXPECT_EQ(Prop(back, kXMP_NS_EXIF, "PixelYDimension"), "64");
  EXPECT_TRUE(back.updateXMPForRotate(kMDRot180));
  EXPECT_EQ(Prop(back, kXMP_NS_EXIF, "PixelXDimension"), "48");

  // The skip ends the test here, so the checks above run even on a machine without the tool.
  if (!QFile::exists(QStringLiteral("/usr/bin/exiftool")))
    GTEST_SKIP() << "exiftool missing";
  const QString out = Exiftool({QStringLiteral("-s"), QStringLiteral("-sep"), QStringLiteral(", "),
                                QStringLiteral("-XMP-dc:Creator"), QStringLiteral("-XMP-dc:Rights"),
                                QStringLiteral("-XMP-xmpMM:PreservedFileName"), QStringLiteral("-IPTC:By-line"),
                                QStringLiteral("-IPTC:CopyrightNotice")},
                               path);
  // The IPTC By-line takes the first author; the file had no copyright notice.
  for (const char* line : {"Creator                         : Ann Example, Bo Tester",
                           "Rights                          : (c) Ann Example",
                           "PreservedFileName               : DSC_0042.JPG",
                           "By-line                         : Ann Example",
                           "CopyrightNotice                 : (c) Ann Example"})
    EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
  // Other programs read the stamped image-resource segment, and its IPTC digest
  // is the one of the IPTC block it holds.
  const QString warnings = Exiftool({QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a")}, path);
  // Other warnings are allowed; this looks only for ones about APP13, the JPEG segment that holds
  // the image resources.
  EXPECT_FALSE(warnings.contains(QStringLiteral("APP13"))) << warnings.toStdString();
  const QStringList digests =
      Exiftool({QStringLiteral("-s3"), QStringLiteral("-CurrentIPTCDigest"), QStringLiteral("-IPTCDigest")}, path)
          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One digest is computed by the tool from the IPTC block and the other is the stored one, each
  // on its own line. If either is missing there are fewer lines, and this stops the test before
  // the list is indexed out of range.
  ASSERT_EQ(digests.size(), 2);
  EXPECT_EQ(digests[0], digests[1]);
}

// The IPTC that another program wrote, in the image-resource segment every photo
// program reads, is read: its keywords reach the XMP, and stay through a stamp.
TEST_F(MediaMetadataTest, IptcKeywordsThatExiftoolWroteAreRead) {
  if (!QFile::exists(QStringLiteral("/usr/bin/exiftool")))
    GTEST_SKIP() << "exiftool missing";
  const QString path = Copy("thumbed.jpg", QStringLiteral("tool.jpg"));
  // The XMP is removed in the same call, so the keywords and the author read afterwards can come
  // only from the IPTC. Repeating the keyword option adds a second entry.
  Exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-XMP:all="),
            QStringLiteral("-IPTC:Keywords=river"),
            QStringLiteral("-IPTC:Keywords=Stone Bridge"), QStringLiteral("-IPTC:By-line=Cy Writer")},
           path);
  auto keywords = [this](const PtMediaMetadata& m) {
    std::vector<std::string> out;
    std::string v;
    // XMP arrays count from 1, and the call returns false past the last item, which ends the loop.
    // A missing array gives an empty list.
    for (int i = 1; m.xmp().GetArrayItem(kXMP_NS_DC, "subject", i, &v, nullptr); ++i)
      out.push_back(v);
    return out;
  };
  PtMediaMetadata m(path);
  ASSERT_TRUE(m.isValid());
  EXPECT_EQ(keywords(m), (std::vector<std::string>{"river", "Stone Bridge"}));
  EXPECT_EQ(m.getAuthor(), QStringLiteral("Cy Writer"));
  m.setCopyright(QStringLiteral("(c) Cy Writer"));
  ASSERT_TRUE(m.writeToFile(path));
  PtMediaMetadata back(path);
  ASSERT_TRUE(back.isValid());
  EXPECT_EQ(keywords(back), (std::vector<std::string>{"river", "Stone Bridge"}));
  EXPECT_EQ(Exiftool({QStringLiteral("-s3"), QStringLiteral("-sep"), QStringLiteral(", "), QStringLiteral("-IPTC:Keywords"),
                      QStringLiteral("-IPTC:CopyrightNotice")},
                     path),
            QStringLiteral("river, Stone Bridge\n(c) Cy Writer\n"));
}

#ifdef MEDIA_RAW_MODULE
// A 64 × 48 CFA DNG read through the real plug-in support module.
TEST_F(MediaMetadataTest, RawFileThroughTheModule) {
  // As with the test adapter, the module has to be set before the constructor loads the file.
  VQPluginSupport::setModulePath(QStringLiteral(MEDIA_RAW_MODULE));
  const QString path = dir.filePath(QStringLiteral("small.dng"));
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  ASSERT_NE(tif, nullptr);
  const uint32_t w = 64, h = 48;
  static const uint8_t version[4] = {1, 4, 0, 0};
  static const uint16_t dim[2] = {2, 2};
  static const uint8_t cfa[4] = {0, 1, 1, 2};
  static const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(tif, TIFFTAG_MAKE, "Test");
  TIFFSetField(tif, TIFFTAG_MODEL, "Sensor");
  TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Test Sensor");
  TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
  TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, cfa);
  TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
  std::vector<uint16_t> row(w);
  // The samples form a slope that differs along both axes. The largest is 1000 + 6300 + 470 =
  // 7770, well within 16 bits.
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x)
      row[x] = static_cast<uint16_t>(1000 + 100 * x + 10 * y);
    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
  }
  // Closing writes the TIFF directory to disk. Without it the file would have no readable tags
  // when the object opens it below.
  TIFFClose(tif);

  PtMediaMetadata m(path);
  ASSERT_TRUE(m.isValid());
  EXPECT_EQ(m.getMDPool()->fileType, kMDFilePlugin);
  EXPECT_EQ(m.getWidth(), 32); // half-size development
  EXPECT_EQ(m.getHeight(), 24);
  // The resolution comes from the developed size and not from the sensor's: 24 to 32 is a ratio of
  // 0.75, so the longer side is divided by 11.
  EXPECT_EQ(PoolText(m, "tiff", "XResolution"), "32/11");
  EXPECT_EQ(PoolText(m, "tiff", "ResolutionUnit"), "2");

  m.setPreservedFileName(QStringLiteral("small.dng"));
  ASSERT_TRUE(m.writeToFile(path));
  // For this file the sidecar's name replaces the extension, small.xmp, where the test adapter's
  // file gets .xmp added after its own.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("small.xmp"))));
  PtMediaMetadata again(path);
  ASSERT_TRUE(again.isValid());
  EXPECT_EQ(again.getPreservedFileName(), QStringLiteral("small.dng"));
}
#endif

// The shown values read with the XMP of the shown values only are those of the
// full XMP: over real camera files, and over files whose native EXIF and IPTC
// hold every value shown, each in the forms the getters fall back on.
TEST_F(MediaMetadataTest, TheShownValuesAloneAreThoseOfTheWholeMetadata) {
  QStringList files;
  // The listing returns bare names, so the directory is put in front again.
  for (const QString& name : QDir(QStringLiteral(MEDIA_CAMERA_DATA)).entryList({QStringLiteral("*.jpg")}, QDir::Files))
    files << QStringLiteral(MEDIA_CAMERA_DATA "/") + name;
  for (const char* name : {"camera.jpg", "exiv2.jpg", "thumbed.jpg", "camera-iptc-xmp-a.jpg", "camera-iptc-xmp-b.jpg"})
    files << QStringLiteral(MEDIA_TEST_DATA "/") + QString::fromLatin1(name);
  // Without the tool the test goes on with the files gathered so far and is not skipped.
  if (QFile::exists(QStringLiteral("/usr/bin/exiftool"))) {
    // The sets are applied one after another to the same file, so what a set does not mention is
    // carried over, and an empty value deletes. The date thus moves from the original date to the
    // creation date and then to the modification date. The author comes from the artist, then the
    // by-line, and last from a file holding both.
    const QStringList natives[] = {
        {"-Artist=Ann", "-DateTimeOriginal=2021:02:03 04:05:06", "-FNumber=2.8", "-ExposureTime=1/125",
         "-ExposureCompensation=-0.7", "-FocalLength=35", "-ISO=800", "-BrightnessValue=3.5", "-WhiteBalance=Manual",
         "-LightSource=Daylight Fluorescent", "-ImageUniqueID=0123456789abcdef0123456789abcdef", "-XResolution=300",
         "-YResolution=300", "-ResolutionUnit=cm", "-Orientation#=6", "-IPTC:ObjectName=A title",
         "-IPTC:Urgency=5", "-IPTC:Headline=A headline"},
        {"-DateTimeOriginal=", "-CreateDate=2022:03:04 05:06:07", "-ApertureValue=4", "-ShutterSpeedValue=1/60",
         "-IPTC:By-line=Bo", "-Artist=", "-WhiteBalance=Auto"},
        {"-DateTimeOriginal=", "-CreateDate=", "-ModifyDate=2023:04:05 06:07:08", "-IPTC:By-line=Cy",
         "-Artist=Di"},
    };
    const QString path = Copy("camera.jpg", QStringLiteral("native.jpg"));
    for (int i = 0; i < int(std::size(natives)); ++i) {
      QStringList arguments = natives[i];
      // Removing the XMP leaves the native EXIF and IPTC as the source of the values under test.
      arguments << QStringLiteral("-XMP:all=") << QStringLiteral("-overwrite_original");
      Exiftool(arguments, path);
      // The working file changes again in the next round, so its present state is saved under a
      // numbered name.
      const QString copy = dir.filePath(QStringLiteral("native%1.jpg").arg(i));
      ASSERT_TRUE(QFile::copy(path, copy));
      files << copy;
    }
  }
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    // The same file is loaded in full and with the shown values only. The full object is the
    // reference for the comparisons below.
    PtMediaMetadata whole(file), shown(file, PtMediaMetadata::kShownValues);
    ASSERT_EQ(whole.isValid(), shown.isValid());
    long long a = 0, b = 0;
    EXPECT_EQ(whole.getDateTime(a), shown.getDateTime(b));
    // Both start at 0, so they also agree when neither object finds a date.
    EXPECT_EQ(a, b);
    double ax = 0, ay = 0, bx = 0, by = 0;
    EXPECT_EQ(whole.getResolutionInDPI(ax, ay), shown.getResolutionInDPI(bx, by));
    // Exact equality is intended: both objects should compute from the same text, so even the last
    // bit has to match.
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    EXPECT_EQ(whole.getExifOrientation(), shown.getExifOrientation());
    for (float (PtMediaMetadata::*number)() const : {&PtMediaMetadata::getFStop, &PtMediaMetadata::getExposureTime,
                                                     &PtMediaMetadata::getExposureBias, &PtMediaMetadata::getFocalLength})
      EXPECT_EQ((whole.*number)(), (shown.*number)());
    EXPECT_EQ(whole.getISOSpeed(), shown.getISOSpeed());
    for (QString (PtMediaMetadata::*text)() const :
         {&PtMediaMetadata::getExposureTimeRational, &PtMediaMetadata::getBrightnessValue, &PtMediaMetadata::getLens,
          &PtMediaMetadata::getWhiteBalance, &PtMediaMetadata::getImageUniqueId, &PtMediaMetadata::getHeadline,
          &PtMediaMetadata::getUrgency, &PtMediaMetadata::getAuthor, &PtMediaMetadata::getTitle,
          &PtMediaMetadata::getPreservedFileName, &PtMediaMetadata::getColorProfileName})
      EXPECT_EQ((whole.*text)(), (shown.*text)());
  }
  // It would drop what it did not read: it is not written.
  const QString path = Copy("camera.jpg", QStringLiteral("kept.jpg"));
  QFile before(path);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  PtMediaMetadata shown(path, PtMediaMetadata::kShownValues);
  // An author is changed first, so that a write that did go through would alter the bytes and be
  // noticed.
  shown.setAuthor({QStringLiteral("Eve")});
  EXPECT_FALSE(shown.writeToFile(path));
  QFile after(path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
}

// The object's packet is the interchange's, byte for byte: the saved packets of the metadata tests.
TEST_F(MediaMetadataTest, PacketsMatchTheSavedOnes) {
  const char* const old = std::getenv("TZ");
  // The text is copied because a later setenv may change or free what getenv returned. The old
  // pointer is used afterwards only to tell whether the variable existed.
  const std::string saved = old != nullptr ? old : "";
  // A fixed time zone keeps the packets from depending on the machine's own. The C library takes
  // up the new value with tzset.
  setenv("TZ", "UTC", 1);
  tzset();
  for (const char* name : {"camera.jpg", "exiv2.jpg", "thumbed.jpg", "camera-iptc-xmp-a.jpg"}) {
    SCOPED_TRACE(name);
    PtMediaMetadata media(QStringLiteral(MEDIA_TEST_DATA "/") + QString::fromLatin1(name));
    ASSERT_TRUE(media.isValid());
    QFile in(QStringLiteral(MEDIA_TEST_DATA "/xmp/") + QString::fromLatin1(name) + QStringLiteral(".xmp"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(media.getXMPPacket().toStdString(), in.readAll().toStdString());
  }
  // Later tests run in the same process, so the zone is put back. A variable that did not exist is
  // removed again, since an empty value is not the same as none.
  if (old != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

} // namespace
