// Tests of a record's metadata rows: packet and searchable text, keyword
// links, the metadata columns and swatches.
#include "StoreTestSupport.h"

#include <initializer_list>

#include "core/cachedb/StoreText.h"
#include "core/metadata/Metadata.h"

namespace KelvraCore::test {
namespace {

const char kRoot[] = "kelvra:fs:file:///";

// One element with value as its content. Nothing is escaped, so value may itself be markup but
// must be well formed.
std::string E(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}
std::string Bag(const std::string& name, std::initializer_list<std::string> items) {
  std::string s = "<" + name + "><rdf:Bag>";
  for (const std::string& item : items)
    s += "<rdf:li>" + item + "</rdf:li>";
  return s + "</rdf:Bag></" + name + ">";
}
std::string MetadataRowKeywords(std::initializer_list<std::string> items) { return Bag("tessaline:Keywords", items); }
// One swatch group holding one RGB colorant. An empty group gives an empty group name, not a
// missing one.
std::string Swatch(const std::string& group, const std::string& name) {
  return "<xmpTPg:SwatchGroups><rdf:Seq><rdf:li rdf:parseType='Resource'>" + E("xmpG:groupName", group) +
         "<xmpG:Colorants><rdf:Seq><rdf:li rdf:parseType='Resource'>" + E("xmpG:swatchName", name) +
         E("xmpG:mode", "RGB") + "</rdf:li></rdf:Seq></xmpG:Colorants></rdf:li></rdf:Seq></xmpTPg:SwatchGroups>";
}

// Parses body inside a packet that declares the prefixes used in these tests; a property with
// another prefix needs its namespace added here.
boost::shared_ptr<Metadata> Packet(const std::string& body) {
  std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:tessaline='http://ns.adobe.com/photoshop/1.0/' "
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
      "xmlns:xmpTPg='http://ns.adobe.com/xap/1.0/t/pg/' xmlns:xmpG='http://ns.adobe.com/xap/1.0/g/' "
      "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' xmlns:xmpDM='http://ns.adobe.com/xmp/1.0/DynamicMedia/'>" +
      body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
  return boost::shared_ptr<Metadata>(new Metadata(packet.data(), packet.size()));
}

class MetadataRowTest : public StoreTest {
protected:
  // Inserts a row and keeps its id in the record, so later UpdateMetadata calls act on that row.
  // The extension in name matters, since it decides whether swatches are written.
  FakeRecord Record(const std::string& name) {
    FakeRecord r(std::string(kRoot) + "docs/" + name, std::string(kRoot) + "docs");
    r.fileUrl = "file:///docs/" + name;
    r.metadataCookie = "meta-cookie";
    r.recordId = Insert(r);
    return r;
  }
  std::string Linked(uint32_t id) {
    std::string out;
    for (auto& row : Rows("SELECT k.keyword FROM FileSystem_NodesKeywords fk JOIN Keywords k ON k.id = "
                          "fk.keywordId WHERE fk.nodeId = " +
                          std::to_string(id) + " ORDER BY k.keyword"))
      out += (out.empty() ? "" : ",") + row[0];
    return out;
  }
  std::string Column(const std::string& column, uint32_t id, const std::string& table = "FileSystem_NodesMeta") {
    // IS NULL is read beside the value so that a NULL column, an empty text and a missing row give
    // three different answers.
    auto rows = Rows("SELECT " + column + " IS NULL, " + column + " FROM " + table + " WHERE id = " +
                     std::to_string(id));
    if (rows.empty())
      return "<no row>";
    return rows[0][0] == "1" ? "NULL" : rows[0][1];
  }
  // Replaces the record's metadata and stores it. A failed ASSERT or FAIL returns from this helper
  // only; the calling test goes on with its next check.
  void Write(FakeRecord& r, const std::string& body) {
    r.metadata = Packet(body);
    try {
      ASSERT_TRUE(store->UpdateMetadata(r));
    } catch (const Tarvo::CError& e) {
      FAIL() << ErrorOf(e);
    }
  }
};

TEST_F(MetadataRowTest, KeywordsShareRowsAndFollowThePacket) {
  FakeRecord a = Record("a.jpg");
  FakeRecord b = Record("b.jpg");
  Write(a, MetadataRowKeywords({"Beach", "A", "", "B"}));
  // The literal is split because the d of "dition" would otherwise be read as another hex digit of
  // the escape. Lowering has to come before decomposing: once the letter is split into E and an
  // accent, its E is an ASCII capital and would be lowered too.
  Write(b, MetadataRowKeywords({"beach", "\xC3\x89" "dition"}));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Keywords WHERE keyword = 'beach'"), "1");
  EXPECT_EQ(Linked(a.recordId), "a,b,beach");
  // Only ASCII letters are lowered; the capital is kept decomposed.
  EXPECT_EQ(Linked(b.recordId), "beach,E\xCC\x81" "dition");

  // The links are brought in line with the new packet: a and beach go, b stays and c is added.
  Write(a, MetadataRowKeywords({"B", "C"}));
  EXPECT_EQ(Linked(a.recordId), "b,c");
  // A packet without keywords removes the links, whereas a record without any metadata keeps them
  // (see GoneMetadataAndOtherExtensions).
  Write(a, E("tessaline:Title", "no keywords"));
  EXPECT_EQ(Linked(a.recordId), "");

  // 300 characters with an accented letter at the 255th: cut before it,
  // the same text found again on the second write.
  std::string longKeyword = std::string(254, 'k') + "\xC3\xA9" + std::string(45, 'z');
  // Form D makes the 255th character a plain e with its accent as the 256th. A cut at 255 would
  // part them, so CutToCharacters drops the e as well and 254 characters remain.
  Write(a, MetadataRowKeywords({longKeyword}));
  Write(b, MetadataRowKeywords({longKeyword}));
  EXPECT_EQ(Linked(a.recordId), std::string(254, 'k'));
  EXPECT_EQ(Linked(b.recordId), std::string(254, 'k'));
}

TEST_F(MetadataRowTest, PacketLimitKeepsLinksSwatchesAndMetaRow) {
  FakeRecord r = Record("big.AI");
  std::string extras = MetadataRowKeywords({"kw"}) + Swatch("Group", "Red") + E("exif:ExposureMode", "1");
  // Grow a filler until the serialised packet is exactly the limit.
  size_t filler = 1000000;
  boost::shared_ptr<Metadata> m;
  for (int i = 0; i < 8; ++i) {
    // Each filler character adds one byte to the packet, so the shortfall can be added directly: a
    // packet of 1001500 bytes asks for 22500 more. The loop allows further rounds in case the
    // serialiser's own overhead changes with the length.
    m = Packet(extras + E("tessaline:Instructions", std::string(filler, 'x')));
    size_t n = m->SerializeToString().UTF8String().size();
    if (n == 1024000)
      break;
    // If the packet is too long the unsigned difference wraps around, and adding it still shortens
    // the filler by the right amount.
    filler += 1024000 - n;
  }
  // Stops the test if the rounds ran out before the size was met, since the checks below mean
  // something only at the exact limit.
  ASSERT_EQ(m->SerializeToString().UTF8String().size(), 1024000u);
  r.metadata = m;
  ASSERT_TRUE(store->UpdateMetadata(r));
  std::string id = std::to_string(r.recordId);
  EXPECT_EQ(Value("SELECT LENGTH(xmpBlob) FROM FileSystem_Nodes WHERE id = " + id), "1024000");
  EXPECT_EQ(Value("SELECT metadataCookie FROM FileSystem_Nodes WHERE id = " + id), "meta-cookie");
  ASSERT_NE(store->LoadXMP(C("fileSystem"), r.recordId), nullptr);

  FakeRecord over = Record("over.ai");
  // The loop leaves filler at the value that met the limit, so one more character makes a packet
  // one byte too long.
  over.metadata = Packet(extras + E("tessaline:Instructions", std::string(filler + 1, 'x')));
  ASSERT_TRUE(store->UpdateMetadata(over));
  id = std::to_string(over.recordId);
  // Over the limit the packet and its cookie are stored empty, not NULL, as LENGTH of NULL would
  // be NULL. The searchable text, keyword links, swatches and metadata columns are still written
  // from the same packet.
  EXPECT_EQ(Value("SELECT LENGTH(xmpBlob) FROM FileSystem_Nodes WHERE id = " + id), "0");
  EXPECT_EQ(Value("SELECT LENGTH(metadataCookie) FROM FileSystem_Nodes WHERE id = " + id), "0");
  EXPECT_NE(Value("SELECT LENGTH(xmpText) FROM FileSystem_Nodes WHERE id = " + id), "0");
  EXPECT_EQ(Linked(over.recordId), "kw");
  EXPECT_EQ(Value("SELECT CONCAT(groupName, '/', swatchName) FROM FileSystem_NodesSwatches WHERE id = " + id),
            "Group/Red");
  EXPECT_EQ(Column("exposureMode", over.recordId), "1");
}

TEST_F(MetadataRowTest, MetadataColumns) {
  // A packet body, the column to read and the text expected there, with "NULL" for a column left
  // unset. The flash cases show that true, True and TRUE all count as fired, and that a Return
  // value changes the result: fired alone gives 0, with Return 1 it gives 4 and with Return 3 it
  // gives 3.
  struct Case {
    const char* body;
    const char* column;
    // Fractions are worked out before they are stored: 28/10 becomes f/2.8, -2/3 becomes -0.67 and
    // 1234/10 becomes 123.40 m. Of several ISO speeds the first is taken, and the 24-digit
    // exposure program is cut to 20 characters.
    const char* stored;
  } cases[] = {
      {"<exif:Flash rdf:parseType='Resource'><exif:Fired>TRUE</exif:Fired><exif:Return>1</exif:Return></exif:Flash>",
       "flash", "4"},
      {"<exif:Flash rdf:parseType='Resource'><exif:Fired>True</exif:Fired></exif:Flash>", "flash", "0"},
      {"<exif:Flash rdf:parseType='Resource'><exif:Fired>true</exif:Fired><exif:Return>3</exif:Return></exif:Flash>",
       "flash", "3"},
      {"<exif:Flash rdf:parseType='Resource'><exif:Fired>false</exif:Fired></exif:Flash>", "flash", "1"},
      {"<exif:Flash rdf:parseType='Resource'><exif:Fired>False</exif:Fired><exif:Function>True</exif:Function>"
       "</exif:Flash>",
       "flash", "-1"},
      {"<exif:ExposureMode>2</exif:ExposureMode>", "flash", "NULL"},
      {"<exif:FocalLengthIn35mmFilm>0</exif:FocalLengthIn35mmFilm>", "focalLength35", "NULL"},
      {"<exif:FocalLengthIn35mmFilm>50</exif:FocalLengthIn35mmFilm>", "focalLength35", "50.0"},
      {"<exif:FocalLength>35/1</exif:FocalLength>", "focalLength", "35.0"},
      // Beyond the column's four digits: nothing rather than a refused row.
      {"<exif:FocalLength>12000/1</exif:FocalLength>", "focalLength", "NULL"},
      {"<exif:ISOSpeedRatings><rdf:Seq><rdf:li>400</rdf:li><rdf:li>800</rdf:li></rdf:Seq></exif:ISOSpeedRatings>",
       "ISO", "400"},
      {"<exif:ISOSpeedRatings><rdf:Seq><rdf:li> </rdf:li></rdf:Seq></exif:ISOSpeedRatings>", "ISO", "NULL"},
      {"<tessaline:Urgency>3</tessaline:Urgency>", "urgency", "3"},
      {"<tiff:Model>Camera X</tiff:Model>", "cameraModel", "Camera X"},
      {"<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>(c) Me</rdf:li></rdf:Alt></dc:rights>", "copyright",
       "(c) Me"},
      // The media copyright follows the rights after a blank line.
      {"<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>(c) Me</rdf:li></rdf:Alt></dc:rights>"
       "<xmpDM:Copyright>(p) Label</xmpDM:Copyright>",
       "copyright", "(c) Me\n\n(p) Label"},
      {"<exif:ExposureTime>1/125</exif:ExposureTime><exif:FNumber>28/10</exif:FNumber>"
       "<exif:ExposureBiasValue>-2/3</exif:ExposureBiasValue>"
       "<exif:ISOSpeedRatings><rdf:Seq><rdf:li>400</rdf:li></rdf:Seq></exif:ISOSpeedRatings>",
       "exposure", "1/125 s at f/2.8 -0.67, ISO 400"},
      {"<exif:ExposureTime>1/125</exif:ExposureTime>", "exposure", "1/125 s"},
      {"<exif:FNumber>28/10</exif:FNumber>", "exposure", "f/2.8"},
      // The bias alone makes no exposure text; a zero bias is no bias.
      {"<exif:ExposureBiasValue>-2/3</exif:ExposureBiasValue>", "exposure", "NULL"},
      {"<exif:ExposureBiasValue>-2/3</exif:ExposureBiasValue>", "exposureBias", "-0.67"},
      {"<exif:ExposureBiasValue>2/3</exif:ExposureBiasValue>", "exposureBias", "+0.67"},
      {"<exif:ExposureBiasValue>0/1</exif:ExposureBiasValue>", "exposureBias", "NULL"},
      {"<exif:GPSAltitude>1234/10</exif:GPSAltitude>", "gpsAltitude", "123.40 m"},
      {"<exif:GPSAltitude>1234/10</exif:GPSAltitude><exif:GPSAltitudeRef>1</exif:GPSAltitudeRef>", "gpsAltitude",
       "123.40 m below sea level"},
      // A text longer than its column is cut, not refused.
      {"<exif:ExposureProgram>123456789012345678901234</exif:ExposureProgram>", "exposureProgram",
       "12345678901234567890"},
  };
  // All cases write to the same record, so each one also shows that the previous value is
  // replaced. The case with only an exposure mode must turn the -1 left in flash by the case
  // before it into NULL.
  FakeRecord r = Record("x.jpg");
  for (const Case& c : cases) {
    Write(r, c.body);
    EXPECT_EQ(Column(c.column, r.recordId), c.stored) << c.body;
  }
}

TEST_F(MetadataRowTest, GoneMetadataAndOtherExtensions) {
  FakeRecord r = Record("gone.svg");
  Write(r, MetadataRowKeywords({"kept"}) + Swatch("", "Blue") + E("tiff:Model", "M") +
               E("tessaline:Caption", "A caption"));
  std::string id = std::to_string(r.recordId);
  EXPECT_EQ(Column("description", r.recordId, "FileSystem_Nodes"), "A caption");
  // No metadata at all differs from an empty packet: keyword links and swatches stay, while the
  // metadata columns and the description become NULL and the packet and its text become empty.
  r.metadata.reset();
  ASSERT_TRUE(store->UpdateMetadata(r));
  EXPECT_EQ(Linked(r.recordId), "kept");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_NodesSwatches WHERE id = " + id), "1");
  // Column would answer "<no row>" if the metadata row had been deleted, so this also shows that
  // the row is still there.
  EXPECT_EQ(Column("cameraModel", r.recordId), "NULL");
  // A sum with NULL is NULL, so 0 means that both columns hold empty values.
  EXPECT_EQ(Value("SELECT LENGTH(xmpBlob) + LENGTH(xmpText) FROM FileSystem_Nodes WHERE id = " + id), "0");
  EXPECT_EQ(Column("description", r.recordId, "FileSystem_Nodes"), "NULL");

  // A file outside the four swatch kinds keeps the rows it had.
  r.fileUrl = "file:///docs/gone.txt";
  // Still the same row, as the record id is unchanged; only the extension in the URL differs. The
  // new swatch is ignored and the old one is not removed.
  Write(r, Swatch("G", "Other"));
  EXPECT_EQ(Value("SELECT swatchName FROM FileSystem_NodesSwatches WHERE id = " + id), "Blue");

  // A record of another kind goes to the Ext_ tables. Its packet is stored, but it gets no
  // description and no keyword links.
  FakeRecord ext("ext:item", "ext:");
  ext.extension = "other";
  ext.recordId = Insert(ext);
  Write(ext, MetadataRowKeywords({"x"}) + E("tessaline:Caption", "c"));
  EXPECT_EQ(Column("description", ext.recordId, "Ext_Nodes"), "NULL");
  EXPECT_NE(Value("SELECT LENGTH(xmpBlob) FROM Ext_Nodes WHERE id = " + std::to_string(ext.recordId)), "0");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Ext_NodesKeywords"), "0");
  // The one row belongs to gone.svg: its repeated updates did not add rows, and the Ext_ record
  // made none here.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_NodesMeta"), "1");
}

TEST_F(MetadataRowTest, SearchableTextLeavesImagesOut) {
  // Starts with a known text to show that a packet without properties answers false and leaves the
  // caller's string alone.
  Tarvo::CString text("untouched");
  EXPECT_FALSE(SqlStore::BuildXmpText(Packet(""), text));
  EXPECT_EQ(S(text), "untouched");
  ASSERT_TRUE(SqlStore::BuildXmpText(
      Packet("<tiff:Model>M</tiff:Model><tessaline:Thumb rdf:parseType='Resource'><xmpG:image>AAAA</xmpG:image>"
             "<xmpG:width>8</xmpG:width></tessaline:Thumb>"),
      text));
  std::string s = S(text);
  // A property is written as its namespace, its path and its value, each after a space.
  EXPECT_NE(s.find(" http://ns.adobe.com/tiff/1.0/ tiff:Model M"), std::string::npos) << s;
  // Only the image inside the structure is left out; the width beside it stays searchable.
  EXPECT_NE(s.find("xmpG:width 8"), std::string::npos) << s;
  EXPECT_EQ(s.find("AAAA"), std::string::npos) << s;
}

TEST(StoreTextTest, CutsKeepCharactersWhole) {
  // The byte at offset 2 is the second half of the accented letter, so the cut backs off to offset
  // 1. With 3 bytes allowed the whole text fits.
  EXPECT_EQ(StoreText::CutToBytes("a\xC3\xA9", 2), "a");
  EXPECT_EQ(StoreText::CutToBytes("a\xC3\xA9", 3), "a\xC3\xA9");
  EXPECT_EQ(StoreText::CutToCharacters("abc", 2), "ab");
  // e + combining acute: the base goes with its mark.
  EXPECT_EQ(StoreText::CutToCharacters("ae\xCC\x81z", 2), "a");
  // Three code points take four bytes here, and the z that follows is no combining mark, so
  // nothing is dropped.
  EXPECT_EQ(StoreText::CutToCharacters("ae\xCC\x81z", 3), "ae\xCC\x81");
  EXPECT_EQ(StoreText::Compose("e\xCC\x81"), "\xC3\xA9");
  // The bytes of the accented capital lie outside A to Z and pass through unchanged.
  EXPECT_EQ(StoreText::LowerAscii("AbC\xC3\x89"), "abc\xC3\x89");
}

} // namespace
} // namespace KelvraCore::test
