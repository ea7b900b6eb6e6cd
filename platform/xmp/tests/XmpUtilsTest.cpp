//===- platform/xmp/tests/XmpUtilsTest.cpp --------------------------------===//
//
// Conversions, dates, base64, array text, packet-wide operations and document
// operations.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/xmp/XMPClient.h"

namespace {

// The marker keeps a missing property apart from one whose value is empty, and shows up readably
// when a comparison fails.
std::string XmpUtilsGet(const SXMPMeta& meta, const char* ns, const char* path) {
  std::string v;
  return meta.GetProperty(ns, path, &v) ? v : "<absent>";
}

TEST(XmpUtils, DatesConvertBothWays) {
  // A date keeps the precision it was given: "2024" must not come back as the first of January.
  // Only the spelling is normalised: the fraction .120 loses its trailing zero, seconds of 00 are
  // dropped, and +00:00 becomes Z.
  const struct {
    const char* text;
    const char* back; // null: the same text
  } good[] = {
      {"2024", nullptr},
      {"2024-05", nullptr},
      {"2024-05-06", nullptr},
      {"2024-05-06T07:08", nullptr},
      {"2024-05-06T07:08Z", nullptr},
      {"2024-05-06T07:08:09+02:00", nullptr},
      {"2024-05-06T07:08:09.120-05:30", "2024-05-06T07:08:09.12-05:30"},
      {"2024-05-06T07:08:09.123456789Z", nullptr},
      {"2024-05-06T07:08:00+00:00", "2024-05-06T07:08Z"},
      {"T10:11:12", nullptr},
      {"-0044-03-15", nullptr},
  };
  for (const auto& c : good) {
    XMP_DateTime d;
    SXMPUtils::ConvertToDate(c.text, &d);
    std::string text;
    SXMPUtils::ConvertFromDate(d, &text);
    EXPECT_EQ(text, c.back ? c.back : c.text) << c.text;
  }
  // Besides values out of range, these are texts that stop halfway or mix forms: an hour without
  // minutes, a zone of one digit, a point without a fraction, a time after a date that has no day,
  // and the colon-separated date that Exif uses.
  const char* bad[] = {"",
                       "2024-13-01",
                       "2024-05-06T25:00",
                       "2024:05:06 07:08:09",
                       "2024-05-06T07",
                       "2024-05-06T07:08:09+0",
                       "yesterday",
                       "2024-05-06T07:08:09.Z",
                       "2024-05T07:08"};
  for (const char* b : bad) {
    XMP_DateTime d;
    EXPECT_THROW(SXMPUtils::ConvertToDate(b, &d), XMP_Error) << b;
  }
}

TEST(XmpUtils, TimeZonesAndTheClock) {
  const char* oldTz = std::getenv("TZ");
  // Copied because setenv() may invalidate the pointer that getenv() returned. After that, oldTz
  // serves only to tell whether the variable was set.
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "America/Sao_Paulo", 1); // -03:00, no daylight saving since 2019
  // Makes the C library read the changed variable before any local time is worked out.
  tzset();

  XMP_DateTime d;
  SXMPUtils::ConvertToDate("2024-12-31T23:30:00+01:00", &d);
  // 23:30 at +01:00 is 22:30 UTC. The step to local time below takes off three more hours and
  // gives 19:30, still on the 31st.
  SXMPUtils::ConvertToUTCTime(&d);
  std::string text;
  SXMPUtils::ConvertFromDate(d, &text);
  EXPECT_EQ(text, "2024-12-31T22:30Z");
  SXMPUtils::ConvertToLocalTime(&d);
  SXMPUtils::ConvertFromDate(d, &text);
  EXPECT_EQ(text, "2024-12-31T19:30-03:00");

  SXMPUtils::ConvertToDate("2024-03-01T00:15:00-10:00", &d);
  // A zone behind UTC moves the clock forward: 00:15 plus ten hours is 10:15 on the same day.
  SXMPUtils::ConvertToUTCTime(&d);
  SXMPUtils::ConvertFromDate(d, &text);
  EXPECT_EQ(text, "2024-03-01T10:15Z");

  XMP_DateTime zoneless;
  SXMPUtils::ConvertToDate("2024-06-01T12:00:00", &zoneless);
  // Attaches the local offset without moving the clock, so 12:00 stays 12:00. ConvertToLocalTime()
  // shifts the time instead, and that difference is why a value that already has a zone is refused
  // here.
  SXMPUtils::SetTimeZone(&zoneless);
  SXMPUtils::ConvertFromDate(zoneless, &text);
  EXPECT_EQ(text, "2024-06-01T12:00-03:00");
  EXPECT_THROW(SXMPUtils::SetTimeZone(&zoneless), XMP_Error) << "already has a zone";

  XMP_DateTime now;
  SXMPUtils::CurrentDateTime(&now);
  EXPECT_TRUE(now.hasDate && now.hasTime && now.hasTimeZone);
  EXPECT_GE(now.year, 2024);
  // The conversion makes the zone predictable before it is checked. The offset is held as a sign
  // and a magnitude, so -03:00 is -1 and 3, not -3.
  SXMPUtils::ConvertToLocalTime(&now);
  EXPECT_EQ(now.tzSign, -1);
  EXPECT_EQ(now.tzHour, 3);

  // The environment belongs to the whole process, so later tests would otherwise run in this zone.
  // A variable that was unset is unset again, which differs from setting it to an empty string.
  // The checks above are EXPECTs, so a failed one still gets here.
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(XmpUtils, ScalarConversions) {
  EXPECT_TRUE(SXMPUtils::ConvertToBool("True"));
  EXPECT_TRUE(SXMPUtils::ConvertToBool(std::string("1")));
  EXPECT_FALSE(SXMPUtils::ConvertToBool("false"));
  EXPECT_THROW(SXMPUtils::ConvertToBool("maybe"), XMP_Error);
  EXPECT_EQ(SXMPUtils::ConvertToInt("-42"), -42);
  EXPECT_EQ(SXMPUtils::ConvertToInt(std::string("0x10")), 16);
  // The whole text has to be a number that fits: nothing at all, a trailing letter, a value beyond
  // 32 bits, a leading blank and a fraction are each refused rather than read in part.
  for (const char* bad : {"", "4x", "99999999999", " 1", "1.5"})
    EXPECT_THROW(SXMPUtils::ConvertToInt(bad), XMP_Error) << bad;
}

TEST(XmpUtils, Base64) {
  // The lengths 1, 2 and 3 give two, one and no padding characters. The last case has an explicit
  // length because its first byte is NUL; its bits 000000 001111 111100 010000 are the values 0,
  // 15, 60 and 16, hence "AP8Q".
  const struct {
    std::string raw, encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {std::string("\0\xFF\x10", 3), "AP8Q"}};
  for (const auto& c : cases) {
    std::string enc, dec;
    SXMPUtils::EncodeToBase64(c.raw.data(), static_cast<unsigned>(c.raw.size()), &enc);
    EXPECT_EQ(enc, c.encoded);
    SXMPUtils::DecodeFromBase64(c.encoded, &dec);
    EXPECT_EQ(dec, c.raw);
  }
  std::string dec;
  SXMPUtils::DecodeFromBase64(std::string("Zm9v\nYm Fy\r\n"), &dec);
  EXPECT_EQ(dec, "foobar") << "line breaks and blanks are skipped";
  // In turn: a group of three characters, padding inside a group, a character outside the
  // alphabet, and data after the padding.
  for (const char* bad : {"Zm9", "Zm=v", "Zm9v!", "Zg==Zg=="})
    EXPECT_THROW(SXMPUtils::DecodeFromBase64(std::string(bad), &dec), XMP_Error) << bad;
}

TEST(XmpUtils, CatenateAndSeparateArrayItems) {
  SXMPMeta meta;
  // Quotes protect the semicolon in "sun; set", a doubled quote inside quotes stands for one,
  // blanks around items are trimmed, and the empty item between two semicolons is dropped. With
  // the second "beach" gone as well, four items remain.
  SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_DC, "subject", kXMP_PropValueIsArray,
                                "beach; \"sun; set\" ;;  New York; beach; \"say \"\"hi\"\"\"");
  EXPECT_EQ(meta.CountArrayItems(kXMP_NS_DC, "subject"), 4) << "a bag drops the repeated item";
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_DC, "subject[2]"), "sun; set");
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_DC, "subject[3]"), "New York");
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_DC, "subject[4]"), "say \"hi\"");
  std::string text;
  // The null separator and quotes select the defaults, which the result shows as "; " and double
  // quotes. Only items that need quotes get them, so "New York" stays bare.
  SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "subject", nullptr, nullptr, 0, &text);
  EXPECT_EQ(text, "beach; \"sun; set\"; New York; \"say \"\"hi\"\"\"");

  SXMPMeta again;
  SXMPUtils::SeparateArrayItems(&again, kXMP_NS_DC, "subject", kXMP_PropValueIsArray, text.c_str());
  std::string text2;
  SXMPUtils::CatenateArrayItems(again, kXMP_NS_DC, "subject", nullptr, nullptr, 0, &text2);
  EXPECT_EQ(text2, text) << "catenate and separate are inverses";

  // Commas separate only when allowed; an existing ordered array keeps its form.
  SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_EXIF, "ISOSpeedRatings", 1024, "100, 200");
  EXPECT_EQ(meta.CountArrayItems(kXMP_NS_EXIF, "ISOSpeedRatings"), 1);
  // This call asks for an unordered array, but the one already there stays ordered, so the second
  // "100" is not dropped. The new items replace the single "100, 200" from the call before.
  SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_EXIF, "ISOSpeedRatings",
                                kXMP_PropValueIsArray | kXMPUtil_AllowCommas, "100, 200, 100");
  EXPECT_EQ(meta.CountArrayItems(kXMP_NS_EXIF, "ISOSpeedRatings"), 3) << "ordered keeps repeats";
  SXMPUtils::CatenateArrayItems(meta, kXMP_NS_EXIF, "ISOSpeedRatings", ", ", nullptr, 0, &text);
  EXPECT_EQ(text, "100, 200, 100");

  // Items keep their qualifiers when their text survives.
  meta.SetProperty(kXMP_NS_DC, "subject[1]/?xmpidq:Scheme", "tag");
  // "beach" moves from first to second place and its qualifier moves with it, so old items are
  // matched by text and not by index.
  SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_DC, "subject", kXMP_PropValueIsArray,
                                "other; beach");
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_DC, "subject[2]/?xmpidq:Scheme"), "tag");

  // A missing array is no error, and the output is cleared: text still held the list from the call
  // above.
  SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "missing", nullptr, nullptr, 0, &text);
  EXPECT_EQ(text, "");
  meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "t");
  // An array of language alternatives is refused, since a plain list of its texts would lose the
  // languages.
  EXPECT_THROW(SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "title", nullptr, nullptr, 0, &text),
               XMP_Error);
  meta.SetProperty(kXMP_NS_XMP, "Label", "x");
  EXPECT_THROW(
      SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_XMP, "Label", kXMP_PropValueIsArray, "a"),
      XMP_Error);
}

// One property of each shape: simple values, a bag, a language alternative and a struct, with two
// internal ones among them. The tests below rely on these exact values, so a change here reaches
// all of them.
SXMPMeta Sample() {
  SXMPMeta m;
  m.SetProperty(kXMP_NS_XMP, "Label", "Red");
  m.SetProperty(kXMP_NS_XMP, "Rating", "2");
  m.SetProperty(kXMP_NS_XMP, "ModifyDate", "2024-01-01");   // internal
  m.SetProperty(kXMP_NS_XMP_MM, "InstanceID", "xmp.iid:1"); // internal
  m.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "a");
  m.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Title");
  m.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiAdrCity", "Porto");
  return m;
}

TEST(XmpUtils, RemovePropertiesSparesInternalOnesUnlessAskedForAll) {
  SXMPMeta m = Sample();
  SXMPUtils::RemoveProperties(&m, kXMP_NS_XMP, "Label");
  EXPECT_FALSE(m.DoesPropertyExist(kXMP_NS_XMP, "Label"));
  // Naming an internal property is not enough to remove it. The call leaves it in place without an
  // error.
  SXMPUtils::RemoveProperties(&m, kXMP_NS_XMP, "ModifyDate");
  EXPECT_TRUE(m.DoesPropertyExist(kXMP_NS_XMP, "ModifyDate"));
  // A null name means the whole schema, and the internal property still stays until the flag for
  // all properties is given below.
  SXMPUtils::RemoveProperties(&m, kXMP_NS_XMP, nullptr);
  EXPECT_FALSE(m.DoesPropertyExist(kXMP_NS_XMP, "Rating"));
  EXPECT_TRUE(m.DoesPropertyExist(kXMP_NS_XMP, "ModifyDate"));
  SXMPUtils::RemoveProperties(&m, kXMP_NS_XMP, nullptr, kXMPUtil_DoAllProperties);
  EXPECT_FALSE(m.DoesPropertyExist(kXMP_NS_XMP, "ModifyDate"));
  SXMPUtils::RemoveProperties(&m);
  EXPECT_TRUE(m.DoesPropertyExist(kXMP_NS_XMP_MM, "InstanceID"));
  EXPECT_FALSE(m.DoesPropertyExist(kXMP_NS_DC, "subject"));
  SXMPUtils::RemoveProperties(&m, nullptr, nullptr, kXMPUtil_DoAllProperties);
  // An iterator with nothing to visit shows that the packet is empty, whatever schemas it held
  // before.
  EXPECT_FALSE(SXMPIterator(m, 0).Next());

  SXMPMeta a = Sample();
  a.SetProperty(kXMP_NS_Tessaline, "City", "Lisboa");
  // The title was set only through dc, so its removal shows that the flag follows the schema's
  // aliases to the properties they stand for. City goes as an ordinary member of the schema.
  SXMPUtils::RemoveProperties(&a, kXMP_NS_Tessaline, nullptr, kXMPUtil_IncludeAliases);
  EXPECT_FALSE(a.DoesPropertyExist(kXMP_NS_DC, "title")) << "tessaline:Title stands for it";
  EXPECT_FALSE(a.DoesPropertyExist(kXMP_NS_Tessaline, "City"));
  // A property name means nothing without its schema, so this combination is refused.
  EXPECT_THROW(SXMPUtils::RemoveProperties(&a, nullptr, "Label"), XMP_Error);
}

TEST(XmpUtils, AppendPropertiesMergesKeepsOrReplaces) {
  // Each property tries one rule against Sample(): Label is in both, Nickname only here,
  // ModifyDate is internal, the array, title and struct overlap in part, and Rating is empty.
  SXMPMeta source;
  source.SetProperty(kXMP_NS_XMP, "Label", "Blue");
  source.SetProperty(kXMP_NS_XMP, "Nickname", "n");
  source.SetProperty(kXMP_NS_XMP, "ModifyDate", "2030-01-01");
  source.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "a");
  source.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "b");
  source.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Other");
  source.SetLocalizedText(kXMP_NS_DC, "title", "", "fr-FR", "Titre");
  source.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiAdrCtry",
                        "PT");
  source.SetProperty(kXMP_NS_XMP, "Rating", "");

  SXMPMeta keep = Sample();
  // Without flags the destination's values win, but containers are merged item by item: "a" is
  // already there and "b" is added, which makes two. The empty Rating neither replaces nor removes
  // the "2".
  SXMPUtils::AppendProperties(source, &keep, 0);
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_XMP, "Label"), "Red");
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_XMP, "Nickname"), "n");
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_XMP, "ModifyDate"), "2024-01-01") << "internal: not appended";
  EXPECT_EQ(keep.CountArrayItems(kXMP_NS_DC, "subject"), 2);
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_DC, "title[?xml:lang=\"x-default\"]"), "Title");
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_DC, "title[?xml:lang=\"fr-FR\"]"), "Titre");
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_IPTCCore, "CreatorContactInfo/Iptc4xmpCore:CiAdrCity"), "Porto");
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_IPTCCore, "CreatorContactInfo/Iptc4xmpCore:CiAdrCtry"), "PT");
  EXPECT_EQ(XmpUtilsGet(keep, kXMP_NS_XMP, "Rating"), "2");

  SXMPMeta deleting = Sample();
  SXMPUtils::AppendProperties(source, &deleting, kXMPUtil_DeleteEmptyValues);
  EXPECT_FALSE(deleting.DoesPropertyExist(kXMP_NS_XMP, "Rating"))
      << "an empty source value deletes";
  EXPECT_EQ(XmpUtilsGet(deleting, kXMP_NS_XMP, "Label"), "Red");

  SXMPMeta replacing = Sample();
  // Replacing takes a container as a whole instead of merging it. The source's struct holds only
  // the country, so the city from Sample() is gone afterwards.
  SXMPUtils::AppendProperties(source, &replacing,
                              kXMPUtil_ReplaceOldValues | kXMPUtil_DoAllProperties);
  EXPECT_EQ(XmpUtilsGet(replacing, kXMP_NS_XMP, "Label"), "Blue");
  EXPECT_EQ(XmpUtilsGet(replacing, kXMP_NS_XMP, "ModifyDate"), "2030-01-01");
  EXPECT_EQ(XmpUtilsGet(replacing, kXMP_NS_DC, "title[?xml:lang=\"x-default\"]"), "Other");
  EXPECT_FALSE(replacing.DoesStructFieldExist(kXMP_NS_IPTCCore, "CreatorContactInfo",
                                              kXMP_NS_IPTCCore, "CiAdrCity"));
}

TEST(XmpUtils, DuplicateSubtreeCopiesIntoPlace) {
  SXMPMeta source = Sample();
  SXMPMeta dest;
  // The subtree lands under another schema and name, while the fields inside it keep their own
  // namespace.
  SXMPUtils::DuplicateSubtree(source, &dest, kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_XMP,
                              "Contact");
  EXPECT_EQ(XmpUtilsGet(dest, kXMP_NS_XMP, "Contact/Iptc4xmpCore:CiAdrCity"), "Porto");
  // Source and destination are the same object here. Label was the simple value "Red" and becomes
  // an array holding the single title.
  SXMPUtils::DuplicateSubtree(source, &source, kXMP_NS_DC, "title", kXMP_NS_XMP, "Label");
  EXPECT_EQ(source.CountArrayItems(kXMP_NS_XMP, "Label"), 1) << "the copy replaced the old value";
  // An empty root name copies the whole schema, and the null destination names keep it where it
  // was.
  SXMPUtils::DuplicateSubtree(source, &dest, kXMP_NS_DC, "", nullptr, nullptr);
  EXPECT_EQ(dest.CountArrayItems(kXMP_NS_DC, "subject"), 1);
  EXPECT_THROW(SXMPUtils::DuplicateSubtree(source, &dest, kXMP_NS_DC, "missing"), XMP_Error);
}

TEST(XmpUtils, MultiFileCollectThenDistribute) {
  SXMPMeta a = Sample();
  SXMPMeta b = Sample();
  b.SetProperty(kXMP_NS_XMP, "Label", "Green");
  b.SetProperty(kXMP_NS_XMP, "Only", "in b");

  SXMPMeta merged;
  // Called once for each file, starting from an empty packet. What the files agree on stays
  // visible in the merged packet; what differs, or exists in only one of them, does not.
  SXMPUtils::CollectMultiFileXMP(a, &merged);
  SXMPUtils::CollectMultiFileXMP(b, &merged);
  EXPECT_FALSE(merged.DoesPropertyExist(kXMP_NS_XMP, "Label")) << "differs between the files";
  EXPECT_FALSE(merged.DoesPropertyExist(kXMP_NS_XMP, "Only"));
  EXPECT_EQ(XmpUtilsGet(merged, kXMP_NS_XMP, "Rating"), "2");

  // The edited merged packet may pass through text, as a dialog returns it.
  merged.SetProperty(kXMP_NS_XMP, "Rating", "5");
  merged.DeleteProperty(kXMP_NS_DC, "subject");
  std::string text;
  merged.SerializeToBuffer(&text);
  // The edited packet is rebuilt from the text alone, so what DistributeMultiFileXMP() needs from
  // the collecting step has to travel inside it.
  SXMPMeta edited(text.data(), static_cast<unsigned>(text.size()));

  for (SXMPMeta* file : {&a, &b}) {
    // Label and subject are both absent from the edited packet, yet only subject may be deleted.
    // The first was mixed when it was collected, while the second was common to the files and then
    // removed by the edit.
    SXMPUtils::DistributeMultiFileXMP(edited, file);
    EXPECT_EQ(XmpUtilsGet(*file, kXMP_NS_XMP, "Rating"), "5");
    EXPECT_FALSE(file->DoesPropertyExist(kXMP_NS_DC, "subject")) << "removed from all";
    EXPECT_TRUE(file->DoesPropertyExist(kXMP_NS_XMP, "Label")) << "mixed values stay per file";
  }
  EXPECT_EQ(XmpUtilsGet(a, kXMP_NS_XMP, "Label"), "Red");
  EXPECT_EQ(XmpUtilsGet(b, kXMP_NS_XMP, "Label"), "Green");
  EXPECT_EQ(XmpUtilsGet(b, kXMP_NS_XMP, "Only"), "in b");
  SXMPIterator it(a, "http://ns.kelvra.org/xmp/multifile/1.0/", "", 0);
  EXPECT_FALSE(it.Next()) << "no bookkeeping in the files";
}

TEST(XmpUtils, DocumentOperationsKeepIdentityAndHistory) {
  // Set on the class and not on an object, so it holds for later operations too. It comes back
  // below as the software agent in the history.
  SXMPDocOps::SetAppName("Kelvra Test");
  SXMPMeta meta;
  SXMPDocOps ops;
  EXPECT_THROW(ops.PrepareForSave("application/pdf"), XMP_Error) << "nothing open";
  // The later calls change meta without being given it again, so it has to outlive ops. Declaring
  // it first ensures that, as locals are destroyed in reverse order.
  ops.OpenXMP(&meta, "application/pdf");
  // The result tells whether IDs had to be added, so the second call, which finds them in place,
  // returns false.
  EXPECT_TRUE(ops.EnsureIDsExist());
  EXPECT_FALSE(ops.EnsureIDsExist());
  std::string doc = XmpUtilsGet(meta, kXMP_NS_XMP_MM, "DocumentID");
  std::string first = XmpUtilsGet(meta, kXMP_NS_XMP_MM, "InstanceID");
  // A search from position 0 backwards can match only at the start, so this checks the prefix. The
  // prefix has 8 characters, and 32 more follow it.
  EXPECT_EQ(doc.rfind("xmp.did:", 0), 0u);
  EXPECT_EQ(doc.size(), 8u + 32u);
  ops.NoteChange("/metadata");
  // Saving gives the file a new instance ID but keeps the document ID, and turns the noted change
  // into a history entry. The note has to come first, because it decides which dates are written.
  ops.PrepareForSave("application/pdf");
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_XMP_MM, "DocumentID"), doc);
  EXPECT_NE(XmpUtilsGet(meta, kXMP_NS_XMP_MM, "InstanceID"), first);
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_DC, "format"), "application/pdf");
  EXPECT_TRUE(meta.DoesPropertyExist(kXMP_NS_XMP, "MetadataDate"));
  EXPECT_FALSE(meta.DoesPropertyExist(kXMP_NS_XMP, "ModifyDate")) << "only the metadata changed";
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_XMP_MM, "History[1]/stEvt:action"), "saved");
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_XMP_MM, "History[1]/stEvt:changed"), "/metadata");
  EXPECT_EQ(XmpUtilsGet(meta, kXMP_NS_XMP_MM, "History[1]/stEvt:softwareAgent"), "Kelvra Test");
  XMP_DateTime when;
  // Only checks that the value reads as a date, since the time itself depends on the clock.
  EXPECT_TRUE(meta.GetProperty_Date(kXMP_NS_XMP, "MetadataDate", &when));
}

} // namespace
