// The XML parser's entry points: the slots of the wrapped entries, a
// loader's whole sequence with the suite missing, fetching the table again
// after the registry changes, and parsers that ignore external and
// parameter entities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/content/ExpatInterface.h"

namespace KelvraUI {
namespace {

// Runs whole documents through the wrapped parser entries and gathers what the handlers report.
// Load makes the calls in a loader's order and passes a Collected as user data, which Start and
// Characters cast back and fill. Whether the suite is registered, and the table fetched from it,
// is state that outlives a single test. The fixture therefore registers the suite again after each
// one.
struct Collected {
  std::vector<std::string> starts;
  std::string characters;
};

void Start(void* data, const char* name, const char**) {
  static_cast<Collected*>(data)->starts.push_back(name);
}
void End(void*, const char*) {}
// The text comes with a length and no terminating zero, and Expat may deliver one run of text in
// several calls, so each piece is appended by its length.
void Characters(void* data, const char* text, int length) {
  static_cast<Collected*>(data)->characters.append(text, static_cast<std::size_t>(length));
}

// The loaders' calling order; the parse status.
int Load(const std::string& document, Collected& collected) {
  // The result is not checked here: with no suite it is null, and the calls below must then do
  // nothing, which the tests with the suite missing or detached rely on.
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  Vexa8Expat_SetUserData(parser, &collected);
  Vexa8Expat_SetBase(parser, "Test XML");
  Vexa8Expat_SetElementHandler(parser, &Start, &End);
  Vexa8Expat_SetCharacterDataHandler(parser, &Characters);
  // The last argument marks this chunk as the final one, so an element still open at its end is an
  // error.
  const int status = Vexa8Expat_Parse(parser, document.data(), static_cast<int>(document.size()), 1);
  Vexa8Expat_ParserFree(parser);
  return status;
}

class ExpatSuite : public ::testing::Test {
protected:
  // Registering counts as a registry change, so this undoes both a removed suite and a detached
  // table before the next test.
  void TearDown() override { SetVexa8ExpatSuiteRegistered(true); }
};

TEST_F(ExpatSuite, WrappedEntriesSitInTheirSlots) {
  const struct {
    std::size_t slot;
    const char* name;
  } cases[] = {{kVexa8Expat_ParserCreate, "ParserCreate"},
               {kVexa8Expat_Parse, "Parse"},
               {kVexa8Expat_ParserFree, "ParserFree"},
               {kVexa8Expat_SetBase, "SetBase"},
               {kVexa8Expat_SetUserData, "SetUserData"},
               {kVexa8Expat_SetCharacterDataHandler, "SetCharacterDataHandler"},
               {kVexa8Expat_SetElementHandler, "SetElementHandler"}};
  Vexa8ExpatInterface* table = GetVexa8ExpatInterface();
  ASSERT_NE(table, nullptr);
  for (const auto& c : cases) {
    EXPECT_STREQ(Vexa8ExpatSlotName(c.slot), c.name);
    EXPECT_NE(table->slots[c.slot], nullptr) << c.name;
  }
  EXPECT_STREQ(Vexa8ExpatSlotName(0), "DefaultCurrent");
  // Index 75 is the last that has a name; 76 gives null.
  EXPECT_STREQ(Vexa8ExpatSlotName(75), "IsValidXMLName");
  EXPECT_EQ(Vexa8ExpatSlotName(76), nullptr);
}

TEST_F(ExpatSuite, ALoaderParsesThroughTheSuite) {
  Collected collected;
  EXPECT_EQ(Load("<a><b>x</b><c/></a>", collected), 1);
  EXPECT_EQ(collected.starts, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(collected.characters, "x");
  Collected bad;
  // The end tag of a arrives while b is still open, so the status is 0.
  EXPECT_EQ(Load("<a><b></a>", bad), 0);
}

TEST_F(ExpatSuite, WithTheSuiteMissingALoaderRunsWithoutEffect) {
  SetVexa8ExpatSuiteRegistered(false);
  EXPECT_EQ(GetVexa8ExpatInterface(), nullptr);
  EXPECT_EQ(Vexa8Expat_ParserCreate(nullptr), nullptr);
  Collected collected;
  // A missing suite gives the same status 0 as a malformed document.
  EXPECT_EQ(Load("<a/>", collected), 0);
  EXPECT_TRUE(collected.starts.empty());

  // Registered again, the next wrapper call fetches the table first.
  const unsigned long before = Vexa8ExpatAcquisitionCount();
  SetVexa8ExpatSuiteRegistered(true);
  EXPECT_EQ(Load("<a/>", collected), 1);
  EXPECT_EQ(Vexa8ExpatAcquisitionCount(), before + 1);
  EXPECT_EQ(Load("<b/>", collected), 1);
  // The second Load makes seven wrapper calls, yet the count stays at one above its start.
  EXPECT_EQ(Vexa8ExpatAcquisitionCount(), before + 1) << "fetched once per registry change";
}

TEST_F(ExpatSuite, DetachedWrappersDoNothingUntilTheRegistryChanges) {
  Collected collected;
  ASSERT_EQ(Load("<a/>", collected), 1);
  // The suite stays registered here, so being registered is not enough for the wrappers to fetch
  // the table again.
  DetachVexa8ExpatInterface();
  EXPECT_EQ(Vexa8Expat_ParserCreate(nullptr), nullptr);
  EXPECT_EQ(Load("<b/>", collected), 0);
  EXPECT_EQ(collected.starts, (std::vector<std::string>{"a"}));
  // Registering a suite that is already registered still counts as a change and ends the detached
  // state.
  SetVexa8ExpatSuiteRegistered(true);
  EXPECT_EQ(Load("<c/>", collected), 1);
  EXPECT_EQ(collected.starts, (std::vector<std::string>{"a", "c"}));
}

TEST_F(ExpatSuite, ParsersReadNoExternalOrParameterEntities) {
  // An external entity is never read: its reference yields nothing.
  Collected external;
  // The brackets around the reference show that the text on both sides still arrives and the parse
  // succeeds.
  EXPECT_EQ(Load("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>[&e;]</a>", external), 1);
  EXPECT_EQ(external.characters, "[]");
  // Nor is an external parameter entity (the DTD subset it names).
  Collected parameter;
  EXPECT_EQ(Load("<!DOCTYPE a [<!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p;]><a>ok</a>",
                 parameter),
            1);
  EXPECT_EQ(parameter.characters, "ok");
  // The entries that would turn them on are not offered.
  Vexa8ExpatInterface* table = GetVexa8ExpatInterface();
  ASSERT_NE(table, nullptr);
  for (std::size_t slot = 0; slot < kVexa8ExpatSlotCount; ++slot) {
    const std::string name = Vexa8ExpatSlotName(slot);
    if (name == "SetExternalEntityRefHandler" || name == "SetParamEntityParsing" ||
        name == "ExternalEntityParserCreate" || name == "UseForeignDTD") {
      EXPECT_EQ(table->slots[slot], nullptr) << name;
    }
  }
}

} // namespace
} // namespace KelvraUI
