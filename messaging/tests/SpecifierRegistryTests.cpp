// Tests of application specifiers and the target registry.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "messaging/tests/MessagingTestSupport.h"
#include "messaging/tests/TestConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/Specifier.h"

using namespace NbObjects;
using messaging_testing::TestConnector;
using messaging_testing::Text;
using Specifier = KelvraTalk::Specifier;

namespace {

// A specifier is put together as name_instance-version-locale#tag and held in lower case; each
// getter cuts out one part and leaves off its separator.
TEST(SpecifierTest, PartsOfASpecifier) {
  const Specifier s("Kelvra_2-4.0-EN_US#Thread");
  EXPECT_EQ(Text(s), "kelvra_2-4.0-en_us#thread");
  EXPECT_EQ(Text(s.getName()), "kelvra");
  EXPECT_EQ(Text(s.getInstance()), "2");
  EXPECT_EQ(Text(s.getVersion()), "4.0");
  EXPECT_EQ(Text(s.getLocale()), "en_us");
  EXPECT_EQ(Text(s.getTag()), "thread");

  // A part after the first - that is no version is read as the locale, so the version stays empty.
  const Specifier localeOnly("kelvra-en_us");
  EXPECT_EQ(Text(localeOnly.getVersion()), "");
  EXPECT_EQ(Text(localeOnly.getLocale()), "en_us");
  EXPECT_EQ(Text(localeOnly.getInstance()), "") << "the _ of a locale is no instance mark";
  const Specifier tagged("kelvra#x");
  EXPECT_EQ(Text(tagged.getName()), "kelvra");
  EXPECT_EQ(Text(tagged.getTag()), "x");
  EXPECT_EQ(Text(tagged.getVersion()), "");
  EXPECT_EQ(Text(tagged.getLocale()), "") << "a # before the first - leaves no locale";

  // Text that is too long and a null pointer both give an empty specifier.
  EXPECT_EQ(Specifier(std::string(300, 'a').c_str()).length, 0);
  EXPECT_EQ(Specifier(nullptr).length, 0);

  // Setting an empty tag or instance removes its separator as well. An instance goes in between
  // name and version and leaves the tag in place. An edit that would make the text too long is
  // dropped and keeps the previous value.
  Specifier edit("kelvra-4.0#x");
  edit.setTag("");
  EXPECT_EQ(Text(edit), "kelvra-4.0");
  edit.setInstance("3");
  edit.setTag("ping");
  EXPECT_EQ(Text(edit), "kelvra_3-4.0#ping");
  edit.setInstance("");
  EXPECT_EQ(Text(edit), "kelvra-4.0#ping");
  edit.setInstance("Screen2");
  EXPECT_EQ(Text(edit), "kelvra_screen2-4.0#ping") << "an instance is lower case like the rest";
  edit.setInstance(std::string(300, 'x').c_str());
  EXPECT_EQ(Text(edit), "kelvra_screen2-4.0#ping") << "a specifier stays under 256 bytes";
}

// Starts messaging with a registry of eight targets. A target lists its specifier, path, display
// name and the specifier it is an alias of. The locale variant, the two that refer to each other
// and the alias without a path of its own serve the completion and lookup tests.
class WithRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(KelvraTalk::initialize("kelvra-4.0", true));
    registry = new TestConnector("kelvra-4.0", {{"tessaline-11.0", "/opt/t11/Tessaline.app"},
                                                {"tessaline-12.0-de_de", "/opt/t12de/Tessaline.app"},
                                                {"tessaline-12.0", "/opt/t12/Tessaline.app"},
                                                {"tool-1.0", "/Applications/Tool 2/Tool.app"},
                                                {"name-2.0", "/opt/name/Name.app", "Name"},
                                                {"loop-1.0", "/opt/loop", "", "cycle-1.0"},
                                                {"cycle-1.0", "", "", "loop-1.0"},
                                                {"alias-1.0", "", "", "tool-1.0"}});
    setConnector(registry);
  }
  void TearDown() override {
    // The launcher is static and would outlast the test, so the stub is taken out again.
    KelvraTalkConnector::setLauncher(nullptr);
    KelvraTalk::terminate();
  }
  TestConnector* registry = nullptr;
};

// Completion depends on the current locale, which is therefore checked first: under en_us plain
// "tessaline" becomes 12.0, not its de_de variant. The partial version 11 becomes 11.0, instance
// and tag are kept, and a name without a record stays as given.
TEST_F(WithRegistry, PartialSpecifiersComplete) {
  ASSERT_EQ(Text(currentLocale()), "en_us");
  struct Case {
    const char* given;
    const char* completed;
  };
  for (const Case c : {Case{"tessaline", "tessaline-12.0"}, Case{"tessaline-11", "tessaline-11.0"},
                       Case{"tessaline-12.0-de_de", "tessaline-12.0-de_de"}, Case{"Tessaline#Thread", "tessaline-12.0#thread"},
                       Case{"tessaline_4", "tessaline_4-12.0"}, Case{"unknown", "unknown"}}) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(Text(Specifier(c.given, true)), c.completed);
  }
  Specifier locale("tessaline-12.0");
  EXPECT_TRUE(locale.setLocale("de_de"));
  EXPECT_EQ(Text(locale), "tessaline-12.0-de_de");
  // With 11.5 wanted, 12.0 is too high and 11.0 is taken. Nothing installed is at or below 5, so
  // that call returns false.
  Specifier version("tessaline-12.0");
  EXPECT_TRUE(version.setVersion("11.5"));
  EXPECT_EQ(Text(version), "tessaline-11.0") << "the highest version not above the wanted one";
  EXPECT_FALSE(version.setVersion("5"));
}

TEST_F(WithRegistry, RecordLookups) {
  EXPECT_EQ(Text(registry->getAppPath(SoString("name_3-2.0"))), "/opt/name/Name.app")
      << "an instance finds its program's record";
  // Reading falls back to the program's record, but writing a process id does not: name_3-2.0 has
  // no record of its own yet, so the call returns false.
  EXPECT_FALSE(registry->setProcessId(SoString("name_3-2.0"), 42));
  // An unknown target reports true for authentication and digest, while its dictionary type is
  // empty rather than none.
  EXPECT_TRUE(registry->getMessageAuthentication(SoString("nobody-1.0")));
  EXPECT_TRUE(registry->getMessageDigest(SoString("nobody-1.0")));
  EXPECT_EQ(Text(registry->getOMVDictionaryType(SoString("tool-1.0"))), "none");
  EXPECT_EQ(Text(registry->getOMVDictionaryType(SoString("nobody-1.0"))), "");
  EXPECT_EQ(Text(registry->getDisplayName(SoString("tool"), SoString("1.0"), SoString())), "Tool");
  EXPECT_EQ(Text(registry->getDisplayName(SoString("name"), SoString("2.0"), SoString())), "Name");
  EXPECT_EQ(Text(registry->getAppPath(SoString("alias-1.0"))), "/Applications/Tool 2/Tool.app");
  EXPECT_EQ(Text(registry->getAppPath(SoString("tessaline-12.0#thread"))), "/opt/t12/Tessaline.app");
  // A chain that closes on itself stops where it closes.
  EXPECT_EQ(Text(registry->getAppPath(SoString("loop-1.0"))), "/opt/loop");
  // Of the two records that refer to each other, loop-1.0 alone has a path, so both starting
  // points end with it.
  EXPECT_EQ(Text(registry->getAppPath(SoString("cycle-1.0"))), "/opt/loop");
  EXPECT_EQ(registry->getTargetCount(), 8);
  // Valid indexes run from 0 to 7, and the one past the end gives empty text.
  EXPECT_EQ(Text(registry->getTarget(8)), "");
  registry->clearCache();
  // Taken after clearing: the clearing itself builds nothing, the next query does, and exactly
  // once.
  const int builds = registry->builds;
  EXPECT_EQ(registry->getTargetCount(), 8);
  EXPECT_EQ(registry->builds, builds + 1) << "a cleared cache is built again";
}

// Kept outside the fixture because the launcher is a plain function pointer and cannot carry state
// of the test.
bool gLaunched = false;
// Stands in for the real launcher without starting anything. It notes whether the expected path
// arrived and reports a fixed process id that the test can look up.
bool LaunchStub(const SoString&, const SoString& path, const SoString&, bool, int32_t* pid) {
  gLaunched = path == "/opt/name/Name.app";
  *pid = 4242;
  return true;
}

// The path for name_3-2.0 comes from name-2.0, but the launch adds a record for the instance and
// stores the process id there, so name-2.0 still reports 0. With that record in place,
// setProcessId now succeeds for the instance.
TEST_F(WithRegistry, LaunchingAnInstanceAddsItsRecord) {
  KelvraTalkConnector::setLauncher(&LaunchStub);
  EXPECT_TRUE(registry->launch(SoString("name_3-2.0"), SoString(), true));
  EXPECT_TRUE(gLaunched);
  EXPECT_EQ(registry->getProcessId(SoString("name_3-2.0")), 4242);
  EXPECT_EQ(registry->getProcessId(SoString("name-2.0")), 0);
  EXPECT_TRUE(registry->setProcessId(SoString("name_3-2.0"), 7));
  EXPECT_FALSE(registry->launch(SoString("cycle-9.0"), SoString(), true)) << "no record, no launch";
}

TEST(PlatformServicesTest, ProcessesAliasesAndLibraries) {
  EXPECT_TRUE(processExists(int(::getpid())));
  // An id of 0 is what a target without a process reports, so it must not count as running.
  EXPECT_FALSE(processExists(0));
  // HOME must be set to a writable folder that does not yet hold these names: creating a link
  // fails if the name exists, and the test leaves its files behind.
  const std::string root = std::getenv("HOME");
  const std::string target = root + "/target.txt";
  FILE* f = std::fopen(target.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // This link is relative and has to be resolved against the folder it lies in; the next one is
  // absolute and points to it, so two leads to one and then to the file.
  ASSERT_EQ(::symlink("target.txt", (root + "/one").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/one").c_str(), (root + "/two").c_str()), 0);
  EXPECT_EQ(Text(resolveAlias(SoString((root + "/two").c_str()))), target) << "a chain of aliases is followed";
  EXPECT_EQ(Text(resolveAlias(SoString(target.c_str()))), target);
  // A link whose target is missing comes back as its own path, not as empty text.
  ASSERT_EQ(::symlink("missing", (root + "/broken").c_str()), 0);
  EXPECT_EQ(Text(resolveAlias(SoString((root + "/broken").c_str()))), root + "/broken");
  EXPECT_EQ(loadLibrary(target.c_str()), nullptr) << "only shared objects load";
  EXPECT_EQ(loadLibrary("NoSuchFramework"), nullptr);
  EXPECT_TRUE(makeFolder((root + "/made").c_str()));
  struct stat st;
  ASSERT_EQ(::stat((root + "/made").c_str(), &st), 0);
  // The new folder is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Index -1 stands for the program's own specifier, which is known without a build. The count, the
// availability and the removal all report failure, yet together these calls cause one build.
TEST(RegistryTest, TheOwnSpecifierIsKnownEvenWhenLoadingFails) {
  TestConnector failing("kelvra-4.0", {{"tessaline-12.0", "/x"}}, false);
  EXPECT_EQ(Text(failing.getTarget(-1)), "kelvra-4.0");
  EXPECT_EQ(failing.getTargetCount(), 0);
  EXPECT_FALSE(failing.isAvailable());
  EXPECT_FALSE(failing.removeAll());
  EXPECT_FALSE(failing.update(false));
  EXPECT_EQ(failing.builds, 1) << "a failed build is not retried until the cache is cleared";
}

// Both "default" and an empty name accept the registry already installed and leave the same object
// in place. An unknown kind returns false and does not replace it either.
TEST_F(WithRegistry, SetRegistryKeepsAnInstalledRegistryOfTheKind) {
  EXPECT_TRUE(KelvraTalk::setRegistry("default"));
  EXPECT_EQ(getConnector(), registry);
  EXPECT_TRUE(KelvraTalk::setRegistry(""));
  EXPECT_FALSE(KelvraTalk::setRegistry("Other"));
  EXPECT_EQ(getConnector(), registry);
}

TEST_F(WithRegistry, ARunningProgramIsFoundByItsProcessId) {
  // The fifth value is a process id. The test's own is used because that process surely exists
  // while the check runs. The target is added after the registry was installed, so the cache is
  // cleared to have it read.
  registry->targets.push_back({"runner-1.0", "/opt/runner", "", "", int(::getpid())});
  registry->clearCache();
  EXPECT_TRUE(KelvraTalk::isRunning("runner-1.0"));
  // This specifier is not among the registry's targets, so the answer cannot come from a record.
  EXPECT_TRUE(KelvraTalk::isRunning("kelvra-4.0")) << "the program itself";
  EXPECT_FALSE(KelvraTalk::isRunning("tessaline-12.0"));
  EXPECT_FALSE(KelvraTalk::isRunning(""));
}

} // namespace
namespace {

// Completing a specifier without a version asks for the program's own
// specifier (its group, whether a candidate is this program), which is
// itself completed: the inner question must not ask again.
TEST(SpecifierTest, AnOwnSpecifierWithoutAVersionCompletesWithoutAskingItselfAgain) {
  // The process id keeps the name apart from those of other test runs. What follows the - is no
  // version, so the name part is still kelvra.
  const std::string own = "kelvra-dbgtest" + std::to_string(::getpid());
  {
    // The inner scope ends the object before messaging is started again below.
    KelvraTalk main(own.c_str(), nullptr, true, nullptr);
    EXPECT_EQ(Text(main.getName()), own);
    EXPECT_EQ(Text(KelvraTalkContext::ownSpecifier()), own);
  }
  ASSERT_TRUE(KelvraTalk::initialize(own.c_str(), true));
  // Both targets share the name kelvra and are therefore candidates for completing the program's
  // specifier. This leads to the inner question about the own specifier; the result must still be
  // the text as given.
  setConnector(new TestConnector("kelvra-4.0", {{"kelvra-4.0", "/opt/k4/Kelvra.app"},
                                                {"kelvra-3.0", "/opt/k3/Kelvra.app"}}));
  EXPECT_EQ(Text(KelvraTalkContext::ownSpecifier()), own) << "no other version of it runs";
  {
    KelvraTalk main(own.c_str(), nullptr, true, nullptr);
    EXPECT_EQ(Text(main.getName()), own);
  }
  KelvraTalk::terminate();
}

} // namespace
