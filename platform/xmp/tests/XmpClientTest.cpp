//===- platform/xmp/tests/XmpClientTest.cpp -------------------------------===//
//
// The client templates: handles, reference counts, null outputs and how library
// failures surface.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpMeta.h"

namespace {

// The exact counts expected by the tests below show that GetInternalRef() itself leaves no extra
// reference behind, so this reads the number of SXMPMeta handles on the object.
std::int32_t RefCount(const SXMPMeta& meta) { return meta.GetInternalRef()->refCount.load(); }

TEST(XmpClient, CopiesShareOneObjectAndCloneIsDeep) {
  SXMPMeta a;
  a.SetProperty(kXMP_NS_XMP, "Label", "Red");
  EXPECT_EQ(RefCount(a), 1);
  {
    SXMPMeta b(a);
    EXPECT_EQ(b.GetInternalRef(), a.GetInternalRef());
    EXPECT_EQ(RefCount(a), 2);
    // The write goes through b and the read through a, which proves one shared object behind both
    // handles. When the block ends, b's destructor gives its reference back and the count drops
    // from 2 to 1.
    b.SetProperty(kXMP_NS_XMP, "Label", "Blue");
    std::string v;
    ASSERT_TRUE(a.GetProperty(kXMP_NS_XMP, "Label", &v));
    EXPECT_EQ(v, "Blue");
  }
  EXPECT_EQ(RefCount(a), 1);

  // Clone() must give an object of its own with a count of 1, so "Green" written to c leaves a at
  // "Blue".
  SXMPMeta c = a.Clone();
  EXPECT_NE(c.GetInternalRef(), a.GetInternalRef());
  EXPECT_EQ(RefCount(c), 1);
  c.SetProperty(kXMP_NS_XMP, "Label", "Green");
  std::string v;
  a.GetProperty(kXMP_NS_XMP, "Label", &v);
  EXPECT_EQ(v, "Blue");
}

TEST(XmpClient, SelfAssignmentKeepsObjectAndCount) {
  SXMPMeta a;
  a.SetProperty(kXMP_NS_XMP, "Rating", "3");
  XMPMetaRef before = a.GetInternalRef();
  SXMPMeta& same = a;
  // Both sides name the same handle. An assignment that released the old reference before taking
  // the new one would bring the count from 1 to 0 and destroy the object it is about to keep.
  a = same;
  EXPECT_EQ(a.GetInternalRef(), before);
  EXPECT_EQ(RefCount(a), 1);
  EXPECT_TRUE(a.DoesPropertyExist(kXMP_NS_XMP, "Rating"));

  SXMPMeta b;
  b = a;
  EXPECT_EQ(RefCount(a), 2);
}

TEST(XmpClient, NullOutputsAreRefusedWithIdFourBeforeTheLibrary) {
  SXMPMeta source;
  source.SetProperty(kXMP_NS_XMP, "Label", "Red");
  // Each entry passes null where the utility would write its result. The source handle is valid,
  // so the null output is what has to cause the error.
  const std::function<void()> calls[] = {
      [] {
        SXMPUtils::SeparateArrayItems(nullptr, kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "a;b");
      },
      [] { SXMPUtils::RemoveProperties(nullptr, kXMP_NS_DC, nullptr, 0); },
      [&] { SXMPUtils::AppendProperties(source, nullptr, 0); },
      [&] {
        SXMPUtils::DuplicateSubtree(source, nullptr, kXMP_NS_XMP, "Label", nullptr, nullptr, 0);
      },
      [&] { SXMPUtils::CollectMultiFileXMP(source, nullptr, 0); },
      [&] { SXMPUtils::DistributeMultiFileXMP(source, nullptr, 0); },
  };
  for (const auto& call : calls) {
    try {
      call();
      // ADD_FAILURE records the miss and lets the loop go on to the remaining calls, where FAIL
      // would leave the test at the first one.
      ADD_FAILURE() << "no exception";
    } catch (const XMP_Error& e) {
      EXPECT_EQ(e.GetID(), 4);
      EXPECT_STREQ(e.GetErrMsg(), "Null output SXMPMeta pointer");
    }
  }
}

TEST(XmpClient, NullOutArgumentsStillAnswerExistence) {
  SXMPMeta meta;
  meta.SetProperty(kXMP_NS_DC, "format", "image/jpeg");
  EXPECT_TRUE(meta.GetProperty(kXMP_NS_DC, "format", nullptr, nullptr));
  EXPECT_FALSE(meta.GetProperty(kXMP_NS_DC, "source", nullptr, nullptr));
  unsigned options = 99;
  std::string value = "untouched";
  // A property that is not found must return false and leave the caller's string as it was, so a
  // default set beforehand survives.
  EXPECT_FALSE(meta.GetProperty(kXMP_NS_DC, "source", &value, &options));
  EXPECT_EQ(value, "untouched");
}

TEST(XmpClient, FailuresThrowTheLibraryIdAndText) {
  SXMPMeta meta;
  try {
    meta.SetProperty("", "Label", "x");
    FAIL();
  } catch (const XMP_Error& e) {
    EXPECT_EQ(e.GetID(), kXMPErr_BadSchema);
    EXPECT_STRNE(e.GetErrMsg(), "");
  }
  // Three kinds of bad input: a path with an unclosed bracket, a struct option together with a
  // text value, and bytes that cannot occur in UTF-8. The space after \xFE ends the escape;
  // without it the letters of "bad" would be read as more hex digits.
  EXPECT_THROW(meta.GetProperty(kXMP_NS_XMP, "Bad[", nullptr), XMP_Error);
  EXPECT_THROW(meta.SetProperty(kXMP_NS_XMP, "Thing", "x", kXMP_PropValueIsStruct), XMP_Error);
  EXPECT_THROW(meta.SetProperty(kXMP_NS_XMP, "Label", "\xFF\xFE bad"), XMP_Error);
}

TEST(XmpClient, ParseConstructorThrowsAndLeavesNothing) {
  const char bad[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><unclosed>";
  try {
    // The length leaves out the literal's terminating zero. When the constructor throws, no handle
    // exists and no destructor runs for it.
    SXMPMeta meta(bad, sizeof bad - 1);
    FAIL();
  } catch (const XMP_Error& e) {
    EXPECT_EQ(e.GetID(), kXMPErr_BadXML);
  }
  // A bare rdf:RDF without the x:xmpmeta wrapper is accepted too, with Rating given as an
  // attribute rather than an element.
  const char good[] =
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='5'/></rdf:RDF>";
  SXMPMeta meta(good, sizeof good - 1);
  int rating = 0;
  EXPECT_TRUE(meta.GetProperty_Int(kXMP_NS_XMP, "Rating", &rating));
  EXPECT_EQ(rating, 5);
}

TEST(XmpClient, TypedReadsAndWrites) {
  SXMPMeta meta;
  meta.SetProperty_Bool(kXMP_NS_XMP_Rights, "Marked", true);
  std::string text;
  meta.GetProperty(kXMP_NS_XMP_Rights, "Marked", &text);
  EXPECT_EQ(text, "True");
  bool b = false;
  EXPECT_TRUE(meta.GetProperty_Bool(kXMP_NS_XMP_Rights, "Marked", &b));
  EXPECT_TRUE(b);
  b = true;
  EXPECT_FALSE(meta.GetProperty_Bool(kXMP_NS_XMP_Rights, "Nothing", &b));
  EXPECT_TRUE(b) << "untouched when not found";

  meta.SetProperty(kXMP_NS_XMP, "Rating", "x4");
  int i = 0;
  // A property that exists but does not convert throws; false is kept for a property that is
  // absent, as with "Nothing" above.
  EXPECT_THROW(meta.GetProperty_Int(kXMP_NS_XMP, "Rating", &i), XMP_Error);

  XMP_DateTime d;
  d.year = 2024;
  d.month = 2;
  d.day = 29;
  d.hour = 13;
  d.minute = 5;
  d.second = 7;
  d.hasDate = d.hasTime = d.hasTimeZone = true;
  // The zone's sign is held apart from its hours and minutes, which stay positive: -1, 3 and 30
  // give "-03:30". February 29 is valid here because 2024 is a leap year.
  d.tzSign = -1;
  d.tzHour = 3;
  d.tzMinute = 30;
  meta.SetProperty_Date(kXMP_NS_XMP, "ModifyDate", d);
  meta.GetProperty(kXMP_NS_XMP, "ModifyDate", &text);
  EXPECT_EQ(text, "2024-02-29T13:05:07-03:30");
  XMP_DateTime back;
  ASSERT_TRUE(meta.GetProperty_Date(kXMP_NS_XMP, "ModifyDate", &back));
  EXPECT_EQ(back.day, 29);
  EXPECT_EQ(back.tzSign, -1);
  EXPECT_EQ(back.tzMinute, 30);
}

TEST(XmpClient, RegisterNamespaceIsProcessWideAndRepeatable) {
  std::string prefix;
  EXPECT_TRUE(SXMPMeta::RegisterNamespace("http://example.org/kv/1.0/", "kvTest", &prefix));
  EXPECT_EQ(prefix, "kvTest:");
  // Registering the same pair again succeeds and returns the same prefix. The returned text
  // includes the colon, although the prefix is passed in without it.
  EXPECT_TRUE(SXMPMeta::RegisterNamespace("http://example.org/kv/1.0/", "kvTest", &prefix));
  // A taken prefix gives a derived one.
  EXPECT_FALSE(SXMPMeta::RegisterNamespace("http://example.org/other/", "kvTest", &prefix));
  EXPECT_NE(prefix, "kvTest:");
  SXMPMeta meta;
  meta.SetProperty("http://example.org/kv/1.0/", "Thing", "1");
  // The name was written without a prefix and is found with the registered one, so both spellings
  // reach the same property. An XML name cannot start with a digit, which is why "1bad" below
  // throws.
  EXPECT_TRUE(meta.DoesPropertyExist("http://example.org/kv/1.0/", "kvTest:Thing"));
  EXPECT_THROW(SXMPMeta::RegisterNamespace("http://example.org/bad/", "1bad", nullptr), XMP_Error);
}

TEST(XmpClient, StartAndEndOfTheLibrary) {
  EXPECT_TRUE(SXMPMeta::Initialize(nullptr, nullptr));
  SXMPMeta::RegisterAssertNotify([](void*, const char*) {}, nullptr);
  SXMPMeta::Terminate();
}

} // namespace
