//===- core/extensions/tests/RegistryTests.cpp ----------------------------===//

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/nodes/InfosetDescriptions.h"

namespace KelvraCore {
namespace {

using Tarvo::CString;

// Exercises the process-wide registry that maps URI prefixes to extension handlers. Handlers are
// registered first and then given prefixes; a lookup picks the longest prefix that matches a URI,
// ignoring ASCII letter case. The fixture remembers what Add registers and removes it after each
// test, because anything left behind would answer lookups in the next one.
CString C(const char* text) { return CString::FromUTF8(text); }

ExtensionHandlerRef Named(const char* name) {
  auto handler = boost::make_shared<ExtensionHandler>();
  handler->SetName(C(name));
  return handler;
}

// Turns a missing handler into text, so a failed lookup shows up readably in a comparison.
std::string NameOf(const ExtensionHandlerRef& handler) {
  return handler ? handler->GetName().UTF8String() : std::string("<none>");
}

/// Registers handlers and removes them all again.
class RegistryTest : public ::testing::Test {
protected:
  // The handler must be registered before it gets prefixes, since one that already has some is
  // refused.
  ExtensionHandlerRef Add(const char* name, std::vector<const char*> prefixes) {
    ExtensionHandlerRef handler = Named(name);
    EXPECT_TRUE(RegisterExtensionHandler(handler));
    for (const char* prefix : prefixes)
      EXPECT_TRUE(RegisterExtensionPrefix(C(prefix), handler));
    fAdded.push_back(handler);
    return handler;
  }
  void TearDown() override {
    for (const ExtensionHandlerRef& handler : fAdded)
      UnregisterExtensionHandler(handler);
    // Catches handlers that a test registered without Add and did not remove itself.
    ASSERT_TRUE(GetExtensionHandlers().empty());
  }
  std::vector<ExtensionHandlerRef> fAdded;
};

TEST_F(RegistryTest, TheEmptyPrefixAnswersEveryUriThatNothingElseClaims) {
  Add("fileSystem", {""});
  for (const char* uri : {"", "http://x", "kelvra:fs:file:///", "kelvra:mrf:/"})
    EXPECT_EQ(NameOf(FindExtensionHandler(C(uri))), "fileSystem") << uri;

  // "kelvra:mrf:/x" now matches keys of 11, 7 and 0 characters, and the longest wins whatever the
  // order of registration.
  Add("recentFile", {"kelvra:mrf:"});
  Add("kelvra", {"kelvra:"});
  Add("fs", {"kelvra:fs:"});
  const std::pair<const char*, const char*> cases[] = {
      {"KELVRA:MRF:/x", "recentFile"}, {"kelvra:mrf:", "recentFile"},
      {"kelvra:mrf", "kelvra"}, // a key longer than the URI never matches
      {"kelvra:fs:file:///a", "fs"},   {"kelvra:collection:x", "kelvra"},
      {"http://x", "fileSystem"},      {"", "fileSystem"},
  };
  for (const auto& [uri, name] : cases)
    EXPECT_EQ(NameOf(FindExtensionHandler(C(uri))), name) << uri;
}

TEST_F(RegistryTest, PrefixesAreExactKeysMatchedWithoutLetterCase) {
  ExtensionHandlerRef first = Add("recentFile", {"kelvra:mrf:"});
  ExtensionHandlerRef second = Add("other", {});
  // A key belongs to one handler. The refused call must not add the prefix to the second handler's
  // own list either.
  EXPECT_FALSE(RegisterExtensionPrefix(C("kelvra:mrf:"), second));
  EXPECT_TRUE(second->GetPrefixes().empty());
  // Lookups ignore letter case but removal does not: the capital form is not a registered key
  // here.
  EXPECT_FALSE(UnregisterExtensionPrefix(C("KELVRA:MRF:")));
  EXPECT_EQ(NameOf(FindExtensionHandler(C("kelvra:mrf:/x"))), "recentFile");

  // The capital form is a key of its own; of two equal-length matches the
  // one that sorts first by bytes (capitals first) wins.
  EXPECT_TRUE(RegisterExtensionPrefix(C("KELVRA:MRF:"), second));
  EXPECT_EQ(NameOf(FindExtensionHandler(C("kelvra:mrf:/x"))), "other");
  EXPECT_TRUE(UnregisterExtensionPrefix(C("KELVRA:MRF:")));
  EXPECT_TRUE(second->GetPrefixes().empty());
  // With the capital key gone the lower-case one answers again, for mixed case too.
  EXPECT_EQ(NameOf(FindExtensionHandler(C("Kelvra:Mrf:/x"))), "recentFile");

  // Only A-Z fold: other bytes compare exactly.
  Add("accent", {"kelvra:\xC3\xA9:"});
  // The two texts differ only in é (C3 A9) and É (C3 89). No empty prefix is registered in this
  // test, so the miss yields no handler at all.
  EXPECT_EQ(NameOf(FindExtensionHandler(C("kelvra:\xC3\x89:x"))), "<none>");
}

TEST_F(RegistryTest, HandlersAreFoundByTheirExactNameInRegistrationOrder) {
  ExtensionHandlerRef first = Add("fileSystem", {""});
  Add("fileSystem", {"kelvra:fs2:"});
  // Both handlers bear this name; the one registered first is found.
  EXPECT_EQ(FindExtensionHandlerByName(C("fileSystem")), first);
  EXPECT_FALSE(FindExtensionHandlerByName(C("FileSystem")));
  EXPECT_FALSE(FindExtensionHandlerByName(C("")));
}

TEST_F(RegistryTest, RegistrationRefusalsChangeNothing) {
  ExtensionHandlerRef handler = Add("h", {"a:"});
  EXPECT_FALSE(RegisterExtensionHandler(handler)); // has prefixes
  ExtensionHandlerRef bare = Add("bare", {});
  EXPECT_FALSE(RegisterExtensionHandler(bare)); // listed already
  EXPECT_EQ(GetExtensionHandlers().size(), 2u);
  EXPECT_FALSE(UnregisterExtensionPrefix(C("b:")));
  EXPECT_FALSE(RegisterExtensionHandler(ExtensionHandlerRef()));

  // Removal keeps the handler's own prefixes, so it cannot come back.
  RegisterExtensionPrefix(C("c:"), handler);
  // The fixture still lists this handler, so TearDown removes it a second time; removing an
  // unregistered handler has to be harmless.
  UnregisterExtensionHandler(handler);
  EXPECT_FALSE(IsExtensionHandlerRegistered(handler));
  EXPECT_FALSE(FindExtensionHandler(C("a:x")));
  EXPECT_FALSE(FindExtensionHandler(C("c:x")));
  // Both "a:" and "c:" stay on the handler although neither finds it any more.
  EXPECT_EQ(handler->GetPrefixes().size(), 2u);
  EXPECT_FALSE(RegisterExtensionHandler(handler));
  EXPECT_TRUE(IsExtensionHandlerRegistered(bare));
}

TEST_F(RegistryTest, RegisteredHandlersCarryTheStandardDescriptionsInKindOrder) {
  MakeInfosetDescriptions();
  ExtensionHandlerRef handler = Add("h", {});
  // Releasing the descriptions after registration shows that the handler took its own references
  // when it was registered.
  ReleaseInfosetDescriptions();
  ASSERT_EQ(handler->GetPrototypes().size(), 13u);
  for (uint32_t i = 0; i < 13; ++i)
    EXPECT_EQ(handler->GetPrototypes()[i]->GetKind(), i + 1);
  // Without descriptions made, a handler carries none.
  EXPECT_TRUE(Add("later", {})->GetPrototypes().empty());
}

// A lookup's reference keeps a handler alive after its removal, while other
// threads register, look up and remove handlers.
TEST_F(RegistryTest, LookupsAndRegistrationsRunTogether) {
  // The fallback for the readers: whenever "kelvra:tmp:" is not registered, their lookup ends
  // here.
  Add("fileSystem", {""});
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // The reference is held across the calls below, during which the main thread may already
        // have removed the handler.
        ExtensionHandlerRef held = FindExtensionHandler(C("kelvra:tmp:/x"));
        if (held && held->GetName().EqualsASCII("tmp"))
          seen.fetch_add(1);
        if (held)
          (void)GetExtensionPrefixes(held).size();
        (void)FindExtensionHandlerByName(C("tmp"));
      }
    });
  }
  for (int round = 0; round < 500; ++round) {
    // A new handler each round, because one removed with its prefixes still on it could not be
    // registered again.
    ExtensionHandlerRef temporary = Named("tmp");
    RegisterExtensionHandler(temporary);
    RegisterExtensionPrefix(C("kelvra:tmp:"), temporary);
    // Odd rounds remove the prefix first, even rounds leave that to the handler's removal, so both
    // ways run against the readers.
    if (round % 2)
      UnregisterExtensionPrefix(C("kelvra:tmp:"));
    UnregisterExtensionHandler(temporary);
  }
  // Must come before the joins, as the readers loop until they see it.
  stop.store(true);
  for (std::thread& reader : readers)
    reader.join();
  // No round may leave its prefix behind, so the URI falls back to the empty prefix.
  EXPECT_EQ(NameOf(FindExtensionHandler(C("kelvra:tmp:/x"))), "fileSystem");
}

} // namespace
} // namespace KelvraCore
