// Tests of plug-in records, code loading, messages and adapters, and the
// start-up, shut-down and purging of the test plug-ins.
#include "formats/pluginruntime/tests/RuntimeTestSupport.h"

#include <algorithm>
#include <string>

#include "formats/pluginruntime/QZBundle.h"

namespace {

using namespace Velmira::qz;
using namespace qztest;
using Names = std::vector<std::string>;

// Fixture for tests that run the runtime on a temporary folder of test plug-ins. They judge what
// happened mostly from gLog, where messages, notices and reports are recorded, and from the flags
// in the plug-in records.
class Plugins : public RuntimeTest {
protected:
  /// Starts the runtime on a folder holding the given test plug-ins.
  void StartWith(std::initializer_list<const char*> files) {
    // The folder is filled before Start is given its specification, so a test names all its
    // plug-ins in one call.
    for (const char* f : files)
      fFolder.AddPlugin(f);
    const auto spec = fFolder.Spec();
    ASSERT_EQ(Start(&spec), 0);
  }
  // Both names must match, but the caller is not compared: entries with the same selector from
  // different callers add up.
  int Count(const std::string& plugin, const std::string& selector) {
    return static_cast<int>(std::count_if(gLog.journal.begin(), gLog.journal.end(), [&](const JournalEntry& e) {
      return e.plugin == plugin && e.selector == selector;
    }));
  }
  // A null answer is how the tests recognise that a plug-in's code is not loaded.
  QZAccess* AccessOf(QZPlugin* p) {
    QZAccess* a = nullptr;
    GetPluginAccess(p, &a);
    return a;
  }
  // The two calls belong together in this order: the first announces the shutdown, the second
  // carries it out.
  void ShutDown() {
    ASSERT_EQ(QZBeginShutdown(), 0);
    ASSERT_EQ(QZShutdownRuntime(), 0);
  }
  TempFolder fFolder;
};

TEST_F(Plugins, TwoPiPLsMakeTwoPluginsOfOneBundle) {
  StartWith({"qz-twin.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* a = Named("Twin A");
  QZPlugin* b = Named("Twin B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Named("Twin Old"), nullptr); // a PiPL of version 1 is no plug-in
  EXPECT_TRUE(BundleEqual(a->bundle, b->bundle));
  EXPECT_EQ(std::count(gLog.notices.begin(), gLog.notices.end(), kQZNotifyPluginAdded), 2);
  // Sorted because this test does not care which twin starts first.
  Names startups = Receivers("Startup");
  std::sort(startups.begin(), startups.end());
  EXPECT_EQ(startups, (Names{"Twin A", "Twin B"}));
  // kBroken is in the mask but not in the expected value, so this also checks that it is clear.
  EXPECT_EQ(a->flags & (kStarted | kStartedOK | kBroken), kStarted | kStartedOK);

  // Loaded by start-up and released again: one bundle record, used twice.
  ASSERT_NE(AccessOf(a), nullptr);
  ASSERT_NE(AccessOf(b), nullptr);
  // Count 0 with an access still present means loaded but idle. Compare
  // ReleaseAfterStartupUnloadsAtOnce, where the access is gone.
  EXPECT_EQ(AccessOf(a)->count, 0);
  EXPECT_EQ(g.fileAccessCount, 1);
  EXPECT_EQ(AccessOf(a)->fileAccess, AccessOf(b)->fileAccess);
  EXPECT_EQ(AccessOf(a)->fileAccess->useCount, 2);

  QZAccess* first = nullptr;
  QZAccess* second = nullptr;
  ASSERT_EQ(AcquirePlugin(a, &first), 0);
  ASSERT_EQ(AcquirePlugin(a, &second), 0);
  // Both acquires share one access and only raise its count. The code was still loaded from
  // start-up, so the journal shows one "Reload" and not two or three.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->count, 2);
  EXPECT_EQ(Count("Twin A", "Reload"), 1);
  EXPECT_EQ(ReleasePlugin(first), 0);
  EXPECT_EQ(ReleasePlugin(first), 0);
  // Two acquires allow two releases. The third finds the count at 0 and is refused, and the error
  // also reaches the host's reports.
  EXPECT_EQ(ReleasePlugin(first), kQZAlreadyReleased);
  EXPECT_EQ(gLog.reports.back(), kQZAlreadyReleased);

  // Code loading and the messages it brackets are announced to the host.
  const auto& n = gLog.notices;
  EXPECT_GE(std::count(n.begin(), n.end(), kQZNotifyCallingPlugin), 5);
  // Equal numbers show that each announced call was also announced as returned.
  EXPECT_EQ(std::count(n.begin(), n.end(), kQZNotifyCallingPlugin),
            std::count(n.begin(), n.end(), kQZNotifyPluginCallReturned));
}

TEST_F(Plugins, GlobalsTravelInTheMessageHeader) {
  StartWith({"qz-twin.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* a = Named("Twin A");
  QZErr result = -1;
  ASSERT_EQ(SendMessage(a, Word("Test"), Word("Bump"), nullptr, &result), 0);
  EXPECT_EQ(result, 0);
  // The globals are a plain counter here: the first "Bump" arrives with null and leaves 1, the
  // second arrives with 1 and leaves 2.
  EXPECT_EQ(a->globals, reinterpret_cast<void*>(1));
  // The caller passes an empty header, so the check word, self and basic tested below were filled
  // in on the way to the plug-in.
  QZMessageData header = {};
  ASSERT_EQ(SendMessage(a, Word("Test"), Word("Bump"), &header, &result), 0);
  EXPECT_EQ(header.checkWord, uint32_t(kQZMessageCheck));
  EXPECT_EQ(header.self, a);
  EXPECT_EQ(header.basic, &kBasicSuite);
  EXPECT_EQ(a->globals, reinterpret_cast<void*>(2));
  std::vector<void*> seen;
  for (const auto& e : gLog.journal)
    if (e.selector == "Bump")
      seen.push_back(e.globals);
  // The journal holds the globals as they were on arrival, hence null and 1 rather than 1 and 2.
  EXPECT_EQ(seen, (std::vector<void*>{nullptr, reinterpret_cast<void*>(1)}));
  // A plug-in busy with an interface message takes no second one.
  a->flags |= kInterfaceBusy;
  EXPECT_EQ(SendMessage(a, g.words.interface, g.words.startup, nullptr, &result), kQZPluginBusy);
  // The refused message must leave the flag alone, since the flag belongs to the message that is
  // still being handled.
  EXPECT_EQ(a->flags & kInterfaceBusy, uint32_t(kInterfaceBusy));
  a->flags &= ~kInterfaceBusy;
}

TEST_F(Plugins, WaitingPluginStartsAgainWhenItsSuiteArrives) {
  StartWith({"qz-waiter.so", "qz-provider.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  // The waiter ('StsP') goes first, misses the suite, and starts again once
  // the provider has added it. Its empty 'mi32' leads to PluginMain.
  EXPECT_EQ(Receivers("Startup"), (Names{"Waiter", "Provider", "Waiter"}));
  QZPlugin* waiter = Named("Waiter");
  QZPlugin* provider = Named("Provider");
  EXPECT_EQ(waiter->flags & (kStarted | kStartedOK), kStarted | kStartedOK);
  EXPECT_EQ(provider->flags & (kStartedOK | kProvidesSuite), kStartedOK | kProvidesSuite);
  // The provided suite loads its plug-in while acquired.
  const void* procs = nullptr;
  ASSERT_EQ(kBasicSuite.AcquireSuite(kTestProvidedSuite, 1, &procs), 0);
  // Mirrors the start of the provided suite's procedure table. Only the first entry is called, so
  // the rest need not be declared.
  struct Provided {
    QZErr (*Answer)();
  };
  EXPECT_EQ(static_cast<const Provided*>(procs)->Answer(), 7);
  // AcquireSuite holds the provider's code through the suite's access, and the matching release
  // brings the count back to 0.
  EXPECT_EQ(AccessOf(provider)->count, 1);
  ASSERT_EQ(kBasicSuite.ReleaseSuite(kTestProvidedSuite, 1), 0);
  EXPECT_EQ(AccessOf(provider)->count, 0);
  // "Shutdown" reaches each once, the suite provider last.
  ShutDown();
  EXPECT_EQ(Receivers("Shutdown"), (Names{"Waiter", "Provider"}));
  // The waiter may have been unloaded or not; if it was, it must have been during shutdown and no
  // earlier.
  for (const auto& e : gLog.journal) {
    if (e.plugin == "Waiter" && e.selector == "Unload") {
      EXPECT_EQ(e.state, kShuttingDown);
    }
  }
  EXPECT_EQ(Count("Provider", "Unload"), 1);
  // After the runtime has shut down, no access or bundle record may be left over.
  EXPECT_EQ(g.accessCount, 0);
  EXPECT_EQ(g.fileAccessCount, 0);
}

TEST_F(Plugins, ReleaseAfterStartupUnloadsAtOnce) {
  StartWith({"qz-releaser.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* r = Named("Releaser");
  ASSERT_NE(r, nullptr);
  std::vector<std::string> order;
  for (const auto& e : gLog.journal)
    if (e.plugin == "Releaser")
      order.push_back(e.selector);
  // "Unload" follows "Startup" directly, with no purge or shutdown asked for in between.
  EXPECT_EQ(order, (Names{"Reload", "Startup", "Unload"}));
  EXPECT_EQ(AccessOf(r), nullptr);
  EXPECT_EQ(g.fileAccessCount, 0);
  // Unloading the code does not undo the start: the plug-in still counts as started well.
  EXPECT_EQ(r->flags & kStartedOK, uint32_t(kStartedOK));
  // It loads again when it is next needed.
  QZErr result = 0;
  ASSERT_EQ(SendMessage(r, Word("Test"), Word("Again"), nullptr, &result), 0);
  // One "Reload" from start-up and one caused by the message just sent.
  EXPECT_EQ(Count("Releaser", "Reload"), 2);
}

TEST_F(Plugins, PluginWithoutEntryNameCannotLoadButIsNotBroken) {
  StartWith({"qz-noentry.so", "qz-nosection.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* p = Named("No Entry Name");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g.plugins->count, 2); // it and the built-in adapter's plug-in
  ASSERT_EQ(gLog.startupFailures.size(), 1u);
  EXPECT_EQ(gLog.startupFailures[0], kQZNotAQZPlugin);
  EXPECT_EQ(p->flags & kBroken, 0u);
  EXPECT_EQ(p->flags & kStartedOK, uint32_t(kStartedOK)); // counts as running
  // Starts as a non-null value so that the check below proves the failed AcquirePlugin cleared it.
  QZAccess* access = reinterpret_cast<QZAccess*>(&p);
  EXPECT_EQ(AcquirePlugin(p, &access), kQZNotAQZPlugin);
  EXPECT_EQ(access, nullptr);
  EXPECT_EQ(AccessOf(p), nullptr);
  // The code could not be loaded, so no message reached a plug-in at all.
  EXPECT_TRUE(gLog.journal.empty());
  // Its bundle record is not held by the failed loads.
  int32_t closed = 0;
  // This closes only bundle records nobody uses. A count of 0 afterwards shows that the failed
  // loads left no use behind.
  EXPECT_EQ(CloseUnusedFileAccesses(&closed), 0);
  EXPECT_EQ(g.fileAccessCount, 0);
}

TEST_F(Plugins, HostThatRefusesPlainPluginsStopsTheStart) {
  StartWith({"qz-waiter.so", "qz-twin.so"});
  // With this answer the host turns down plain plug-ins. The waiter has its turn before they do,
  // so it alone starts and the twins are never tried.
  gLog.filterPlainAnswer = 0;
  EXPECT_EQ(QZStartupPlugins(), kQZHaltStartup);
  EXPECT_EQ(Receivers("Startup"), (Names{"Waiter"}));
  EXPECT_EQ(Named("Twin A")->flags & kStarted, 0u);
}

TEST_F(Plugins, DeferredPluginStartsThroughItsExport) {
  StartWith({"qz-waiter.so", "qz-provider.so"});
  gLog.deferred = {"Waiter"};
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* waiter = Named("Waiter");
  EXPECT_EQ(waiter->flags & kStarted, 0u);
  EXPECT_EQ(Count("Waiter", "Startup"), 0);
  // Starts at -1 so that a 0 afterwards is known to have been written.
  int32_t started = -1;
  // The waiter's export has version 2, so asking for version 3 starts nothing and is still no
  // error.
  EXPECT_EQ(StartupExport(nullptr, "Test Waiter Export", 3, &started), 0);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(StartupExport(nullptr, "Test Waiter Export", 2, &started), 0);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(waiter->flags & kStartedOK, uint32_t(kStartedOK));
}

TEST_F(Plugins, DeclaredSuitesStartTheirPlugin) {
  StartWith({"qz-provider.so"});
  gLog.deferred = {"Provider"};
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* provider = Named("Provider");
  ASSERT_EQ(provider->flags & kStarted, 0u);
  QZSuite* declared = nullptr;
  QZSuite* other = nullptr;
  // Null procs makes this a declaration. Both suites name the provider as host, but only the first
  // is one it really supplies.
  ASSERT_EQ(AddSuite(nullptr, provider, kTestProvidedSuite, 1, 1, nullptr, &declared), 0);
  ASSERT_EQ(AddSuite(nullptr, provider, "Never Supplied", 1, 1, nullptr, &other), 0);
  // The plug-in supplies the procedures while it starts.
  const void* procs = nullptr;
  // The declared suite has no procedures and its host has not started, so the acquire starts the
  // provider, whose own AddSuite fills in the declared record. That is why declared->procs equals
  // procs below.
  ASSERT_EQ(AcquireSuiteVersion(nullptr, kTestProvidedSuite, 1, 1, &procs), 0);
  EXPECT_NE(procs, nullptr);
  EXPECT_EQ(declared->procs, procs);
  EXPECT_EQ(AccessOf(provider)->count, 1);
  ASSERT_EQ(ReleaseSuiteVersion(nullptr, kTestProvidedSuite, 1, 1), 0);
  // Started and still without procedures: 'PiH0'.
  EXPECT_EQ(AcquireSuiteVersion(nullptr, "Never Supplied", 1, 1, &procs), kQZSuiteNotSupplied);
  EXPECT_EQ(procs, nullptr);
}

TEST_F(Plugins, UnloadModesAndPurging) {
  StartWith({"qz-twin.so", "qz-purger.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* a = Named("Twin A");
  QZAccess* held = nullptr;
  // Holding Twin A gives the purge one plug-in it must not unload.
  ASSERT_EQ(AcquirePlugin(a, &held), 0);
  // Purging asks the plug-in that accepts it, then unloads what is idle.
  int32_t count = 0;
  ASSERT_EQ(FlushCaches(nullptr, &count), 0);
  EXPECT_EQ(Count("Purger", "Plug-in Purge"), 1);
  EXPECT_EQ(Count("Twin A", "Plug-in Purge"), 0);
  // Twin A still uses the twin bundle, so the one bundle closed is the purger's.
  EXPECT_EQ(count, 1 + 2 + 1); // one purge, Twin B and the purger unloaded, one bundle closed
  EXPECT_EQ(AccessOf(Named("Purger")), nullptr);
  EXPECT_EQ(AccessOf(Named("Twin B")), nullptr);
  EXPECT_EQ(AccessOf(a), held); // in use
  // Mode 1 unloads whatever its count, but never a host plug-in.
  ASSERT_EQ(UnloadPlugins(nullptr, &count, 1), 0);
  EXPECT_EQ(AccessOf(a), nullptr);
  EXPECT_NE(AccessOf(g.builtInAdapter->plugin), nullptr);
  // The built-in adapter's plug-in keeps its access, yet no bundle record remains, so that access
  // does not come from a bundle file.
  EXPECT_EQ(g.fileAccessCount, 0);
}

TEST_F(Plugins, AdaptersWithoutTheAdapterPropertyOnlyPassAbout) {
  StartWith({"qz-twin.so"});
  ASSERT_EQ(QZStartupPlugins(), 0);
  QZPlugin* twin = Named("Twin A");
  QZAdapter* adapter = nullptr;
  ASSERT_EQ(AddAdapter(nullptr, twin, "Other Adapter", 2, &adapter), 0);
  // Twin A lacks the property that would make it a full adapter, so its adapter gets this flag.
  EXPECT_EQ(adapter->flags, kAdapterNotFull);
  QZAdapter* again = nullptr;
  // A duplicate is an error, yet the existing adapter is still handed back.
  EXPECT_EQ(AddAdapter(nullptr, twin, "Other Adapter", 2, &again), kQZAdapterAlreadyExists);
  EXPECT_EQ(again, adapter);
  EXPECT_EQ(gLog.reports.back(), kQZAdapterAlreadyExists);
  QZPlugin* hosted = nullptr;
  ASSERT_EQ(kPluginsSuite.AddPlugin(nullptr, nullptr, nullptr, "Other Adapter", nullptr, &hosted), 0);
  EXPECT_FALSE(IsFullPlugin(hosted));
  QZErr result = 0;
  EXPECT_EQ(SendMessage(hosted, g.words.interface, g.words.startup, nullptr, &result), kQZNotAQZPlugin);
  EXPECT_EQ(gLog.reports.back(), kQZNotAQZPlugin);
  // The same interface message that was refused for start-up is let through for "About". It goes
  // to Twin A, the plug-in behind the adapter, with the adapters' caller name.
  ASSERT_EQ(SendMessage(hosted, g.words.interface, g.words.about, nullptr, &result), 0);
  ASSERT_FALSE(gLog.journal.empty());
  EXPECT_EQ(gLog.journal.back().plugin, "Twin A");
  EXPECT_EQ(gLog.journal.back().caller, "QZ Adapters");
  EXPECT_EQ(gLog.journal.back().selector, "About");
  // A non-null start value again, to prove that a failed AddPlugin clears its result.
  QZPlugin* none = reinterpret_cast<QZPlugin*>(&result);
  EXPECT_EQ(kPluginsSuite.AddPlugin(nullptr, nullptr, nullptr, "Missing Adapter", nullptr, &none),
            kQZAdapterNotFound);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(kPluginsSuite.GetNamedPlugin("Nobody", &none), kQZPluginNotFound);
  // A property the plug-in's list lacks is not asked for without 'AcpM' 1.
  const size_t journal = gLog.journal.size();
  const PIProperty* prop = reinterpret_cast<const PIProperty*>(&result);
  EXPECT_EQ(FindPluginProperty(twin, kQZVendorTovik, kQZPropStartsEarly, 0, &prop), 0);
  EXPECT_EQ(prop, nullptr);
  // An unchanged journal shows that the plug-in was not sent a message to ask for the property.
  EXPECT_EQ(gLog.journal.size(), journal);
}

TEST_F(Plugins, StoredPropertiesNeedInterfaceVersionTwo) {
  fFolder.AddPlugin("qz-twin.so");
  fFolder.AddPlugin("qz-purger.so");
  const auto spec = fFolder.Spec();
  ASSERT_EQ(Start(&spec), 0);
  // Reading the properties before start-up is what sets this test apart: the plug-ins are then
  // made from what was stored with the files.
  ASSERT_EQ(QZReadFileProperties(nullptr, nullptr), 0);
  ASSERT_EQ(QZStartupPlugins(), 0);
  // The twin's chain says 'ivrs' 2 (its first list is "Twin Old"'s); the
  // purger's has no 'ivrs'.
  EXPECT_EQ(g.plugins->count, 2);
  // The two plug-ins counted are this one and the built-in adapter's. In
  // TwoPiPLsMakeTwoPluginsOfOneBundle, without stored properties, "Twin Old" does not become a
  // plug-in.
  EXPECT_NE(Named("Twin Old"), nullptr);
  EXPECT_EQ(Named("Purger"), nullptr);
}

} // namespace
