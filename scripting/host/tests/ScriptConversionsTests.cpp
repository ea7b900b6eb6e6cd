// Values between the program and scripts, and the report of a failed script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <boost/make_shared.hpp>

#include "application/shell/tests/AppFixture.h"
#include "core/metadata/Metadata.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/KelvraLog.h"
#include "scripting/host/Color.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// Checks how values pass between scripts and the program, and what a failed script shows and logs.
// The plain conversions run over tables of inputs without an engine; dates and metadata need one
// installed with SetScriptEngine, since their results are script objects or arrays made for it.
// The Report tests start an application with a recording presenter and a manual clock, make a
// script fail, and hand the engine with its pending error to ReportScriptError. That call clears
// the error, so each further report needs a new failure.
Variant Text(const char* s) {
  Variant v;
  v.setString(String(s));
  return v;
}

Variant Numbers(std::initializer_list<double> values) {
  Array items;
  for (double d : values) {
    // Writing at index length() appends: the array grows by one with each number.
    items[items.length()].setDouble(d);
  }
  Variant v;
  v.setArray(items);
  return v;
}

} // namespace

TEST(ScriptConversions, ColoursFromEveryKindOfValue) {
  auto* red = new Color(0x80FF0000u);
  Variant color;
  SetNewObject(color, red);
  // Results read as alpha, red, green, blue. Six digits after "#" leave alpha at 00, eight supply
  // it, and names match in any case. Three numbers are opaque; with four the first is alpha, so
  // 128, 10, 20, 30 gives 0x800A141E. Numbers are clamped: 300 becomes FF and -5 becomes 00. Text
  // without "#" that is no colour name, arrays of two, booleans and undefined all fall back to
  // opaque black, but "#" alone gives 0.
  const struct {
    Variant value;
    uint32_t expected;
  } cases[] = {
      {Text("#ff0000"), 0x00FF0000u},
      {Text("#ffff0000"), 0xFFFF0000u},
      {Text("RED"), 0xFFFF0000u},
      {Text("ff0000"), 0xFF000000u},
      {Text("0xff0000"), 0xFF000000u},
      {Text("no such colour"), 0xFF000000u},
      {Text("#"), 0u},
      {Text("Fuchsia"), 0xFFFF00FFu},
      {Variant(16711680.0), 0x00FF0000u},
      {Numbers({10, 20, 30}), 0xFF0A141Eu},
      {Numbers({128, 10, 20, 30}), 0x800A141Eu},
      {Numbers({300, -5, 20}), 0xFFFF0014u},
      {Numbers({10, 20}), 0xFF000000u},
      {color, 0x80FF0000u},
      {Variant(true), 0xFF000000u},
      {Variant(), 0xFF000000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VariantToColor(c.value), c.expected) << c.value.toString().encode();
  }
}

TEST(ScriptConversions, TextCrossesThroughUtf8Unchanged) {
  const std::string name = "Photo \xF0\x9F\x8C\x84 \xC3\xA9t\xC3\xA9.jpg"; // beyond U+FFFF and accents
  const CString framework = CString::FromUTF8(name);
  const String library = ToNbString(framework);
  // 6 units for "Photo ", 2 for the picture, 1 space, 3 for the accented word and 4 for ".jpg"
  // make 16.
  EXPECT_EQ(library.length(), 16u); // the sunrise is two units
  EXPECT_EQ(ToCString(library).UTF8String(), name);
  EXPECT_EQ(ToStdString(library), name);
  EXPECT_EQ(ToVariant(framework).getString(), library);
  // A zero byte ends the text on the way into a library string, while a CString keeps all five
  // bytes.
  EXPECT_EQ(ToNbString(std::string("ab\0cd", 5)).encode(), "ab");
  EXPECT_EQ(ToCString(std::string("ab\0cd", 5)).Bytes(), 5u);
}

TEST(ScriptConversions, TextOfValues) {
  Variant noString;
  // An object, unlike the other cases: its text comes from the Color itself.
  SetNewObject(noString, new Color(0xFF102030u));
  // Arrays and undefined give empty text here, although toString on an array variant joins its
  // items with commas.
  const struct {
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(3.5), "3.5"},   {Variant(true), "true"}, {Text("x"), "x"},
      {Numbers({1, 2}), ""},   {Variant(), ""},         {noString, "#FF102030"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VariantToCString(c.value).UTF8String(), c.text);
  }
  // A default Variant is undefined; null is a separate type and has to be set.
  Variant null;
  null.setNull();
  EXPECT_EQ(VariantToCString(null).UTF8String(), "");
}

TEST(ScriptConversions, NamesDropsAndNodeTexts) {
  // A handler name may not start with a capital; a member name may start with an underscore but
  // not with a digit.
  EXPECT_TRUE(IsValidHandlerName(String("myHandler")));
  EXPECT_FALSE(IsValidHandlerName(String("MyHandler")));
  EXPECT_TRUE(IsValidMemberName(String("_x1")));
  EXPECT_FALSE(IsValidMemberName(String("1x")));
  EXPECT_FALSE(IsValidInfosetName(String("")));
  EXPECT_FALSE(IsSymbolName(String("a-b")));

  Tarvo::CDrop drop;
  const char* words[] = {"none", "move", "copy", "link", "unknown"};
  for (long action = 0; action <= 4; ++action) {
    // The last round sets 9 instead of 4, a value outside 0 to 3, which has to read as "unknown".
    drop.SetDropAction(action == 4 ? 9 : action);
    EXPECT_EQ(DropActionToVariant(drop).getString().encode(), words[action]);
  }

  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  // The home folder replaces "~" and "x/.." cancels out, leaving "y" directly under it. The
  // special address on the next line has to pass through unchanged.
  EXPECT_EQ(NodeLookupText(CString("~/x/../y")).UTF8String(), home + "/y");
  EXPECT_EQ(NodeLookupText(CString("kelvra:special:desktop")).UTF8String(), "kelvra:special:desktop");
  // A value that names no node gives an empty pointer, not an exception.
  EXPECT_FALSE(VariantToNode(Variant(1.0)));
}

TEST(ScriptConversions, ArraysOfStrings) {
  const Variant strings = StringVectorToArray({CString("a"), CString::FromUTF8("\xC3\xA9")});
  Array items;
  ASSERT_TRUE(strings.getArray(items));
  // Appends a number to the two strings, to show that items of other types are turned into text
  // and not dropped.
  items[items.length()].setDouble(2);
  const std::vector<CString> back = ArrayToStringVector(items);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].UTF8String(), "\xC3\xA9");
  EXPECT_EQ(back[2].UTF8String(), "2");
  EXPECT_EQ(ArrayToStringList(items).size(), 3u);
}

class ScriptEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ScriptClass::Register<Color>();
    fEngine = RiReravi::Engine::createEngine(0x10000);
    // DateTimeToVariant and the metadata lookup take no engine argument, so it has to be installed
    // for them.
    SetScriptEngine(fEngine);
  }
  void TearDown() override {
    SetScriptEngine(nullptr);
    fEngine->release();
    ScriptClass::UnregisterAll();
  }
  RiReravi::Engine* fEngine = nullptr;
};

TEST_F(ScriptEngineTest, DatesAreMadeFromTheWallClockFields) {
  XMP_DateTime date;
  date.year = 2007;
  date.month = 3;
  date.day = 5;
  date.hour = 14;
  date.minute = 7;
  date.second = 9;
  date.nanoSecond = 500000000;
  date.hasTimeZone = true;
  date.tzSign = -1;
  date.tzHour = 8;
  // Script months count from 0, so March is 2, and 500000000 nanoseconds become 500 milliseconds.
  // The zone of minus 8 hours is ignored: the hour stays 14.
  EXPECT_EQ(DateTimeSource(date), "new Date(2007,2,5,14,7,9,500);");
  const Variant value = DateTimeToVariant(date);
  ASSERT_EQ(value.getType(), Variant::kScriptObject);
  Variant parts;
  Variant fn;
  // The source builds the date from local fields and this function reads it with the local
  // getters, so the expected text doesn't depend on the machine's time zone.
  ASSERT_TRUE(fEngine->evaluate(String("(function (d) { return [d.getFullYear(), d.getMonth(), d.getDate(), "
                                       "d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()].join(); })"),
                                &fn, 0, 0, 0, nullptr, 0));
  Array args;
  args[0] = value;
  ASSERT_TRUE(fEngine->callFunction(fn, args, &parts, nullptr, 0));
  EXPECT_EQ(parts.toString().encode(), "2007,2,5,14,7,9,500");
}

TEST_F(ScriptEngineTest, MetadataValuesByKind) {
  const char packet[] =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
      " xmlns:dc='http://purl.org/dc/elements/1.1/'"
      " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'>"
      "<xmp:CreateDate>2007-03-05T14:07:09</xmp:CreateDate>"
      "<xmp:Label>plain</xmp:Label>"
      "<dc:subject><rdf:Bag><rdf:li>one</rdf:li><rdf:li>two</rdf:li></rdf:Bag></dc:subject>"
      "<Iptc4xmpCore:CreatorContactInfo rdf:parseType='Resource'>"
      "<Iptc4xmpCore:CiAdrCity>Oslo</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  // The length leaves out the zero byte that ends the literal.
  auto metadata = boost::make_shared<KelvraCore::Metadata>(packet, sizeof packet - 1);
  // With no node given, the values can come only from the metadata.
  const boost::shared_ptr<KelvraCore::KelvraNode> none;

  Variant date;
  // The key is the namespace address, then "#", then the prefixed property name.
  ASSERT_NO_THROW(date = GetMetadataValue(none, metadata, CString("http://ns.adobe.com/xap/1.0/#xmp:CreateDate")));
  // rfind with position 0 tests for a prefix, so text after the seconds is allowed.
  EXPECT_EQ(date.toString().encode().rfind("2007-03-05T14:07:09", 0), 0u) << date.toString().encode();

  Variant subjects;
  ASSERT_NO_THROW(subjects = GetMetadataValue(none, metadata, CString("http://purl.org/dc/elements/1.1/#dc:subject")));
  // An unordered bag becomes a script array, with its items in packet order.
  EXPECT_EQ(subjects.getType(), Variant::kArray);
  EXPECT_EQ(subjects.toString().encode(), "one,two");

  Variant contact;
  ASSERT_NO_THROW(contact = GetMetadataValue(
      none, metadata, CString("http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/#Iptc4xmpCore:CreatorContactInfo")));
  ASSERT_EQ(contact.getType(), Variant::kScriptObject);
  Variant city;
  // A field of a structure is stored under its whole path, structure name included, not under the
  // field name alone.
  EXPECT_TRUE(fEngine->getProperty(
      contact, Variant(String("Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity")), city, 0));
  EXPECT_EQ(city.toString().encode(), "Oslo");

  // A simple value that is no date, and a key without "#", fall back to the key's display text.
  for (const char* key : {"http://ns.adobe.com/xap/1.0/#xmp:Label", "nohash"}) {
    Variant v;
    EXPECT_NO_THROW(v = GetMetadataValue(none, metadata, CString(key))) << key;
    EXPECT_EQ(v.getType(), Variant::kString) << key;
  }
}

class Report : public KelvraUI::testing::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    fApp = std::make_unique<KelvraUI::PApplication>(KelvraUI::testing::kAppDomain, KelvraUI::DocumentHost(), Faked());
    fApp->Initialize();
    // Taken after Initialize, so that entries recorded during start-up don't count as alerts of
    // the test.
    fBase = fRecorder.Entries().size();
    // The moment of the last report outlives a test; forgetting it makes the first failure count
    // as the first since start-up.
    ForgetLastScriptErrorReport();
    // Not installed with SetScriptEngine: ReportScriptError gets the engine as an argument.
    fEngine = RiReravi::Engine::createEngine(0x10000);
  }
  void TearDown() override {
    fEngine->release();
    // The last report's moment is of the manual clock, which goes with the
    // test: the real clock's start-up seconds may lie before it.
    ForgetLastScriptErrorReport();
    fApp.reset();
    AppTest::TearDown();
  }
  /// Runs a failing script from a file name.
  void Fail(const char* file, const char* text) {
    const String name(file);
    // A script that succeeds by mistake fails the test here, but ASSERT leaves only this helper
    // and the test body goes on.
    ASSERT_FALSE(fEngine->evaluate(String(text), nullptr, 0, 0x51, 0, &name, 0));
  }
  /// The alerts shown since SetUp (the beeps that come with them aside).
  std::vector<Tarvo::CRecordingPresenter::Entry> Shown() const {
    std::vector<Tarvo::CRecordingPresenter::Entry> out;
    for (std::size_t i = fBase; i < fRecorder.Entries().size(); ++i) {
      if (!fRecorder.Entries()[i].beep) {
        out.push_back(fRecorder.Entries()[i]);
      }
    }
    return out;
  }
  std::size_t Alerts() const { return Shown().size(); }
  // at() throws when there are fewer alerts than expected, so a missing one fails the test instead
  // of being read past the end.
  Tarvo::CRecordingPresenter::Entry Alert(std::size_t i) const { return Shown().at(i); }
  std::size_t fBase = 0;

  std::unique_ptr<KelvraUI::PApplication> fApp;
  RiReravi::Engine* fEngine = nullptr;
  // As a member it exists before SetUp and until after TearDown, so the application runs wholly
  // within its life.
  Tarvo::CManualClock fClock;
};

TEST_F(Report, HandlerErrorsAlertOnceInTheIntervalAndAreAllLogged) {
  // The call to an undefined function is on the second line, which the alert has to show as ":2".
  Fail("/scripts/handlers.jsx", "var a = 1;\nnosuch();\n");
  CString name("EventHandler");
  // The name goes in and out: the general "EventHandler" is replaced by the failing script's file.
  // False means that there was an error.
  EXPECT_FALSE(ReportScriptError(fEngine, name, false));
  EXPECT_EQ(name.UTF8String(), "/scripts/handlers.jsx");
  ASSERT_EQ(Alerts(), 1u); // the first report since start-up alerts
  EXPECT_EQ(Alert(0).message.UTF8String(), "An error occurred in a Kelvra extension.");
  EXPECT_EQ(Alert(0).explanation.UTF8String().rfind("JavaScript error (/scripts/handlers.jsx:2): ", 0),
            0u)
      << Alert(0).explanation.UTF8String();
  // The report has taken the error from the engine; otherwise the last check of the next test's
  // kind would find it still pending.
  EXPECT_EQ(fEngine->getError().getCode(), 0);

  fClock.Advance(Tarvo::CSystemTime(10));
  Fail("/scripts/other.jsx", "throw new Error('second');");
  CString other("EventHandler");
  ReportScriptError(fEngine, other, false);
  // Still one alert: this failure came too soon after the first and is only logged.
  EXPECT_EQ(Alerts(), 1u);

  // The clock is now 311 past the first alert and 301 past the silent report, so an alert is due
  // from whichever of them the interval is counted.
  fClock.Advance(Tarvo::CSystemTime(301));
  Fail("/scripts/other.jsx", "throw new Error('third');");
  CString third("Navbar");
  ReportScriptError(fEngine, third, false);
  EXPECT_EQ(Alerts(), 2u);
  // "Navbar" is kept as the script's name, unlike "EventHandler", although the failing file is
  // known.
  EXPECT_EQ(Alert(1).explanation.UTF8String().rfind("JavaScript error (Navbar:1): ", 0), 0u);

  const std::vector<std::string> lines = LogLines();
  // All three errors are in the log, including the second, which raised no alert.
  EXPECT_TRUE(InOrder(lines, {"JavaScript error (/scripts/handlers.jsx:2):", "JavaScript error (/scripts/other.jsx:1):",
                              "Error 1: second", "JavaScript error (Navbar:1):", "Error 1: third"}))
      << ::testing::PrintToString(lines);
}

TEST_F(Report, ScriptFileErrorsAlwaysAlertAndTheModesComeBack) {
  fApp->SetDisplayDialogs(2); // a script had asked for "none"
  SetSynchronousMode(true);
  // The clock doesn't move between the two rounds, so the second alert shows that the interval
  // doesn't apply when the last argument is true.
  for (int i = 0; i < 2; ++i) {
    Fail("/scripts/startup.jsx", "\n\n(void 0)();");
    CString file("/scripts/startup.jsx");
    EXPECT_FALSE(ReportScriptError(fEngine, file, true));
    EXPECT_EQ(fApp->GetDisplayDialogs(), 2);
    EXPECT_TRUE(GetSynchronousMode());
  }
  ASSERT_EQ(Alerts(), 2u);
  EXPECT_EQ(Alert(1).message.UTF8String(), "An error occurred while running this script.");
  EXPECT_EQ(Alert(1).explanation.UTF8String().rfind("JavaScript error (/scripts/startup.jsx:3): ", 0),
            0u);

  CString nothing("x");
  // The loop's last report cleared the error, so there is nothing to report: the answer is true,
  // no alert is added and both modes stay as they were.
  EXPECT_TRUE(ReportScriptError(fEngine, nothing, true));
  EXPECT_EQ(Alerts(), 2u);
  EXPECT_EQ(fApp->GetDisplayDialogs(), 2);
  EXPECT_TRUE(GetSynchronousMode());
  // Set back by hand, because TearDown doesn't do it and the mode would carry over into later
  // tests.
  SetSynchronousMode(false);
}

} // namespace KelvraScripting
