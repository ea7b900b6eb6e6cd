// Tests of target groups, the registry's diagnostics and configuration
// XML, registry comparison and the registry of entry folders.
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Specifier.h"
#include "messaging/registry/ZRNConnector.h"
#include "messaging/tests/MessagingTestSupport.h"
#include "messaging/tests/TestConnector.h"

using namespace NbObjects;
using messaging_testing::TestConnector;
using messaging_testing::Text;

namespace {

/// Messaging started for kelvra-4.0 with a test registry installed.
class Groups : public ::testing::Test {
protected:
  // A failed start ends the test here through the fatal assertion, so no test body runs without
  // messaging.
  void SetUp() override { ASSERT_TRUE(KelvraTalk::initialize("kelvra-4.0", true)); }
  void TearDown() override { KelvraTalk::terminate(); }
  // Builds a registry from the given targets, fills in its groups and only then installs it, so
  // that the group list is in place before a lookup can read it. The returned pointer is for
  // queries; the tests do not delete it. A second call within one test installs another registry,
  // after which the test uses the newer pointer.
  TestConnector* install(std::vector<TestConnector::Target> targets, std::vector<std::string> groups) {
    auto* registry = new TestConnector("kelvra-4.0", std::move(targets));
    registry->groupEntries = std::move(groups);
    setConnector(registry);
    return registry;
  }
};

// A group entry reads group/version/member. Three entries name tessaline-10.0 as their member: zs
// with version 3, old with version 0 and one without a version part. The entry with version 3
// wins, so the answer is zs and 3.
TEST_F(Groups, TheGroupWithTheHighestVersionListingTheProgram) {
  TestConnector* r = install({{"tessaline-9.0", "/t9"}, {"tessaline-10.0", "/t10"}},
                             {"zs/2/tessaline-9.0", "zs/3/tessaline-10.0", "broken/tessaline-10.0",
                              "zs/1/fennic-13.*", "old/0/tessaline-10.0"});
  // The same out parameter serves all the lookups. It still holds "3" when tessaline-11.0 is
  // looked up, so the empty text expected afterwards shows that a lookup without a result clears
  // it.
  SoString version;
  EXPECT_EQ(Text(r->getGroupForSpecifier(SoString("tessaline-10.0-en_us"), version)), "zs");
  EXPECT_EQ(Text(version), "3");
  EXPECT_EQ(Text(r->getGroupForSpecifier(SoString("tessaline-11.0"), version)), "");
  EXPECT_EQ(Text(version), "");
  EXPECT_EQ(Text(r->getGroupForSpecifier(SoString("fennic-13.0"), version)), "zs") << "a wildcard member";
  // With no installed targets there is nothing to complete "tool" from, so the match with tool-1.0
  // rests on the version assumed for it.
  TestConnector* unversioned = install({}, {"zs/4/tool-1.0"});
  EXPECT_EQ(Text(unversioned->getGroupForSpecifier(SoString("tool"), version)), "zs") << "no version reads as 1.0";
}

TEST_F(Groups, ThePreferredVersionIsTheOneOfTheSendersGroupVersion) {
  TestConnector* r = install({{"tessaline-10.0", "/t10"}, {"tessaline-11.0", "/t11"}},
                             {"zs/2/kelvra-2.0", "zs/2/tessaline-10.0", "zs/3/kelvra-3.0", "zs/3/tessaline-11.0"});
  const SoString group("zs");
  EXPECT_EQ(Text(r->getPreferredApp(SoString("kelvra-3.0"), SoString("tessaline"), group)), "tessaline-11.0");
  EXPECT_EQ(Text(r->getPreferredApp(SoString("kelvra-2.0"), SoString("tessaline"), group)), "tessaline-10.0");
  EXPECT_EQ(Text(r->getPreferredApp(SoString("kelvra-2.0"), SoString("fennic-13.0"), group)), "")
      << "a target the group does not list and that is not installed";
  // Here the group version is passed in directly, so no sender is involved.
  EXPECT_EQ(Text(r->getSpecifierForGroup(SoString("tessaline"), group, SoString("2"))), "tessaline-10.0");
}

// The pattern 11.* fits the installed 11.0 and 11.5 and takes the higher; 12.0 is higher still but
// does not fit. Group version 4 lists 13.0, which is not installed, so plain "tessaline" is
// completed from the installed targets and becomes 12.0.
TEST_F(Groups, AWildcardMemberResolvesToTheHighestInstalledVersion) {
  TestConnector* r = install({{"tessaline-11.0", "/t110"}, {"tessaline-11.5", "/t115"}, {"tessaline-12.0", "/t12"}},
                             {"zs/3/tessaline-11.*", "zs/4/tessaline-13.0"});
  EXPECT_EQ(Text(r->getSpecifierForGroup(SoString("tessaline"), SoString("zs"), SoString("3"))), "tessaline-11.5");
  EXPECT_EQ(Text(r->getSpecifierForGroup(SoString("tessaline"), SoString("zs"), SoString("4"))), "tessaline-12.0")
      << "a member that is not installed gives the bare target, completed";
}

// The whole text is compared, so the order of the lines and the second pair of installed and
// running lines are part of the expectation. A line has the form path;digit;label;value; and the
// second argument is the prefix put before each path. The registry is used on its own here,
// without starting messaging.
TEST(RegistryReports, DiagnosticsOfARegistryWithoutTargets) {
  TestConnector empty("kelvra-4.0", {});
  SoString out;
  empty.writeDiagnostics(out, SoString("/kelvra-4.0"));
  EXPECT_EQ(Text(out), "/kelvra-4.0/targets;1;Targets;0;\n"
                       "/kelvra-4.0/targets/connector;0;Connector;ZRN;\n"
                       "/kelvra-4.0/targets/installed;1;Installed;0;\n"
                       "/kelvra-4.0/targets/running;1;Running;0;\n"
                       "/kelvra-4.0/targets/installed;1;Installed;0;\n"
                       "/kelvra-4.0/targets/running;1;Running;0;\n"
                       "/kelvra-4.0/targets/groups;0;Groups;(no groups defined);\n");
}

// An empty prefix makes the paths start at /targets. Each fragment is searched for separately, so
// further lines may stand between them. The display name Tool comes from Tool.app, as the target
// gives none. The groups line counts the three entries, not the two group versions zs3 and zs4,
// whose keys join group name and version.
TEST(RegistryReports, DiagnosticsListInstalledTargetsAndGroups) {
  TestConnector r("kelvra-4.0", {{"tool-1.0", "/opt/Tool 2/Tool.app"}});
  r.groupEntries = {"zs/3/tool-1.0", "zs/3/kelvra-4.0", "zs/4/tool-1.0"};
  SoString out;
  r.writeDiagnostics(out, SoString());
  const std::string text = Text(out);
  for (const char* line : {"/targets/installed/tool-1.0;1;tool-1.0;;\n", "/targets/installed/tool-1.0/group;0;Group;zs;\n",
                           "/targets/installed/tool-1.0/path;0;Path;/opt/Tool 2/Tool.app;\n",
                           "/targets/installed/tool-1.0/displayname;0;Display Name;Tool;\n",
                           "/targets/installed/tool-1.0/status;0;Status;(not running);\n",
                           "/targets/installed;1;Installed;1;\n", "/targets/groups;1;Groups;3;\n",
                           "/targets/groups/zs3;1;zs3;;tool-1.0;\n/targets/groups/zs3/tool-1.0;0;tool-1.0;;\n"
                           "/targets/groups/zs3/kelvra-4.0;0;kelvra-4.0;;\n/targets/groups/zs4;1;zs4;;tool-1.0;\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos);
  }
}

TEST(RegistryReports, ConfigurationXMLOfATarget) {
  TestConnector r("kelvra-4.0", {{"plain-1.0", "/p"}, {"fresh-2.0", "/f", "A & <B> \"C\""}});
  // The lines below change records in place, so the registry must have been built before they
  // index into it.
  ASSERT_TRUE(r.isAvailable());
  // A version of 1.0 gives no KelvraTalkVersion line: the full text expected for plain-1.0 has the
  // Specifier key alone in its domain. The record of fresh-2.0 keeps the version it was built
  // with, which is written as 2.
  r.appInfos->items[0]->version = 1.0;
  r.appInfos->items[1]->omvDictionary.assign("none");
  EXPECT_EQ(Text(r.writeConfigurationXML(SoString("plain-1.0"))),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n"
            "\t<Payload>\n\t\t<Data key=\"KelvraTalkCode\">/tovik/kelvratalk/plain-1.0</Data>\n\t</Payload>\n\n"
            "\t<Other tovikCode=\"/tovik/kelvratalk/plain-1.0\">\n"
            "\t\t<Data key=\"Specifier\">plain-1.0</Data>\n"
            "\t</Other>\n</Configuration>\n");
  // For the second target fragments are checked instead of the whole text; the first check prints
  // the document if it fails.
  const std::string fresh = Text(r.writeConfigurationXML(SoString("fresh-2.0")));
  EXPECT_NE(fresh.find("<Data key=\"KelvraTalkVersion\">2</Data>\n"), std::string::npos) << fresh;
  // The four characters & < > and the double quote of the display name must appear as entities, or
  // the result would not be readable as XML.
  EXPECT_NE(fresh.find("<Data key=\"DisplayName\">A &amp; &lt;B&gt; &quot;C&quot;</Data>"), std::string::npos);
  EXPECT_EQ(fresh.find("OMVDictionary"), std::string::npos) << "\"none\" is not written";
  // A specifier without a record and an empty one both give empty text, not a document without
  // content.
  EXPECT_EQ(Text(r.writeConfigurationXML(SoString("nobody-1.0"))), "");
  EXPECT_EQ(Text(r.writeConfigurationXML(SoString())), "");
}

// The specifier "groups" asks for the group list instead of a target. A registry without group
// entries of its own writes a built-in list, numbered Group000 to Group010; the closing tag right
// after Group010 shows that it is the last of eleven.
TEST(RegistryReports, GroupsXMLNumbersItsEntries) {
  TestConnector none("kelvra-4.0", {});
  const std::string builtIn = Text(none.writeConfigurationXML(SoString("groups")));
  EXPECT_NE(builtIn.find("\t<Other tovikCode=\"/tovik/kelvratalk/groups\">\n"
                         "\t\t<Data key=\"Group000\">/tovik/kelvratalk/groups/zs/3/kelvra-2.0</Data>\n"),
            std::string::npos);
  EXPECT_NE(builtIn.find("<Data key=\"Group010\">/tovik/kelvratalk/groups/zs/3/shell-2.0</Data>\n\t</Other>"),
            std::string::npos);
  TestConnector many("kelvra-4.0", {});
  // The loop gives 101 entries, numbered 0 to 100. Numbers are padded to three digits, so 0
  // becomes 000 and 10 becomes 010, while 100 fills the width. The group is given as ZS and
  // written as zs.
  for (int i = 0; i < 101; ++i)
    many.groupEntries.push_back("ZS/" + std::to_string(i) + "/tool-1.0");
  const std::string listed = Text(many.writeConfigurationXML(SoString("groups")));
  EXPECT_NE(listed.find("<Data key=\"Group100\">/tovik/kelvratalk/groups/zs/100/tool-1.0</Data>"), std::string::npos);
  // The last argument makes the build fail. The answer is then empty text, and the built-in groups
  // do not stand in for the missing ones.
  TestConnector failing("kelvra-4.0", {}, false);
  EXPECT_EQ(Text(failing.writeConfigurationXML(SoString("groups"))), "");
}

// Equality needs the same records on both sides, so two against three fails. Validation accepts
// differing lengths as long as the shared records agree: a and longer agree on one-1.0 and
// two-1.0, while other gives one-1.0 a different path and is refused.
TEST(RegistryComparison, MergeEqualsAndValidate) {
  TestConnector a("kelvra-4.0", {{"one-1.0", "/1"}, {"two-1.0", "/2"}});
  TestConnector b("kelvra-4.0", {{"two-1.0", "/2"}, {"one-1.0", "/1"}});
  TestConnector longer("kelvra-4.0", {{"one-1.0", "/1"}, {"two-1.0", "/2"}, {"three-1.0", "/3"}});
  TestConnector other("kelvra-4.0", {{"one-1.0", "/other"}, {"two-1.0", "/2"}});
  EXPECT_TRUE(a.equals(b)) << "order does not matter";
  EXPECT_FALSE(a.equals(longer));
  EXPECT_TRUE(a.validate(longer)) << "the shorter list is checked against the longer";
  EXPECT_FALSE(a.validate(other));
  TestConnector failing("kelvra-4.0", {}, false);
  EXPECT_FALSE(a.equals(failing));

  EXPECT_FALSE(a.mergeFrom(b)) << "registries of one kind are not merged";
  TestConnector extra("kelvra-4.0", {{"three-1.0", "/3"}});
  // The kind decides whether a merge is tried at all, so it has to differ from that of a before
  // the call. The two records of a then become three.
  extra.kind = "Test";
  EXPECT_TRUE(a.mergeFrom(extra));
  EXPECT_EQ(a.getTargetCount(), 3);
  EXPECT_EQ(Text(a.getDisplayName(SoString("three"), SoString("1.0"), SoString())), "3")
      << "a merged record without display name is named after its path";
  extra.groupEntries = {"zs/3/three-1.0"};
  // The earlier merge has already built this registry, so the cache must be cleared for the new
  // group entries to be read.
  extra.clearCache();
  EXPECT_FALSE(a.mergeFrom(extra)) << "a registry that takes no group entries";
}

// The registry of entry folders ----------------------------------------------------

std::string UserEntries() { return std::string(std::getenv("XDG_DATA_HOME")) + "/kelvra/kelvratalk"; }

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// a registry reads it. An existing file is replaced, and binary mode keeps the bytes as given.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test an empty folder of entries and removes it afterwards, so that the entries of one
// test do not turn up in the next. XDG_DATA_HOME must be set before the tests run, because the
// path is built from its value without a null check. The quotes in the commands let the path
// contain spaces.
class EntryFolder : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(std::system(("mkdir -p '" + UserEntries() + "'").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + UserEntries() + "'").c_str()); }
};

// Takes one record through a round trip: a test registry writes it as an entry, and a folder
// registry reads the file and must write the same text again. Three handwritten entries next to it
// cover a shell tool, a malformed file and a web address.
TEST_F(EntryFolder, EntriesGiveRecordsPathsAndGroups) {
  TestConnector source("kelvra-4.0", {{"tessaline-12.0", "/opt/t12/tessaline"}});
  ASSERT_TRUE(source.isAvailable());
  // A reference into the source's own record: the edits below go straight into what
  // writeConfigurationXML reads, so they must come before that call. The & in the name has to
  // survive both escaping and reading, and a digest of 0 differs from the true that an unknown
  // target reports.
  KTConnectorAppInfo& t = *source.appInfos->items[0];
  t.displayName.assign("Tessaline & Co");
  t.messageDigest = 0;
  t.executableBasename.assign("Tessaline");
  t.windowClassName.assign("tessaline");
  const SoString written = source.writeConfigurationXML(SoString("tessaline-12.0"));
  Write(UserEntries() + "/tessaline.xml", Text(written));
  // The payload spells the code in capitals and the domain in lower case; the two must still be
  // matched for the target to get a path.
  Write(UserEntries() + "/fennic.xml",
        "<?xml version=\"1.0\"?><Configuration><Payload><Data key=\"KelvraTalkCode\">/tovik/kelvratalk/FENNIC-13.0"
        "</Data></Payload><Other tovikCode=\"/tovik/kelvratalk/fennic-13.0\">"
        "<Data key=\"ExecutableBasename\">Fennic</Data><Data key=\"IsShellTool\">true</Data>"
        "<Data key=\"ExecutableExtensionMac\"></Data></Other></Configuration>");
  // The elements are not closed, so parsing fails for this file while the other entries still
  // load.
  Write(UserEntries() + "/broken.xml", "<Configuration><Other tovikCode=\"/tovik/kelvratalk/x-1.0\">");
  Write(UserEntries() + "/web.xml",
        "<Configuration><Other tovikCode=\"/tovik/kelvratalk/web-1.0\"><Data key=\"ExecutableBasename\">"
        "https://app.tovik.com/start</Data></Other><Other tovikCode=\"/elsewhere/y\"/></Configuration>");

  ZRNConnector registry(SoString("kelvra-4.0"), true, 1);
  ASSERT_TRUE(registry.isAvailable());
  EXPECT_EQ(Text(registry.getKindName()), "ZRN");
  EXPECT_EQ(registry.getTargetCount(), 3) << "the broken entry is skipped, the foreign domain ignored";
  // A payload's file path less five components, then the executable.
  std::string base = std::getenv("XDG_DATA_HOME");
  // The entry lies in kelvra/kelvratalk below the data folder, so its file name and these two
  // folders are three of the five components. The two cuts here take the rest from the data folder
  // itself: /h/.local/share becomes /h. XDG_DATA_HOME therefore needs at least two slashes.
  base.resize(base.rfind('/'));
  base.resize(base.rfind('/'));
  EXPECT_EQ(Text(registry.getAppPath(SoString("tessaline-12.0"))), base + "/Tessaline.app");
  EXPECT_EQ(Text(registry.getAppPath(SoString("fennic-13.0"))), base + "/Fennic.term")
      << "named after its code; a shell tool without extension";
  EXPECT_EQ(Text(registry.getAppPath(SoString("web-1.0"))), "https://app.tovik.com/start");
  EXPECT_EQ(Text(registry.getDisplayName(SoString("tessaline"), SoString("12.0"), SoString())), "Tessaline & Co");
  EXPECT_FALSE(registry.getMessageDigest(SoString("tessaline-12.0")));
  EXPECT_EQ(Text(registry.writeConfigurationXML(SoString("tessaline-12.0"))), Text(written))
      << "an entry reads back as it was written";
  // The suffix is a static setting, not part of this registry. Clearing the cache makes the
  // registry read its entries again under the new suffix, which app.tovik.com does not end with.
  ZRNConnector::setWebDomainSuffix(".example.org");
  registry.clearCache();
  EXPECT_EQ(Text(registry.getAppPath(SoString("web-1.0"))), "") << "an address outside the suite's domain";
  // Put back because the static setting would otherwise carry over to later tests in the same
  // process.
  ZRNConnector::setWebDomainSuffix(".tovik.com");
}

// Payload keys with and without a trailing number both count as codes, which gives two. The Other
// element gives the one domain, whose values come back with their entities decoded.
TEST_F(EntryFolder, EntryTextAndGroups) {
  RegistryEntryFile parsed;
  ASSERT_TRUE(parseRegistryEntry("<Configuration><Payload><Data key=\"KelvraTalkCode\">/tovik/kelvratalk/a-1.0</Data>"
                                 "<Data key=\"KelvraTalkCode1\">/tovik/kelvratalk/b-1.0</Data></Payload>"
                                 "<Other tovikCode=\"/tovik/kelvratalk/a-1.0\"><Data key=\"K\">v &amp; w</Data>"
                                 "</Other></Configuration>",
                                 parsed));
  // Fatal, because the check below indexes the first domain.
  ASSERT_EQ(parsed.payloadCodes.size(), 2u);
  ASSERT_EQ(parsed.domains.size(), 1u);
  EXPECT_EQ(parsed.domains[0].keys.at(0).second, "v & w");
  EXPECT_FALSE(parseRegistryEntry("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>", parsed))
      << "entries have no document type";

  // Without the prefix /tovik/kelvratalk/groups/ the first value leaves ZS/3/tessaline-10.0, read
  // as group zs, version 3. The second value is exactly the prefix and leaves nothing.
  Write(UserEntries() + "/groups.xml",
        "<Configuration><Other tovikCode=\"/tovik/kelvratalk/groups\"><Data key=\"Group000\">"
        "/tovik/kelvratalk/groups/ZS/3/tessaline-10.0</Data><Data key=\"Group001\">/tovik/kelvratalk/groups/</Data>"
        "</Other></Configuration>");
  ZRNConnector registry(SoString("kelvra-4.0"), true, 1);
  SoString version;
  // The lookup comes first on purpose of order: nothing has asked for a build yet, so it has to
  // load the entries itself.
  EXPECT_EQ(Text(registry.getGroupForSpecifier(SoString("tessaline-10.0"), version)), "zs");
  EXPECT_EQ(Text(version), "3");
  ASSERT_TRUE(registry.isAvailable());
  EXPECT_EQ(registry.groups->count, 1) << "a value no longer than the prefix is no entry";
}

// An update compares the folder with what was last built. Before the first build there is nothing
// to compare with, so it returns false; the getTargetCount call that follows does the build.
TEST_F(EntryFolder, UpdateRebuildsOnlyWhenAnEntryChanged) {
  Write(UserEntries() + "/one.xml",
        "<Configuration><Other tovikCode=\"/tovik/kelvratalk/one-1.0\"><Data key=\"Path\">/1</Data></Other>"
        "</Configuration>");
  ZRNConnector registry(SoString("kelvra-4.0"), true, 1);
  EXPECT_FALSE(registry.update(false)) << "never built";
  EXPECT_EQ(registry.getTargetCount(), 1);
  EXPECT_FALSE(registry.update(false)) << "nothing changed";
  Write(UserEntries() + "/two.xml",
        "<Configuration><Other tovikCode=\"/tovik/kelvratalk/two-1.0\"><Data key=\"Path\">/2</Data></Other>"
        "</Configuration>");
  // The second file may be written within the same second as the first, so its time is set
  // explicitly to one far ahead. The change is then seen whatever the resolution of file times,
  // and the expected modification time is known exactly.
  const struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
  ASSERT_EQ(::utimes((UserEntries() + "/two.xml").c_str(), later), 0);
  EXPECT_TRUE(registry.update(false));
  EXPECT_EQ(registry.getTargetCount(), 2);
  // The registry's time is that of its newest entry, here two.xml.
  EXPECT_EQ(registry.getLastModificationTime(), 2000000000u);
}

} // namespace
