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
#include "core/nodes/cache/tests/NodeTestSupport.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using NbCore::Variant;
using Tarvo::CString;
using testing::Hold;
using testing::Text;

namespace {

const char kPacket[] =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
    "<xmp:Label>blue</xmp:Label></rdf:Description></rdf:RDF></x:xmpmeta>";

} // namespace

class MetadataScripts : public ::testing::Test {
protected:
  testing::ScriptEngine engine;
};

TEST_F(MetadataScripts, PacketsNamespacesAndMembers) {
  EXPECT_EQ(engine.Eval("new Metadata().serialize()"), "undefined");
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
  EXPECT_EQ(engine.Eval("var m = new Metadata(); m.namespace = 'http://purl.org/dc/elements/1.1/'; m.source = 'cam';"
                        " m.serialize().indexOf('cam') > 0"),
            "true");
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

TEST_F(MetadataScripts, PacketTextThatIsNoXMPLeavesAnObject) {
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
  void SetUp() override {
    NodeTest::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    fOldDataHome = old ? old : "";
    ::setenv("XDG_DATA_HOME", (folder.path + "/data").c_str(), 1);
    fTemplates = KelvraUI::MetadataTemplatesFolder();
    ASSERT_FALSE(fTemplates.empty());
    std::ofstream(fTemplates + "/Studio.xmp") << kPacket;
    KelvraUI::InitializeZIBLibs();
    KelvraUI::InstallOwnFileInfoLibrary();
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    fEngine.reset();
    KelvraUI::PendingMetadataEdits::GetInstance().Clear();
    KelvraUI::TerminateFileInfoLibrary();
    if (fOldDataHome.empty()) {
      ::unsetenv("XDG_DATA_HOME");
    } else {
      ::setenv("XDG_DATA_HOME", fOldDataHome.c_str(), 1);
    }
    NodeTest::TearDown();
  }
  std::string Apply(const KelvraCore::KelvraNodeRef& node, const std::string& name, const std::string& mode) {
    return fEngine->Call("function (m, n, k) { return m.applyMetadataTemplate(n, k); }",
                         {Hold(new XMP(boost::shared_ptr<KelvraCore::Metadata>(), node)), Text(name), Text(mode)});
  }
  std::string fOldDataHome;
  std::string fTemplates;
  std::unique_ptr<testing::ScriptEngine> fEngine;
};

TEST_F(MetadataTemplates, AFolderTakesNothingAndAFileIsQueued) {
  std::filesystem::create_directory(folder.path + "/sub");
  auto folderNode = KelvraCore::KelvraNode::GetNode(KelvraCore::test::C(Uri(folder.path + "/sub")));
  ASSERT_TRUE(folderNode);
  ASSERT_TRUE(folderNode->IsContainer());
  KelvraUI::PendingMetadataEdits& edits = KelvraUI::PendingMetadataEdits::GetInstance();
  EXPECT_EQ(Apply(folderNode, "Studio", "append"), "undefined");
  EXPECT_EQ(edits.Count(), 0u);
  EXPECT_EQ(Apply(folderNode, "Missing", "append"), "ERROR 1");
  EXPECT_EQ(Apply(folderNode, "Studio", "merge"), "ERROR 20");

  auto file = KelvraCore::KelvraNode::GetNode(KelvraCore::test::C(Uri(File("a.jpg"))));
  ASSERT_TRUE(file);
  ASSERT_FALSE(file->IsContainer());
  // Queued for the file; without a browser document the commit cannot be asked for.
  EXPECT_EQ(Apply(file, "Studio", "replace"), "ERROR 2");
  EXPECT_EQ(edits.Count(), 1u);
  // A packet-made object applies nothing.
  EXPECT_EQ(fEngine->Eval("new Metadata().applyMetadataTemplate('Studio', 'append')"), "undefined");
}

} // namespace KelvraScripting
