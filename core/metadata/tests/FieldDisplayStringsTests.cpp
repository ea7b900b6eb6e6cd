// Tests of the field keys: values, labels and the four modes.
#include "core/metadata/FieldDisplayStrings.h"

#include <gtest/gtest.h>

#include "FakeNode.h"
#include "TestPackets.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/MetadataNamespaces.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Checks the text that GetFieldDisplayString builds for a field key, and the label that
// GetFieldLabel gives without any value. A test sets up a fake node, an inline packet or neither,
// and the Field helper turns the answer into a plain string to compare. The node supplies file
// facts such as size and dates, the packet supplies the metadata, and some keys read both. What
// the modes do depends on the key: some add their label in Tooltip and Labelled, others in
// Labelled alone. No state is shared between tests; within a test the node is changed step by
// step, so the order of its lines matters.
typedef FieldDisplayMode Mode;
// Used where LabelOnly belongs in the loop too; the loops that expect an empty text in every mode
// list the other three by hand, since LabelOnly still answers with the label.
const Mode kModes[] = {Mode::ValueOnly, Mode::Tooltip, Mode::Labelled, Mode::LabelOnly};

// Handed to Make as an extra declaration: XML needs the prefix bound before the contact elements
// can be parsed.
const char* const kIptcNS = "xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'";

// A null node or null packet is passed straight on, which is how the tests reach the cases without
// a file or without metadata.
std::string Field(const boost::shared_ptr<KelvraNode>& node, const MetadataPtr& m, const char* key,
                  Mode mode = Mode::ValueOnly) {
  return S(GetFieldDisplayString(node, m, Tarvo::CString(key), mode));
}

TEST(FieldDisplayStrings, ModesAndLabelClasses) {
  auto node = fake_node::MakeFakeNode();
  node->name = Tarvo::CString("IMG_1.jpg");
  // 2048 bytes is shown as "2 KB", so a KB here is 1024 bytes.
  node->size = 2048;
  auto m = Make(Array("photoshop:Keywords", {"a", "b"}));
  // The rows set three label habits apart. "keywords" is labelled in Tooltip and Labelled,
  // "file-size" and "name" in Labelled alone. An empty description drops its label, yet "name"
  // without a node still gives "Name: ". A date without a node has the value "--", so its label
  // stays. Key spelling is loose: "FileSize" equals "file-size", and case is ignored.
  struct Case {
    const char* key;
    Mode mode;
    bool withNode;
    const char* text;
  } cases[] = {
      {"keywords", Mode::ValueOnly, true, "a, b"},
      {"keywords", Mode::Tooltip, true, "Keywords: a, b"},
      {"keywords", Mode::Labelled, true, "Keywords: a, b"},
      {"keywords", Mode::LabelOnly, true, "Keywords"},
      {"file-size", Mode::Tooltip, true, "2 KB"},
      {"file-size", Mode::Labelled, true, "Size: 2 KB"},
      {"FileSize", Mode::ValueOnly, true, "2 KB"},
      {"name", Mode::Tooltip, true, "IMG_1.jpg"},
      {"name", Mode::Labelled, true, "Name: IMG_1.jpg"},
      {"name", Mode::Labelled, false, "Name: "},
      {"name", Mode::ValueOnly, false, ""},
      {"date-created", Mode::ValueOnly, false, "--"},
      {"Date-Created", Mode::Tooltip, false, "Date Created: --"},
      {"DATE-CREATED", Mode::LabelOnly, false, "Date Created"},
      {"date-modified", Mode::Labelled, false, "Date Modified: --"},
      {"description", Mode::Tooltip, true, ""}, // no value, no label
      {"no-such-key", Mode::LabelOnly, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Field(c.withNode ? node : nullptr, m, c.key, c.mode), c.text)
        << c.key << " " << static_cast<int>(c.mode);
  // A label needs neither node nor packet. For a "schema#property" key it is the part after the
  // '#', and an unknown key gives an empty text rather than the key itself.
  EXPECT_EQ(S(GetFieldLabel(Tarvo::CString("color-mode"))), "Color Mode");
  EXPECT_EQ(S(GetFieldLabel(Tarvo::CString("Headline"))), "Headline");
  EXPECT_EQ(S(GetFieldLabel(Tarvo::CString("tiff#Model"))), "Model");
  EXPECT_EQ(S(GetFieldLabel(Tarvo::CString("mystery"))), "");
}

TEST(FieldDisplayStrings, NodeFacts) {
  auto node = fake_node::MakeFakeNode();
  node->isContainer = true;
  // The size is set on purpose: the blank results below then come from the container flag and not
  // from a zero size.
  node->size = 4096;
  node->openerName = Tarvo::CString("Viewer");
  for (Mode mode : {Mode::ValueOnly, Mode::Tooltip, Mode::Labelled})
    EXPECT_EQ(Field(node, nullptr, "file-size", mode), "");
  EXPECT_EQ(Field(node, nullptr, "file-size", Mode::LabelOnly), "Size");
  EXPECT_EQ(Field(node, nullptr, "opening-application"), "");
  node->isContainer = false;
  // Only the container flag has changed since the blank answer above, so the flag alone hid the
  // opener.
  EXPECT_EQ(Field(node, nullptr, "opening-application", Mode::Tooltip), "Application: Viewer");

  node->hasModificationDate = true;
  // The date is complete and flagged as present, yet 1949 still shows as "--". Changing just the
  // year to 2008 makes it appear, which shows that the year decides.
  node->modificationDate.year = 1949;
  node->modificationDate.month = 12;
  node->modificationDate.day = 31;
  node->modificationDate.hasDate = true;
  EXPECT_EQ(Field(node, nullptr, "date-modified"), "--");
  node->modificationDate.year = 2008;
  // The expected text comes from the formatter itself, so the check holds in whatever locale the
  // tests run.
  EXPECT_EQ(Field(node, nullptr, "date-modified"),
            S(FormatDateTime(node->modificationDate, DateAndTime)));

  node->label = Tarvo::CString("Red");
  auto m = Make("<xmp:Label>Blue</xmp:Label>");
  // The node's label wins over the one in the packet; the packet's "Blue" is shown when there is
  // no node.
  EXPECT_EQ(Field(node, m, "label"), "Red");
  EXPECT_EQ(Field(nullptr, m, "label", Mode::Tooltip), "Label: Blue");
}

TEST(FieldDisplayStrings, Dimensions) {
  // At 300 ppi, 2400 x 3000 pixels are 8.0 x 10.0 inches; times 2.54 that is 20.32 x 25.4, shown
  // as 20.3 cm x 25.4 cm. Only the horizontal resolution is stored, and it serves both sides.
  auto m = Make("<exif:PixelXDimension>2400</exif:PixelXDimension>"
                "<exif:PixelYDimension>3000</exif:PixelYDimension>"
                "<tiff:XResolution>300/1</tiff:XResolution>");
  EXPECT_EQ(Field(nullptr, m, "dimensions-in-cm"), "20.3 cm x 25.4 cm @ 300 ppi");
  EXPECT_EQ(Field(nullptr, m, "dimensions-in-inches"), "8.0\" x 10.0\" @ 300 ppi");
  EXPECT_EQ(Field(nullptr, m, "dimensions"), "2400 x 3000 @ 300 ppi");
  EXPECT_EQ(Field(nullptr, m, "dimensions", Mode::Labelled), "Dimensions: 2400 x 3000 @ 300 ppi");
  EXPECT_EQ(Field(nullptr, m, "dimensions", Mode::Tooltip), "2400 x 3000 @ 300 ppi");
  auto noResolution = Make("<exif:PixelXDimension>640</exif:PixelXDimension>"
                           "<exif:PixelYDimension>480</exif:PixelYDimension>");
  // Without a resolution a physical size cannot be worked out and stays blank, while the pixel
  // size merely loses its "@" part.
  EXPECT_EQ(Field(nullptr, noResolution, "dimensions-in-cm"), "");
  EXPECT_EQ(Field(nullptr, noResolution, "dimensions"), "640 x 480");
  EXPECT_EQ(Field(nullptr, Make(""), "dimensions"), "");
}

TEST(FieldDisplayStrings, CopyrightAndGenericKeys) {
  auto m = Make("<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>A</rdf:li></rdf:Alt></dc:rights>"
                "<xmpDM:Copyright>B</xmpDM:Copyright><tiff:Make>Canon</tiff:Make>"
                "<Iptc4xmpCore:CreatorContactInfo rdf:parseType='Resource'>"
                "<Iptc4xmpCore:CiAdrCity>Lyon</Iptc4xmpCore:CiAdrCity>"
                "<Iptc4xmpCore:CiEmailWork>a@b.c</Iptc4xmpCore:CiEmailWork>"
                "</Iptc4xmpCore:CreatorContactInfo>" +
                    Array("dc:subject", {"a", "b"}) + Array("dc:creator", {"P", "Q"}, "Seq"),
                kIptcNS);
  EXPECT_EQ(Field(nullptr, m, "copyright"), "A\n\nB");
  EXPECT_EQ(Field(nullptr, Make("<xmpDM:Copyright>B</xmpDM:Copyright>"), "copyright"), "B");
  // The part before the '#' may be a prefix, in either case, or the full namespace URI; the three
  // spellings reach the same property.
  EXPECT_EQ(Field(nullptr, m, "tiff#Make", Mode::Tooltip), "Make: Canon");
  EXPECT_EQ(Field(nullptr, m, "TIFF#Make"), "Canon");
  EXPECT_EQ(Field(nullptr, m, "http://ns.adobe.com/tiff/1.0/#Make"), "Canon");
  for (Mode mode : {Mode::ValueOnly, Mode::Tooltip, Mode::Labelled})
    EXPECT_EQ(Field(nullptr, m, "tiff#Model", mode), "");
  EXPECT_EQ(Field(nullptr, m, "tiff#Model", Mode::LabelOnly), "Model");
  // Generic keys join array items with a bare comma, unlike "keywords", which puts a space after
  // it.
  EXPECT_EQ(Field(nullptr, m, "dc#subject"), "a,b");
  // A struct is flattened to path=value pairs joined by semicolons, with the prefix kept on both
  // steps of the path.
  EXPECT_EQ(Field(nullptr, m, "Iptc4xmpCore#CreatorContactInfo"),
            "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity=Lyon;"
            "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiEmailWork=a@b.c");
  EXPECT_EQ(Field(nullptr, m, "author"), "P,Q"); // xmp "Authors" is dc "creator"
  EXPECT_EQ(Field(nullptr, nullptr, "tiff#Make"), "");
}

TEST(FieldDisplayStrings, KeysOverTheDisplayRules) {
  // The fractions are worked out for display: 28/10 becomes f/2.8 and -2/3 becomes -0.67, but an
  // exposure time below one second stays 1/60.
  auto m = Make("<exif:ExposureTime>1/60</exif:ExposureTime><exif:FNumber>28/10</exif:FNumber>"
                "<exif:ExposureBiasValue>-2/3</exif:ExposureBiasValue>"
                "<exif:FocalLength>50/1</exif:FocalLength>"
                "<exif:PixelXDimension>1920</exif:PixelXDimension>"
                "<exif:PixelYDimension>1080</exif:PixelYDimension>" +
                Array("exif:ISOSpeedRatings", {"200"}, "Seq"));
  EXPECT_EQ(Field(nullptr, m, "exposure"), "1/60 s at f/2.8 -0.67, ISO 200");
  EXPECT_EQ(Field(nullptr, m, "exposure", Mode::Tooltip), "1/60 s at f/2.8 -0.67, ISO 200");
  EXPECT_EQ(Field(nullptr, m, "exposure", Mode::Labelled),
            "Exposure: 1/60 s at f/2.8 -0.67, ISO 200");
  // Unlike "exposure", this key carries its label in Tooltip mode as well.
  EXPECT_EQ(Field(nullptr, m, "focal-length", Mode::Tooltip), "Focal Length: 50.0 mm");
  EXPECT_EQ(Field(nullptr, m, "aspect-ratio"), "16:9");
  EXPECT_EQ(Field(nullptr, m, "orientation"), "Landscape");
  // Bias and speed alone make no exposure text.
  auto noTime = Make("<exif:ExposureBiasValue>1/3</exif:ExposureBiasValue>" +
                     Array("exif:ISOSpeedRatings", {"100"}, "Seq"));
  for (Mode mode : kModes)
    EXPECT_EQ(Field(nullptr, noTime, "exposure", mode), mode == Mode::LabelOnly ? "Exposure" : "");
  // A packet without a profile still has a value, "Untagged", so the label is shown too.
  EXPECT_EQ(Field(nullptr, Make(""), "color-profile", Mode::Tooltip), "Color Profile: Untagged");
  EXPECT_EQ(Field(nullptr, nullptr, "colorProfile", Mode::LabelOnly), "Color Profile");
  // Three equal channel depths are reported once.
  EXPECT_EQ(Field(nullptr, Make(Array("tiff:BitsPerSample", {"8", "8", "8"}, "Seq")), "bit-depth",
                  Mode::Tooltip),
            "Depth: 8");
  // "creator" is the creating program, not the person: "author" is the key that reads dc:creator.
  EXPECT_EQ(Field(nullptr, Make("<xmp:CreatorTool>Editor 2</xmp:CreatorTool>"), "creator"),
            "Editor 2");
  auto node = fake_node::MakeFakeNode();
  node->mimeTypeLoaded = true;
  node->mimeType = Tarvo::CString("image/jpeg");
  // Only a non-empty text is required, because the wording comes from the MIME type conversion.
  EXPECT_NE(Field(node, nullptr, "DocumentKind"), "");
  EXPECT_EQ(Field(node, nullptr, "document-kind", Mode::LabelOnly), "Document Type");
}

} // namespace
