//===- platform/xmp/tests/XmpPropertyTest.cpp -----------------------------===//
//
// Paths, arrays, structs, qualifiers, language alternatives, aliases and
// iteration.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xmp/XMPClient.h"

namespace {

// The parse tests meet this namespace under the same prefix: both share one
// process-wide registry.
const char* const kEx = "http://example.org/ex/";

// The framework builds a new fixture object for each test, so `meta` starts as an empty packet and
// no property passes from one test to the next. Registered namespaces do stay, as they belong to
// the process and not to the packet.
class XmpProperty : public ::testing::Test {
protected:
  // Runs once, before the first test of the suite. Paths such as "Items[2]/?ex:note" name their
  // steps by prefix, so "ex" must be known before one of them is resolved.
  static void SetUpTestSuite() { SXMPMeta::RegisterNamespace(kEx, "ex", nullptr); }

  // Folds presence and value into one string, so a single comparison checks both. A path that is
  // well formed but leads nowhere gives "<absent>", while a malformed one still throws XMP_Error
  // through this call.
  std::string Get(const char* ns, const std::string& path, unsigned* options = nullptr) const {
    std::string v;
    return meta.GetProperty(ns, path.c_str(), &v, options) ? v : "<absent>";
  }

  SXMPMeta meta;
};

TEST_F(XmpProperty, PathGrammarReachesEveryKindOfNode) {
  // The first option word gives the form of the array, which this call creates; the last one makes
  // the new item a struct. A struct has no text of its own, hence the null value.
  meta.AppendArrayItem(kEx, "Items", kXMP_PropValueIsArray, nullptr, kXMP_PropValueIsStruct);
  meta.SetStructField(kEx, "Items[1]", kEx, "kind", "JPEG");
  meta.SetStructField(kEx, "Items[1]", kEx, "data", "one");
  meta.AppendArrayItem(kEx, "Items", kXMP_PropValueIsArray, nullptr, kXMP_PropValueIsStruct);
  meta.SetStructField(kEx, "Items[2]", kEx, "kind", "say \"hi\"");
  meta.SetStructField(kEx, "Items[2]", kEx, "data", "two");
  meta.SetProperty(kEx, "Items[2]/?ex:note", "qualified");

  std::string selector;
  // A quote inside the value is doubled and the whole is then wrapped in quotes: say "hi" ends in
  // three quotes, two for the inner one and one that closes the selector.
  SXMPUtils::ComposeFieldSelector(kEx, "Items", kEx, "kind", "say \"hi\"", &selector);
  EXPECT_EQ(selector, "Items[ex:kind=\"say \"\"hi\"\"\"]");
  std::string field;
  SXMPUtils::ComposeStructFieldPath(kEx, selector.c_str(), kEx, "data", &field);
  EXPECT_EQ(Get(kEx, field), "two");
  std::string last;
  // The composed path keeps last() as a symbol instead of a number, so it is resolved at lookup.
  // With two items it reaches Items[2].
  SXMPUtils::ComposeArrayItemPath(kEx, "Items", kXMP_ArrayLastItem, &last);
  EXPECT_EQ(last, "Items[last()]");
  EXPECT_EQ(Get(kEx, last + "/ex:data"), "two");
  EXPECT_EQ(Get(kEx, "Items[ex:kind='JPEG']/ex:data"), "one");
  EXPECT_EQ(Get(kEx, "ex:Items[2]/?ex:note"), "qualified");
  EXPECT_EQ(Get(kEx, "Items[?ex:note=\"qualified\"]/ex:kind"), "say \"hi\"");
  // An index past the end, or a selector that matches no item, is an ordinary miss and not an
  // error, unlike the paths in `badPaths`.
  EXPECT_EQ(Get(kEx, "Items[3]"), "<absent>");
  EXPECT_EQ(Get(kEx, "Items[ex:kind=\"PNG\"]"), "<absent>");
  unsigned options = 0;
  Get(kEx, "Items[2]", &options);
  // The struct bit comes from the append and the qualifier bit from setting ?ex:note. The mask
  // leaves other bits out of the comparison.
  EXPECT_EQ(options & (kXMP_PropValueIsStruct | kXMP_PropHasQualifiers),
            kXMP_PropValueIsStruct | kXMP_PropHasQualifiers);

  // In order: an unclosed bracket, index 0 where counting starts at 1, an index that is no number,
  // an unknown prefix, an unquoted selector value, a qualifier with no owner, a stray bracket, and
  // a prefix that belongs to another namespace than the kEx passed in.
  const char* badPaths[] = {"Items[", "Items[0]", "Items[x]", "Items/nope:f", "Items[ex:kind=JPEG]",
                            "?ex:q",  "Items]",   "dc:title"};
  for (const char* bad : badPaths)
    EXPECT_THROW(meta.GetProperty(kEx, bad, nullptr), XMP_Error) << bad;
  std::string path;
  // The compose calls get no packet, so they can judge just the arguments: index 0 is refused, and
  // a namespace without a registered prefix cannot be written as a path step.
  EXPECT_THROW(SXMPUtils::ComposeArrayItemPath(kEx, "Items", 0, &path), XMP_Error);
  EXPECT_THROW(SXMPUtils::ComposeStructFieldPath(kEx, "S", "http://unregistered/", "f", &path),
               XMP_Error);
}

TEST_F(XmpProperty, ArraysGrowInsertAndKeepTheirForm) {
  EXPECT_THROW(meta.AppendArrayItem(kEx, "List", 0, "a"), XMP_Error) << "new array needs a form";
  meta.AppendArrayItem(kEx, "List", kXMP_PropArrayIsOrdered, "a");
  meta.AppendArrayItem(kEx, "List", 0, "c");
  // Indexes refer to the array as it stands at the call: a, c becomes a, b, c here, then index 4
  // adds d, and index 1 without the insert flag overwrites a with A.
  meta.SetArrayItem(kEx, "List", 2, "b", kXMP_InsertBeforeItem);
  meta.SetArrayItem(kEx, "List", 4, "d"); // count + 1 appends
  meta.SetArrayItem(kEx, "List", 1, "A");
  // With four items, 5 is the highest index that can still be set; 9 would leave a gap.
  EXPECT_THROW(meta.SetArrayItem(kEx, "List", 9, "x"), XMP_Error);
  EXPECT_EQ(meta.CountArrayItems(kEx, "List"), 4);
  std::vector<std::string> items;
  std::string v;
  // The loop ends on the first index without an item, here 5, so it also shows that the items are
  // numbered from 1 without holes.
  for (int i = 1; meta.GetArrayItem(kEx, "List", i, &v); ++i)
    items.push_back(v);
  EXPECT_EQ(items, (std::vector<std::string>{"A", "b", "c", "d"}));
  unsigned options = 0;
  meta.GetProperty(kEx, "List", nullptr, &options);
  // The append passed just the ordered flag, yet the stored form carries the general array bit
  // too. Code that tests for kXMP_PropValueIsArray can rely on that.
  EXPECT_EQ(options & kXMP_PropArrayFormMask, kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);

  meta.DeleteArrayItem(kEx, "List", 2);
  EXPECT_EQ(meta.CountArrayItems(kEx, "List"), 3);
  EXPECT_EQ(meta.CountArrayItems(kEx, "Missing"), 0);
  meta.SetProperty(kEx, "Plain", "x");
  // A missing array counts as 0, but an existing property of another kind is an error, so a caller
  // can tell the two apart.
  EXPECT_THROW(meta.CountArrayItems(kEx, "Plain"), XMP_Error);
  // An existing array is neither turned into a struct nor overwritten by text.
  EXPECT_THROW(meta.SetProperty(kEx, "List", nullptr, kXMP_PropValueIsStruct), XMP_Error);
  EXPECT_THROW(meta.SetProperty(kEx, "List", "text"), XMP_Error);

  meta.SetProperty(kEx, "Empty", nullptr, kXMP_PropArrayIsOrdered);
  EXPECT_EQ(meta.CountArrayItems(kEx, "Empty"), 0);
  meta.DeleteProperty(kEx, "List");
  meta.DeleteProperty(kEx, "List"); // absent: no error
  EXPECT_FALSE(meta.DoesPropertyExist(kEx, "List"));
}

TEST_F(XmpProperty, StructFieldsAndFailedCreationLeavesNoTrace) {
  // The struct is created by setting its first field, and the field may live in another namespace
  // than the struct itself.
  meta.SetStructField(kEx, "Contact", kXMP_NS_IPTCCore, "CiAdrCity", "Porto");
  EXPECT_TRUE(meta.DoesStructFieldExist(kEx, "Contact", kXMP_NS_IPTCCore, "CiAdrCity"));
  EXPECT_FALSE(meta.DoesStructFieldExist(kEx, "Contact", kXMP_NS_IPTCCore, "CiAdrCtry"));
  EXPECT_EQ(Get(kEx, "Contact/Iptc4xmpCore:CiAdrCity"), "Porto");
  // A step that cannot be made removes what the same call made on the way.
  EXPECT_THROW(meta.SetProperty(kEx, "New/ex:a[last()]", "x"), XMP_Error);
  // ex:New would have to be created before its field is reached, and last() has no item to name in
  // an array that does not exist yet.
  EXPECT_FALSE(meta.DoesPropertyExist(kEx, "New"));
  SXMPMeta empty;
  EXPECT_THROW(empty.SetProperty(kXMP_NS_PDF, "Keywords/ex:x[2]", "x"), XMP_Error);
  // With no name and no options the iterator would report a schema node first, so an immediate end
  // proves that the schema is gone as well as the property.
  EXPECT_FALSE(SXMPIterator(empty, 0).Next()) << "no empty schema is left behind";
}

TEST_F(XmpProperty, LanguageAlternativeChoosesSpecificThenDefault) {
  meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Hello");
  meta.SetLocalizedText(kXMP_NS_DC, "title", "en", "en-GB", "Hello mate");
  meta.SetLocalizedText(kXMP_NS_DC, "title", "fr", "fr-FR", "Bonjour");
  EXPECT_EQ(meta.CountArrayItems(kXMP_NS_DC, "title"), 3);
  const struct {
    const char* generic;
    const char* specific;
    const char* lang;
    const char* value;
  } cases[] = {
      {"", "fr-FR", "fr-FR", "Bonjour"},
      {"", "FR-fr", "fr-FR", "Bonjour"}, // case does not matter
      {"en", "en-US", "en-GB", "Hello mate"},
      {"", "de-DE", "x-default", "Hello"},
      {"de", "de-DE", "x-default", "Hello"},
      {"", "x-default", "x-default", "Hello"},
  };
  // An exact match on the specific language wins, then an item that fits the generic one, then
  // x-default. For "en" and "en-US" no exact item exists, so en-GB answers. `lang` reports the
  // language of the item found, not the one asked for.
  for (const auto& c : cases) {
    std::string lang, value;
    ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "title", c.generic, c.specific, &lang, &value))
        << c.specific;
    EXPECT_EQ(lang, c.lang) << c.specific;
    EXPECT_EQ(value, c.value) << c.specific;
  }
  // Without x-default the first item answers.
  meta.SetLocalizedText(kXMP_NS_DC, "rights", "", "it-IT", "Ciao");
  EXPECT_EQ(Get(kXMP_NS_DC, "rights[?xml:lang=\"x-default\"]"), "Ciao")
      << "the first language also makes the default";
  // Item 1 is the x-default made together with it-IT, so it-IT moves to the front. es-ES then
  // matches nothing, and "Ciao" comes from that first item, not from pt-PT.
  meta.DeleteProperty(kXMP_NS_DC, "rights[1]");
  meta.SetLocalizedText(kXMP_NS_DC, "rights", "", "pt-PT", "Ola");
  std::string lang, value;
  ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "rights", "", "es-ES", &lang, &value));
  EXPECT_EQ(value, "Ciao");

  // Changing the default changes the items that carried the same text.
  meta.SetLocalizedText(kXMP_NS_DC, "description", "", "en-US", "Same");
  // The first call stored "Same" under both en-US and x-default. As the two texts are equal, the
  // new default replaces both.
  meta.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "New");
  EXPECT_EQ(Get(kXMP_NS_DC, "description[?xml:lang=\"en-US\"]"), "New");
  // x-default stays the first item whatever the order of setting.
  EXPECT_EQ(Get(kXMP_NS_DC, "description[1]/?xml:lang"), "x-default");

  // An empty specific language is an error, as is a property that is no language alternative; a
  // missing property just returns false.
  EXPECT_THROW(meta.GetLocalizedText(kXMP_NS_DC, "title", "", "", &lang, &value), XMP_Error);
  meta.SetProperty(kEx, "NotAlt", "x");
  EXPECT_THROW(meta.GetLocalizedText(kEx, "NotAlt", "", "en", &lang, &value), XMP_Error);
  EXPECT_FALSE(meta.GetLocalizedText(kEx, "Missing", "", "en", &lang, &value));
}

TEST_F(XmpProperty, AliasesReachTheirBaseProperties) {
  const struct {
    const char* aliasNS;
    const char* alias;
    const char* baseNS;
    const char* basePath;
  } cases[] = {
      {kXMP_NS_Tessaline, "Author", kXMP_NS_DC, "creator[1]"},
      {kXMP_NS_TIFF, "Artist", kXMP_NS_DC, "creator[1]"},
      {kXMP_NS_Tessaline, "Caption", kXMP_NS_DC, "description[?xml:lang=\"x-default\"]"},
      {kXMP_NS_TIFF, "ImageDescription", kXMP_NS_DC, "description[?xml:lang=\"x-default\"]"},
      {kXMP_NS_Tessaline, "Copyright", kXMP_NS_DC, "rights[?xml:lang=\"x-default\"]"},
      {kXMP_NS_TIFF, "Copyright", kXMP_NS_DC, "rights[?xml:lang=\"x-default\"]"},
      {kXMP_NS_Tessaline, "Title", kXMP_NS_DC, "title[?xml:lang=\"x-default\"]"},
      {kXMP_NS_Tessaline, "Marked", kXMP_NS_XMP_Rights, "Marked"},
      {kXMP_NS_Tessaline, "WebStatement", kXMP_NS_XMP_Rights, "WebStatement"},
      {kXMP_NS_TIFF, "DateTime", kXMP_NS_XMP, "ModifyDate"},
      {kXMP_NS_TIFF, "Software", kXMP_NS_XMP, "CreatorTool"},
      {kXMP_NS_EXIF, "DateTimeDigitized", kXMP_NS_XMP, "CreateDate"},
  };
  // Several aliases share a base, for example Author and Artist at creator[1]. A fresh packet per
  // row keeps the value of one row from hiding a failure in the next.
  for (const auto& c : cases) {
    SXMPMeta m;
    // Writing through the alias must also build what the base path needs, such as the array around
    // creator[1] or the x-default item.
    m.SetProperty(c.aliasNS, c.alias, "value");
    std::string v;
    EXPECT_TRUE(m.GetProperty(c.baseNS, c.basePath, &v)) << c.alias;
    EXPECT_EQ(v, "value") << c.alias;
    m.SetProperty(c.baseNS, c.basePath, "changed");
    EXPECT_TRUE(m.GetProperty(c.aliasNS, c.alias, &v));
    EXPECT_EQ(v, "changed") << c.alias;
  }
  SXMPMeta m;
  // Here the alias stands for a whole array and not for one item, so counting through it gives the
  // count of the base.
  m.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "k1");
  EXPECT_EQ(m.CountArrayItems(kXMP_NS_Tessaline, "Keywords"), 1);
  std::string text;
  m.SerializeToBuffer(&text, kXMP_OmitPacketWrapper);
  EXPECT_EQ(text.find("Keywords"), std::string::npos) << "aliases are never written";
}

TEST_F(XmpProperty, IterationOrderAndOptions) {
  meta.SetProperty(kXMP_NS_XMP, "Rating", "3");
  meta.SetStructField(kEx, "S", kEx, "f", "1");
  meta.AppendArrayItem(kEx, "S/ex:list", kXMP_PropArrayIsOrdered, "a");
  meta.SetProperty(kEx, "S/ex:list[1]/?ex:q", "qv");

  // Renders a node as path=value, and a schema node as its namespace URI. Structs and arrays have
  // no text, so their entries end at the equals sign.
  auto walk = [this](const char* ns, const char* name, unsigned options) {
    std::vector<std::string> out;
    SXMPIterator it(meta, ns, name, options);
    std::string n, p, v;
    unsigned o;
    while (it.Next(&n, &p, &v, &o))
      out.push_back((o & kXMP_SchemaNode ? "schema " + n : p) + "=" + v);
    return out;
  };
  // The walk is depth first: a parent comes before its children, and a qualifier directly after
  // the node that owns it.
  EXPECT_EQ(
      walk("", "", 0),
      (std::vector<std::string>{"schema " + std::string(kXMP_NS_XMP) + "=", "xmp:Rating=3",
                                "schema " + std::string(kEx) + "=", "ex:S=", "ex:S/ex:f=1",
                                "ex:S/ex:list=", "ex:S/ex:list[1]=a", "ex:S/ex:list[1]/?ex:q=qv"}));
  EXPECT_EQ(walk(kEx, "S", kXMP_IterJustChildren),
            (std::vector<std::string>{"ex:S/ex:f=1", "ex:S/ex:list="}));
  // ex:S and ex:list drop out because they hold other nodes. The item stays although it has a
  // qualifier, so qualifiers do not stop a node from being a leaf.
  EXPECT_EQ(
      walk(kEx, "S", kXMP_IterJustLeafNodes),
      (std::vector<std::string>{"ex:S/ex:f=1", "ex:S/ex:list[1]=a", "ex:S/ex:list[1]/?ex:q=qv"}));
  // The leaf name is the last step of the path: ex:S/ex:list[1] shrinks to [1].
  EXPECT_EQ(
      walk(kEx, "S", kXMP_IterJustLeafNodes | kXMP_IterJustLeafName | kXMP_IterOmitQualifiers),
      (std::vector<std::string>{"ex:f=1", "[1]=a"}));
  EXPECT_EQ(walk(kEx, "", kXMP_IterJustChildren), (std::vector<std::string>{"ex:S="}));
  EXPECT_TRUE(walk(kEx, "Missing", 0).empty());

  // The iteration sees the packet as it was when it started.
  SXMPIterator it(meta, kXMP_NS_XMP, "Rating", 0);
  meta.DeleteProperty(kXMP_NS_XMP, "Rating");
  std::string value;
  ASSERT_TRUE(it.Next(nullptr, nullptr, &value));
  EXPECT_EQ(value, "3");
  EXPECT_FALSE(it.Next());
}

// A lookup that finds no schema answers from what it learnt of the tree's
// schemas only while the tree is unchanged: every way of adding a schema
// after a miss is seen by the next lookup.
TEST_F(XmpProperty, ALookupAfterAMissSeesEverySchemaAddedSince) {
  const char* const kOther = "http://example.org/after-a-miss/";
  SXMPMeta::RegisterNamespace(kOther, "kvMiss", nullptr);
  // Static, so that the lambdas below can use it without a capture. A lambda that captures does
  // not convert to the plain function pointer in Case, which is also why the others spell the URI
  // out instead of using kOther.
  static const std::string kPacket =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:kvMiss=\"http://example.org/after-a-miss/\" kvMiss:P=\"parsed\"/>"
      "</rdf:RDF></x:xmpmeta>";
  struct Case {
    const char* name;
    void (*add)(SXMPMeta&);
    const char* path;
    const char* value;
  } cases[] = {
      {"SetProperty", [](SXMPMeta& m) { m.SetProperty("http://example.org/after-a-miss/", "P", "set"); }, "P", "set"},
      {"AppendArrayItem",
       [](SXMPMeta& m) { m.AppendArrayItem("http://example.org/after-a-miss/", "A", kXMP_PropValueIsArray, "one"); },
       "A[1]", "one"},
      {"SetStructField",
       [](SXMPMeta& m) { m.SetStructField("http://example.org/after-a-miss/", "S", "http://example.org/after-a-miss/", "f", "v"); },
       "S/kvMiss:f", "v"},
      {"SetLocalizedText",
       [](SXMPMeta& m) { m.SetLocalizedText("http://example.org/after-a-miss/", "T", "", "x-default", "text"); },
       "T[1]", "text"},
      {"ParseFromBuffer",
       [](SXMPMeta& m) { m.ParseFromBuffer(kPacket.data(), static_cast<unsigned>(kPacket.size())); },
       "P", "parsed"},
      {"assignment",
       [](SXMPMeta& m) {
         SXMPMeta source;
         source.SetProperty("http://example.org/after-a-miss/", "P", "copied");
         // Assignment swaps in another tree instead of editing the present one, so what was learnt
         // from the old tree must not outlive it.
         m = source.Clone();
       },
       "P", "copied"},
      {"AppendProperties",
       [](SXMPMeta& m) {
         SXMPMeta source;
         source.SetProperty("http://example.org/after-a-miss/", "P", "appended");
         SXMPUtils::AppendProperties(source, &m, kXMPUtil_DoAllProperties);
       },
       "P", "appended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SXMPMeta m;
    // Gives the packet one unrelated schema, so the miss below happens in a tree that is not
    // empty.
    m.SetProperty(kEx, "Here", "1");
    std::string value;
    // This miss has to come before `add`; without it nothing would have been learnt and the later
    // lookup would prove nothing.
    ASSERT_FALSE(m.GetProperty(kOther, c.path, &value, nullptr)) << c.name;
    c.add(m);
    EXPECT_TRUE(m.GetProperty(kOther, c.path, &value, nullptr)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    // And gone again once the schema is removed.
    SXMPUtils::RemoveProperties(&m, kOther, nullptr, kXMPUtil_DoAllProperties);
    EXPECT_FALSE(m.GetProperty(kOther, c.path, &value, nullptr)) << c.name;
    // The failed lookup just above is a second miss, so this checks once more that adding the
    // schema back is noticed.
    m.SetProperty(kOther, "P", "again");
    EXPECT_TRUE(m.GetProperty(kOther, "P", &value, nullptr)) << c.name;
  }
}

} // namespace
