// The script class "Metadata": packets, namespaces, run-time members, reads,
// and metadata templates applied to nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/shell/ShellLibraries.h"
#include "core/metadata/Metadata.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using NbCore::Variant;
using Tarvo::CString;
using testing::Hold;
using testing::Text;

namespace {

// Runs short scripts in an engine and compares the text they give back, where a thrown error
// appears as "ERROR" and its code. One fixture needs nothing but an engine and hands packets to
// the script as arguments. The other also sets up nodes, a private template folder, the file info
// library and the queue of pending edits, all of which have to be in place before its engine and
// undone after it. The packet below serves both, as the text an object is made from and as the
// content of the template "Studio".
const char kPacket[] =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
    "<xmp:Label>blue</xmp:Label></rdf:Description></rdf:RDF></x:xmpmeta>";

} // namespace

// Each test gets a new engine. Making it registers the script classes and destroying it
// unregisters them, so globals such as m do not reach the next test.
class MetadataScripts : public ::testing::Test {
protected:
  testing::ScriptEngine engine;
};

TEST_F(MetadataScripts, PacketsNamespacesAndMembers) {
  EXPECT_EQ(engine.Eval("new Metadata().serialize()"), "undefined");
  // The packet travels as an argument because its own quotes would end a literal in the script. A
  // member read takes its namespace from m.namespace, while read() is given one, so both reach the
  // same "blue".
  EXPECT_EQ(engine.Call("function (p) { var m = new Metadata(p); m.namespace = 'http://ns.adobe.com/xap/1.0/';"
                        " return [m.namespace, m.Label, m.read('http://ns.adobe.com/xap/1.0/', 'Label')].join('|'); }",
                        {Text(kPacket)}),
            "http://ns.adobe.com/xap/1.0/|blue|blue");
  // A write of a packet-made object changes only the object.
  EXPECT_EQ(engine.Call("function (p) { var m = new Metadata(p); m.namespace = 'http://ns.adobe.com/xap/1.0/';"
                        " m.Label = 'red'; m.Nickname = 'nick';"
                        " return [m.Label, m.serialize().indexOf('nick') > 0, m.serialize().indexOf('blue') < 0].join(); }",
                        {Text(kPacket)}),
            "red,true,true");
  // An object made without a packet has nothing to serialize at first, but one write is enough to
  // give it text.
  EXPECT_EQ(engine.Eval("var m = new Metadata(); m.namespace = 'http://purl.org/dc/elements/1.1/'; m.source = 'cam';"
                        " m.serialize().indexOf('cam') > 0"),
            "true");
  // The codes tell the refusals apart. read() answers 20 for one or three arguments, and
  // applyMetadataTemplate answers 20 both for a wrong count and for two numbers, where the count
  // is right. A name nobody has set still reads as a string on an instance, but the class object
  // itself has no namespace.
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"new Metadata().read('a', 'b', 'c')", "ERROR 20"},
      {"new Metadata().read('a')", "ERROR 20"},
      {"new Metadata().toSource()", "ERROR 24"},
      {"new Metadata().applyMetadataTemplate('x')", "ERROR 20"},
      {"new Metadata().applyMetadataTemplate(1, 2)", "ERROR 20"},
      {"typeof new Metadata().anything", "string"},
      {"Metadata.namespace", "undefined"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Eval(c.script), c.expected) << c.script;
  }
}

// Members read as the key "namespace#name" reads: dates as their text,
// bags as arrays, structures as objects, other values (also missing ones)
// as their display text; a namespace that holds '#' is the library's
// error.
TEST_F(MetadataScripts, MembersReadAsTheirNamespacedKeys) {
  // The values are chosen so that a mix-up shows. The two dates differ, DateTimeDigitized is left
  // out so that its row has to fall back to the 2007 creation date and not the 2006 original, and
  // the address of h ends in '#'.
  const char packet[] =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
      " xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:exif='http://ns.adobe.com/exif/1.0/'"
      " xmlns:h='http://example.com/h#'"
      " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'>"
      "<xmp:CreateDate>2007-03-05T14:07:09</xmp:CreateDate><xmp:Label>plain</xmp:Label>"
      "<exif:DateTimeOriginal>2006-01-02T03:04:05</exif:DateTimeOriginal><h:Kind>hashed</h:Kind>"
      "<dc:subject><rdf:Bag><rdf:li>one</rdf:li><rdf:li>two</rdf:li></rdf:Bag></dc:subject>"
      "<Iptc4xmpCore:CreatorContactInfo rdf:parseType='Resource'>"
      "<Iptc4xmpCore:CiAdrCity>Oslo</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  // In the last two rows the namespace is empty. Neither the bare name nor the prefixed one finds
  // the label then, so a prefix in the name does not stand in for the namespace.
  const struct {
    const char* ns;
    const char* name;
    const char* expected;
  } cases[] = {
      {"http://ns.adobe.com/xap/1.0/", "CreateDate", "string 2007-03-05T14:07:09"},
      {"http://ns.adobe.com/xap/1.0/", "Label", "string plain"},
      {"http://ns.adobe.com/xap/1.0/", "Missing", "string "},
      {"http://ns.adobe.com/exif/1.0/", "DateTimeOriginal", "string 2006-01-02T03:04:05"},
      // The display text of a missing original date: the best creation date.
      {"http://ns.adobe.com/exif/1.0/", "DateTimeDigitized", "string 2007-03-05T14:07:09"},
      {"http://purl.org/dc/elements/1.1/", "subject", "object one,two"},
      {"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", "CreatorContactInfo", "object Oslo"},
      {"http://example.com/h#", "Kind", "ERROR 54"},
      {"", "Label", "string "},
      {"", "xmp:Label", "string "},
  };
  // One script covers all kinds of value. A structure is recognised by its city, read through the
  // prefixed path, and gives "object Oslo". Anything else has no such member and falls through to
  // String(v), which joins the bag to "one,two". An error ends the call before the return, so its
  // row expects the bare error text.
  for (const auto& c : cases) {
    EXPECT_EQ(engine.Call("function (p, ns, name) { var m = new Metadata(p); m.namespace = ns; var v = m[name];"
                          " var city = v && v['Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity'];"
                          " return typeof v + ' ' + (city || String(v)); }",
                          {Text(packet), Text(c.ns), Text(c.name)}),
              c.expected)
        << c.ns << "#" << c.name;
  }
}

TEST_F(MetadataScripts, PacketTextThatIsNoXMPLeavesAnObject) {
  // The texts go from empty to a packet that breaks off after its first tag. Only error 54 is
  // ruled out; what the label reads as afterwards is left open.
  for (const char* text : {"", "<", "not xml at all", "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"}) {
    EXPECT_NE(engine.Call("function (t) { var m = new Metadata(t); m.namespace = 'http://ns.adobe.com/xap/1.0/';"
                          " m.Label = 'x'; return m.Label; }",
                          {Text(text)}),
              "ERROR 54")
        << text;
  }
}

class MetadataTemplates : public KelvraCore::test::NodeTest {
protected:
  // The order matters: the variable must point into the test's folder before the template folder
  // is asked for, or the template would be written to the user's own data.
  void SetUp() override {
    NodeTest::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because a later setenv may invalidate the pointer from getenv. An unset
    // variable and an empty one both become "", and TearDown unsets the variable for either.
    fOldDataHome = old ? old : "";
    ::setenv("XDG_DATA_HOME", (folder.path + "/data").c_str(), 1);
    fTemplates = KelvraUI::MetadataTemplatesFolder();
    ASSERT_FALSE(fTemplates.empty());
    // The temporary stream closes at the end of the statement, so the template is complete on disk
    // before anything looks for it.
    std::ofstream(fTemplates + "/Studio.xmp") << kPacket;
    KelvraUI::InitializeZIBLibs();
    KelvraUI::InstallOwnFileInfoLibrary();
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    // The engine goes first, while the library and the nodes its objects may refer to are still
    // there.
    fEngine.reset();
    // The queue is one instance for the whole process. An edit left in it would upset the counts
    // of the next test.
    KelvraUI::PendingMetadataEdits::GetInstance().Clear();
    KelvraUI::TerminateFileInfoLibrary();
    if (fOldDataHome.empty()) {
      ::unsetenv("XDG_DATA_HOME");
    } else {
      ::setenv("XDG_DATA_HOME", fOldDataHome.c_str(), 1);
    }
    NodeTest::TearDown();
  }
  // Makes a Metadata object for the node with no packet metadata of its own. Gives "undefined" on
  // success, otherwise the error text.
  std::string Apply(const KelvraCore::KelvraNodeRef& node, const std::string& name, const std::string& mode) {
    return fEngine->Call("function (m, n, k) { return m.applyMetadataTemplate(n, k); }",
                         {Hold(new XMP(boost::shared_ptr<KelvraCore::Metadata>(), node)), Text(name), Text(mode)});
  }
  std::string fOldDataHome;
  std::string fTemplates;
  // Held by pointer so that it can start last in SetUp and end first in TearDown.
  std::unique_ptr<testing::ScriptEngine> fEngine;
};

TEST_F(MetadataTemplates, AFolderTakesNothingAndAFileIsQueued) {
  std::filesystem::create_directory(folder.path + "/sub");
  auto folderNode = KelvraCore::KelvraNode::GetNode(KelvraCore::test::C(Uri(folder.path + "/sub")));
  ASSERT_TRUE(folderNode);
  ASSERT_TRUE(folderNode->IsContainer());
  KelvraUI::PendingMetadataEdits& edits = KelvraUI::PendingMetadataEdits::GetInstance();
  // Name and mode are both valid here, so the empty queue is due to the node being a folder.
  EXPECT_EQ(Apply(folderNode, "Studio", "append"), "undefined");
  EXPECT_EQ(edits.Count(), 0u);
  // A folder does not hide bad arguments: an unknown template and an unknown mode are still
  // reported, each with its own code.
  EXPECT_EQ(Apply(folderNode, "Missing", "append"), "ERROR 1");
  EXPECT_EQ(Apply(folderNode, "Studio", "merge"), "ERROR 20");

  auto file = KelvraCore::KelvraNode::GetNode(KelvraCore::test::C(Uri(File("a.jpg"))));
  ASSERT_TRUE(file);
  ASSERT_FALSE(file->IsContainer());
  // Queued for the file; without a browser document the commit cannot be asked for.
  EXPECT_EQ(Apply(file, "Studio", "replace"), "ERROR 2");
  // The edit is queued before the commit is tried, and the failed commit does not take it back.
  EXPECT_EQ(edits.Count(), 1u);
  // A packet-made object applies nothing.
  EXPECT_EQ(fEngine->Eval("new Metadata().applyMetadataTemplate('Studio', 'append')"), "undefined");
}

} // namespace KelvraScripting
