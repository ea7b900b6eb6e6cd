// Tests of the readers of documents' structured XMP: linked files, fonts,
// swatches with their colours and tints, plates and artworks.
#include "core/metadata/DocumentStructures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocaleScope.h"
#include "TestPackets.h"
#include "core/metadata/IptcExtStruct.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/ValueWords.h"

using namespace KelvraCore;
using namespace test_packets;
using test_locale::LocaleScope;

namespace {

// Results are flattened to this type so that one EXPECT_EQ checks content, count and order
// together.
typedef std::vector<std::string> Strings;

// Declares the prefixes that the packets below use; Document adds them to each one. A new
// structure with another prefix needs its declaration here.
const std::string kDocumentAttributes =
    "xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/' "
    "xmlns:stRef='http://ns.adobe.com/xap/1.0/sType/ResourceRef#' "
    "xmlns:xmpTPg='http://ns.adobe.com/xap/1.0/t/pg/' "
    "xmlns:stFnt='http://ns.adobe.com/xap/1.0/sType/Font#' "
    "xmlns:xmpG='http://ns.adobe.com/xap/1.0/g/' "
    "xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'";

boost::shared_ptr<Metadata> Document(const std::string& body) {
  return Make(body, kDocumentAttributes);
}

// An array of struct items, each given as its fields' elements.
std::string Structs(const std::string& name, std::initializer_list<std::string> items,
                    const char* kind = "Seq") {
  // An item may itself contain the output of another Structs call, which is how swatch groups hold
  // their colorants.
  std::string s = "<" + name + "><rdf:" + kind + ">";
  for (const std::string& item : items)
    s += "<rdf:li rdf:parseType='Resource'>" + item + "</rdf:li>";
  return s + "</rdf:" + kind + "></" + name + ">";
}

// The value goes in unescaped, so it must already be valid XML content. Markup passed on purpose
// becomes child elements.
std::string E(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}

std::string Ingredient(const char* linkForm, const char* path) {
  return E("stRef:linkForm", linkForm) + E("stRef:filePath", path);
}

// Of eight items three paths remain, in stored order. Only "ReferenceStream" items count. The
// scheme is matched in any case and escapes are decoded before duplicates are compared, so the
// "FILE:" item equals the first. A host is kept as a leading "//server". An empty or absent path
// adds nothing.
TEST(DocumentStructures, IngredientPaths) {
  auto m = Document(Structs(
      "xmpMM:Ingredients",
      {Ingredient("ReferenceStream", "file:///Users/a/b%20c.tif"),
       Ingredient("ReferenceStream", "file://server/share/x.tif"),
       Ingredient("ReferenceStream", "FILE:///Users/a/b%20c.tif"), // the same path again
       Ingredient("EmbedByReference", "file:///embedded.tif"),
       Ingredient("ReferenceStream", "file:///bad%00name.tif"),   // a NUL: dropped
       Ingredient("ReferenceStream", "/plain/%zz%4"),             // not escapes: kept
       Ingredient("ReferenceStream", ""), E("stRef:linkForm", "ReferenceStream")}));
  // The old entry shows that the reader clears the list before filling it.
  std::vector<Tarvo::CString> paths{"stale"};
  GetIngredientFilePaths(*m, paths);
  Strings got;
  for (const Tarvo::CString& p : paths)
    got.push_back(S(p));
  EXPECT_EQ(got, (Strings{"/Users/a/b c.tif", "//server/share/x.tif", "/plain/%zz%4"}));
  EXPECT_TRUE(HasReferencedIngredients(*m));

  auto embedded =
      Document(Structs("xmpMM:Ingredients", {Ingredient("EmbedByReference", "file:///a")}));
  // The list still holds the three paths from above; finding nothing must empty it.
  GetIngredientFilePaths(*embedded, paths);
  EXPECT_TRUE(paths.empty());
  EXPECT_FALSE(HasReferencedIngredients(*embedded));
  // Not an array: nothing, and no error.
  auto simple = Document(E("xmpMM:Ingredients", "x"));
  EXPECT_FALSE(HasReferencedIngredients(*simple));
  GetIngredientFilePaths(*simple, paths);
  EXPECT_TRUE(paths.empty());
}

// One entry is kept per family, with the first face found: Myrtle keeps Bold and drops Italic.
// Families differ by case, so "myrtle" is its own entry. Without a family the font name stands in,
// and an item with neither is left out. The list comes back ordered by name, since Arial-Black is
// stored fourth.
TEST(DocumentStructures, Fonts) {
  auto m = Document(Structs(
      "xmpTPg:Fonts",
      {E("stFnt:fontFamily", "Myrtle") + E("stFnt:fontFace", "Bold"),
       E("stFnt:fontFamily", "myrtle") + E("stFnt:fontFace", "Regular"),
       E("stFnt:fontFamily", "Myrtle") + E("stFnt:fontFace", "Italic"),
       E("stFnt:fontName", "Arial-Black") + E("stFnt:fontFace", "Black"),
       E("stFnt:fontFace", "Nameless")},
      "Bag"));
  std::vector<FontEntry> fonts;
  ASSERT_TRUE(GetDocumentFonts(*m, fonts));
  Strings got;
  for (const FontEntry& f : fonts)
    got.push_back(S(f.name) + "/" + S(f.face));
  EXPECT_EQ(got, (Strings{"Arial-Black/Black", "Myrtle/Bold", "myrtle/Regular"}));
  // Without fonts the reader returns false and also empties the list left from the call above.
  EXPECT_FALSE(GetDocumentFonts(*Document(""), fonts));
  EXPECT_TRUE(fonts.empty());
}

// The pairs are channel or tint fields without their prefix. Channels left out are absent from the
// packet, not written as 0.
std::string Colorant(const char* name, const char* mode, std::initializer_list<std::pair<const char*, const char*>> values) {
  std::string s = E("xmpG:swatchName", name) + E("xmpG:mode", mode) + E("xmpG:type", "PROCESS");
  for (const auto& [field, value] : values)
    s += E(std::string("xmpG:") + field, value);
  return s;
}

TEST(DocumentStructures, SwatchColoursAndTints) {
  // Nine items give seven swatches, as the last two have no usable name. Odd numbers are held in
  // range: "nan" counts as 0, "1e999" becomes 255, "-5" becomes 0, A 99999 becomes 127, and
  // fractions such as 200.9 or a tint of 50.7 are cut.
  auto m = Document(Structs(
      "xmpTPg:Colorants",
      {Colorant("lab", "LAB", {{"L", "50"}, {"A", "20"}, {"B", "-30"}, {"tint", "50"}}),
       Colorant("lab2", "lab", {{"L", "54.5"}, {"A", "99999"}, {"B", "-7"}}),
       Colorant("lab3", "lab", {{"L", "nan"}, {"A", "1"}, {"B", "1"}, {"tint", "50.7"}}),
       Colorant("grey", "GRAY", {{"gray", "0"}, {"tint", "20"}}),
       Colorant("red", "RGB", {{"red", "255"}, {"green", "0"}, {"blue", "0"}, {"tint", "50"}}),
       Colorant("ink", "CMYK",
                {{"cyan", "200.9"}, {"magenta", "1e999"}, {"yellow", "-5"}, {"black", "0"}}),
       Colorant("pale", "RGB", {{"red", "0"}, {"green", "0"}, {"blue", "0"}, {"tint", "-40"}}),
       Colorant("", "RGB", {}), E("xmpG:mode", "RGB")}));
  std::vector<SwatchEntry> swatches;
  GetSwatches(*m, swatches);
  ASSERT_EQ(swatches.size(), 7u);
  // A tint moves the colour towards white. Lab 50, 20, -30 at 50 gives L 100 - 50 * 0.5 = 75, A 10
  // and B -15. Grey 0 at 20 gives 255 - 255 * 0.2 = 204, or CC. Red at 50 keeps FF and lifts the
  // other channels from 0 to 127.5, rounded to 80.
  const uint32_t expected[] = {
      LabToRGB(75, 10, -15),    LabToRGB(54, 127, -7),   LabToRGB(50, 1, 1), // tint 50
      0xFFCCCCCCu,              0xFFFF8080u,             CMYKToRGB(200, 255, 0, 0),
      0xFFFFFFFFu, // tint held at 0: white
  };
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    EXPECT_EQ(swatches[i].color, expected[i]) << S(swatches[i].swatchName);
    EXPECT_EQ(S(swatches[i].groupName), "");
    EXPECT_EQ(S(swatches[i].colorType), "PROCESS");
  }
  // Modes are recognised in any case, as "LAB" and "lab" both worked, but the entry keeps the
  // stored spelling.
  EXPECT_EQ(S(swatches[0].colorMode), "LAB"); // as stored
}

TEST(DocumentStructures, SwatchGroupsAndPlates) {
  // Two groups, each with its colorants nested one level down. The first is the default group,
  // whose name GetSwatches leaves empty while GetSwatchNames reports it.
  const std::string groups = Structs(
      "xmpTPg:SwatchGroups",
      {E("xmpG:groupName", "Defaults") + E("xmpG:groupType", "0") +
           Structs("xmpG:Colorants",
                   {Colorant("PANTONE 185", "RGB", {{"red", "228"}, {"green", "0"}, {"blue", "43"}}),
                    Colorant("White", "GRAY", {{"gray", "255"}})}),
       E("xmpG:groupName", "Brand") + E("xmpG:groupType", "1") +
           Structs("xmpG:Colorants", {Colorant("Blue", "RGB", {{"blue", "255"}})})});
  auto m = Document(groups + Array("xmpTPg:PlateNames", {"cyan", "Black", "PANTONE 185",
                                                           "Spot Red", ""},
                                   "Seq"));
  std::vector<SwatchEntry> swatches;
  GetSwatches(*m, swatches);
  ASSERT_EQ(swatches.size(), 3u);
  EXPECT_EQ(S(swatches[0].groupName), ""); // the default group
  EXPECT_EQ(S(swatches[2].groupName), "Brand");
  // Only blue is stored; the missing red and green read as 0 and alpha is full.
  EXPECT_EQ(swatches[2].color, 0xFF0000FFu);

  std::vector<SwatchEntry> names;
  ASSERT_TRUE(GetSwatchNames(*m, names));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(S(names[0].groupName), "Defaults");
  EXPECT_EQ(S(names[1].swatchName), "White");
  // This reader fills names only. White has a mode and a grey of 255 in the packet, yet its colour
  // stays 0 and its mode empty.
  EXPECT_EQ(names[1].color, 0u);
  EXPECT_EQ(S(names[1].colorMode), "");

  std::vector<PlateEntry> plates;
  // Takes the swatches read above to look up spot colours, so GetSwatches has to run first.
  ASSERT_TRUE(GetPlateNames(*m, plates, swatches));
  // Five names are stored; the empty one is dropped.
  ASSERT_EQ(plates.size(), 4u);
  // Process inks are recognised whatever the case, as "cyan" and "Black" show, and get a full ink
  // colour without needing a swatch.
  EXPECT_EQ(S(plates[0].colorMode), "cmyk");
  EXPECT_EQ(S(plates[0].colorType), "process");
  EXPECT_EQ(plates[0].color, CMYKToRGB(100, 0, 0, 0));
  EXPECT_EQ(plates[1].color, CMYKToRGB(0, 0, 0, 100));
  // Found among the swatches by name: 228, 0, 43 is E4, 00, 2B. "Spot Red" has no swatch, so it is
  // kept with its name but without mode or colour.
  EXPECT_EQ(plates[2].color, 0xFFE4002Bu);
  EXPECT_EQ(S(plates[2].colorMode), "RGB");
  EXPECT_EQ(S(plates[3].plateName), "Spot Red");
  EXPECT_EQ(S(plates[3].colorMode), "");
  EXPECT_EQ(plates[3].color, 0u);
}

TEST(DocumentStructures, Artworks) {
  // The expected dates are in month/day/year form, which depends on the locale.
  LocaleScope locale("en_US.UTF-8");
  auto m = Document(Structs(
      "Iptc4xmpExt:ArtworkOrObject",
      {Array("Iptc4xmpExt:AOCreator", {"Ann", "Bob"}, "Seq") +
           E("Iptc4xmpExt:AODateCreated", "2008-05-01") +
           "<Iptc4xmpExt:AOTitle><rdf:Alt><rdf:li xml:lang='de'>Abend</rdf:li>"
           "<rdf:li xml:lang='x-default'>Sunset</rdf:li></rdf:Alt></Iptc4xmpExt:AOTitle>" +
           E("Iptc4xmpExt:AOSource", "Museum"),
       E("Iptc4xmpExt:AODateCreated", "2031-01-01") + E("Iptc4xmpExt:AOSourceInvNo", "7"),
       E("Iptc4xmpExt:AODateCreated", "1880-03-05T10:00:00+01:00") +
           E("Iptc4xmpExt:AOTitle", "not an alternative")},
      "Bag"));
  // The null item shows that the reader replaces the old content.
  IptcExtStructList items{IptcExtStructPtr()};
  // False here means that a field failed, the third item's title, which is plain text instead of
  // language alternatives. All three items are still returned with their other fields.
  EXPECT_FALSE(ReadArtworkOrObjectDetails(*m, kNS_IPTCExt, "ArtworkOrObject", items));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(S(items[0]->GetFieldValue("AOCreator")), "Ann; Bob");
  EXPECT_EQ(S(items[0]->GetFieldValue("AODateCreated")), "5/1/2008");
  EXPECT_EQ(S(items[0]->GetFieldValue("AOTitle")), "Sunset");
  EXPECT_EQ(S(items[0]->GetFieldValue("AOSource")), "Museum");
  // This date reads as empty, yet the item stays and its inventory number is still there.
  EXPECT_EQ(S(items[1]->GetFieldValue("AODateCreated")), "");
  EXPECT_EQ(S(items[1]->GetFieldValue("AOSourceInvNo")), "7");
  // The time and the zone are dropped without shifting the day.
  EXPECT_EQ(S(items[2]->GetFieldValue("AODateCreated")), "3/5/1880");
  EXPECT_EQ(S(items[2]->GetFieldValue("AOTitle")), ""); // the failed field

  IptcExtStructList untouched{IptcExtStructPtr()};
  // False here means refused: a wrong case in the property name or another namespace leaves the
  // list untouched. Callers cannot tell this from a failed field by the result alone.
  EXPECT_FALSE(ReadArtworkOrObjectDetails(*m, kNS_IPTCExt, "artworkorobject", untouched));
  EXPECT_FALSE(ReadArtworkOrObjectDetails(*m, kNS_PLUS, "ArtworkOrObject", untouched));
  EXPECT_EQ(untouched.size(), 1u);
  // The namespace, unlike the property name, matches in any case. An absent property is a success
  // with an emptied list.
  EXPECT_TRUE(ReadArtworkOrObjectDetails(*Document(""), "HTTP://IPTC.ORG/STD/IPTC4XMPEXT/2008-02-29/",
                                         "ArtworkOrObject", untouched));
  EXPECT_TRUE(untouched.empty());
}

} // namespace
