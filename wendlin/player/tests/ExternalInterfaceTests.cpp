// The player's external-interface messages: values and calls written as
// its XML and read back, escaping, the refusals of what is not a message,
// and the limits that keep outside XML harmless.

#include <gtest/gtest.h>

#include <string>

#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/player/ExternalInterfaceMessage.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;
using Wendlin::ExternalInterfaceMessage;

namespace {

// Turns a value straight into its element text, with no message around it, so an expected string
// in these tests holds the value's element alone.
std::string Xml(const Variant& value) {
  return ExternalInterfaceMessage::valueToXml(value).encode();
}

// Builds a call message and returns its XML. The text is copied into a std::string before
// destroy(), because the message is given back by hand and must not be used afterwards.
std::string CallXml(const char* name, const Array& arguments) {
  ExternalInterfaceMessage* m = ExternalInterfaceMessage::fromCall(String(name), arguments);
  const std::string text = m->toXml().encode();
  m->destroy();
  return text;
}

/// The code and argument text of what reading text as a call or a value
/// throws; code 0 when it reads.
std::pair<int32_t, std::string> ReadFailure(const char* text, bool asCall) {
  // This stands outside the try on purpose: text that cannot be read has to come back from fromXml
  // as a message, and its error has to surface from getArguments or getValue below. An exception
  // from fromXml itself would escape this helper and fail the test.
  ExternalInterfaceMessage* m = ExternalInterfaceMessage::fromXml(String(text), asCall);
  std::pair<int32_t, std::string> out{0, ""};
  try {
    if (asCall) {
      m->getArguments();
    } else {
      m->getValue();
    }
  } catch (const Wendlin::RuntimeError& e) {
    String full;
    e.getFullText(full);
    // The message and the argument are joined by a space, so one find() in a test matches a word
    // in either of them.
    out = {e.getCode(), full.encode() + " " + e.getArgument().toString().encode()};
  }
  m->destroy();
  return out;
}

// Reads text as a value, not as a call, and lets a read error leave as an exception. The Variant
// is taken before destroy(), so it has to stand on its own once the message is gone.
Variant Read(const char* text) {
  ExternalInterfaceMessage* m = ExternalInterfaceMessage::fromXml(String(text), false);
  Variant v = m->getValue();
  m->destroy();
  return v;
}

Array Of(std::initializer_list<Variant> values) {
  Array out;
  for (const Variant& v : values) {
    out.append(v);
  }
  return out;
}

// A default Variant is undefined, not null, and the two are written as different elements, so null
// has to be set explicitly.
Variant Null() {
  Variant v;
  v.setNull();
  return v;
}

} // namespace

TEST(ExternalInterface, ValuesAreWrittenAsThePlayersElements) {
  // Whole numbers are written without a fraction (3.0 gives 3), others with six decimals (3.25
  // gives 3.250000). In element text < and & are escaped, while > and the double quote stand as
  // they are.
  struct Case {
    Variant value;
    const char* xml;
  } cases[] = {
      {Variant(), "<undefined/>"},
      {Null(), "<null/>"},
      {Variant(true), "<true/>"},
      {Variant(3.0), "<number>3</number>"},
      {Variant(3.25), "<number>3.250000</number>"},
      {Variant(-0.5), "<number>-0.500000</number>"},
      {Variant(String("a<b&c")), "<string>a&lt;b&amp;c</string>"},
      {Variant(String("x > \"y\"")), "<string>x > \"y\"</string>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Xml(c.value), c.xml);
  }
  Variant array;
  // An array's entries carry their index as the property id: entry 0 is the number, entry 1 the
  // string.
  array.setArray(Of({Variant(1.0), Variant(String("two"))}));
  EXPECT_EQ(Xml(array),
            "<array><property id=\"0\"><number>1</number></property>"
            "<property id=\"1\"><string>two</string></property></array>");
}

TEST(ExternalInterface, CallsWriteArgumentsOnlyWhenThereAreAnyAndEscapeTheirNames) {
  // With no arguments the whole arguments element is left out, not written empty. Reading is
  // stricter: getArguments refuses exactly this text, as the next test shows.
  EXPECT_EQ(CallXml("f", Array()), "<invoke name=\"f\" returntype=\"xml\"></invoke>");
  EXPECT_EQ(CallXml("f", Of({Variant(1.0), Variant(2.5), Variant(true)})),
            "<invoke name=\"f\" returntype=\"xml\"><arguments><number>1</number><number>2.500000</number>"
            "<true/></arguments></invoke>");
  // A name may not break out of its attribute.
  EXPECT_EQ(CallXml("a\"><x", Array()), "<invoke name=\"a&quot;>&lt;x\" returntype=\"xml\"></invoke>");
  // The creating reference is released as soon as the Variant holds the object, so the Variant
  // alone keeps it alive while it is written. The property name k"& has to come out as
  // k&quot;&amp; since it stands inside an attribute.
  auto* object = new NbCore::LiveObject(String(), true);
  object->createProperty(String("k\"&"), Variant(1.0));
  Variant value;
  value.setLiveObject(object);
  object->release();
  EXPECT_EQ(Xml(value), "<object><property id=\"k&quot;&amp;\"><number>1</number></property></object>");
}

TEST(ExternalInterface, ACallReadsOnlyWithItsArgumentsElement) {
  EXPECT_EQ(ReadFailure("<invoke name=\"f\" returntype=\"xml\"></invoke>", true).first, 25);
  EXPECT_NE(ReadFailure("<invoke name=\"f\" returntype=\"xml\"></invoke>", true).second.find("arguments"),
            std::string::npos);
  ExternalInterfaceMessage* m =
      ExternalInterfaceMessage::fromXml(String("<invoke name=\"f\"><arguments></arguments></invoke>"), true);
  // An arguments element that is present but empty is a valid call with zero arguments; a missing
  // one is error 25.
  EXPECT_EQ(m->getArguments().length(), 0u);
  EXPECT_EQ(m->getFunctionName().encode(), "f");
  m->destroy();
  m = ExternalInterfaceMessage::fromXml(
      String("<invoke name=\"go\"><arguments><string>a&lt;b</string><null/><number>12</number></arguments></invoke>"),
      true);
  const Array arguments = m->getArguments();
  // A fatal check, because the lines below index entries 0 to 2.
  ASSERT_EQ(arguments.length(), 3u);
  EXPECT_EQ(arguments[0].getString().encode(), "a<b");
  EXPECT_TRUE(arguments[1].isNull());
  EXPECT_EQ(arguments[2].doGetDouble(), 12);
  m->destroy();
}

TEST(ExternalInterface, ValuesReadBackByTheirElements) {
  // The id places an entry, not its position in the text: id 2 comes first here and still lands
  // last. The length becomes the highest id plus one, 3, and the unnamed index 1 reads as
  // undefined.
  Variant sparse = Read(
      "<array><property id=\"2\"><string>c</string></property><property id=\"0\"><true/></property></array>");
  Array entries;
  ASSERT_TRUE(sparse.getArray(entries));
  ASSERT_EQ(entries.length(), 3u);
  EXPECT_TRUE(entries[0].getBool());
  EXPECT_TRUE(entries[1].isUndefined());
  EXPECT_EQ(entries[2].getString().encode(), "c");

  EXPECT_EQ(Read("<string></string>").getString().encode(), "");
  // White space inside a string element is content and must survive the parser.
  EXPECT_EQ(Read("<string>  </string>").getString().encode(), "  ");
  EXPECT_EQ(Read("<number>-7.5</number>").doGetDouble(), -7.5);

  Variant object = Read("<object><property id=\"a\"><number>1</number></property>"
                        "<property id=\"a\"><number>2</number></property></object>");
  Variant a;
  ASSERT_EQ(Wendlin::getMemberByName(object.getLiveObject(), String("a"), a), 0);
  EXPECT_EQ(a.doGetDouble(), 2) << "the later property wins";

  // Empty text is no error: the value is undefined, it writes back as empty text, and isCall() is
  // false although the message was read with asCall true.
  ExternalInterfaceMessage* empty = ExternalInterfaceMessage::fromXml(String(), true);
  EXPECT_TRUE(empty->getValue().isUndefined());
  EXPECT_EQ(empty->toXml().encode(), "");
  EXPECT_FALSE(empty->isCall());
  empty->destroy();
}

TEST(ExternalInterface, WhatIsNoMessageIsRefusedWithWhatWasExpected) {
  // Each row gives the text, how it is read, the error code, and a word that must occur in the
  // message or its argument. Array ids have to be usable indexes, so -1 and 4000000000 are refused
  // like a missing id.
  struct Case {
    const char* text;
    bool asCall;
    int32_t code;
    const char* item;
  } cases[] = {
      {"<call name=\"f\"><arguments/></call>", true, 25, "invoke"},
      {"<invoke><arguments/></invoke>", true, 25, "function name"},
      {"<invoke name=\"\"><arguments/></invoke>", true, 25, "function name"},
      {"<widget/>", false, 25, "data type"},
      {"<date/>", false, -36, ""},
      {"<class/>", false, -36, ""},
      {"<array><item id=\"0\"><true/></item></array>", false, 25, "property node"},
      {"<array><property><true/></property></array>", false, 25, "property node"},
      {"<array><property id=\"0\"></property></array>", false, 25, "property node"},
      {"<array><property id=\"-1\"><true/></property></array>", false, 25, "property node"},
      {"<array><property id=\"4000000000\"><true/></property></array>", false, 25, "property node"},
      {"<string>open", false, 1, "XML error"},
      {"<!DOCTYPE x [<!ENTITY e \"boom\">]><string>&e;</string>", false, 1, "document type"},
  };
  for (const Case& c : cases) {
    const auto [code, text] = ReadFailure(c.text, c.asCall);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_NE(text.find(c.item), std::string::npos) << c.text << ": " << text;
  }
  // A failed read stays pending and fails the same way again.
  ExternalInterfaceMessage* m = ExternalInterfaceMessage::fromXml(String("<widget/>"), false);
  // The first throw must not use the message up: isPending() stays true and a second getValue()
  // throws again instead of returning a half-read value.
  EXPECT_THROW(m->getValue(), Wendlin::RuntimeError);
  EXPECT_TRUE(m->isPending());
  EXPECT_THROW(m->getValue(), Wendlin::RuntimeError);
  m->destroy();
}

TEST(ExternalInterface, NestingBeyondTheLimitIsAnErrorNotADeepDescent) {
  // The elements are never closed, so a reader that went through all 100000 levels would also end
  // in an XML error with code 1. Looking for "nesting" in the text is what shows that the depth
  // limit stopped it.
  std::string deep;
  for (int i = 0; i < 100000; ++i) {
    deep += "<array><property id=\"0\">";
  }
  const auto [code, text] = ReadFailure(deep.c_str(), false);
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("nesting"), std::string::npos) << text;

  // Writing stops as deep, so a value that holds itself is refused.
  auto* object = new NbCore::LiveObject(String(), true);
  // The object becomes a property of itself, a reference cycle that releasing alone would not
  // free. That is why its properties are deleted before the final release.
  Variant self;
  self.setLiveObject(object);
  object->createProperty(String("me"), self);
  try {
    ExternalInterfaceMessage::valueToXml(self);
    ADD_FAILURE() << "a value that holds itself was written";
  } catch (const Wendlin::RuntimeError& e) {
    // Too deep a value has its own code when written, 19, while too deep a text fails with 1 when
    // read.
    EXPECT_EQ(e.getCode(), 19);
  }
  object->deleteDynamicProperties(); // break the cycle
  object->release();
}
