// Tests of the IPTC Extension and PLUS structure classes: fields and
// their lookup, the per-class facts, the factory and the artwork's date
// check with its alerts.
#include "core/metadata/IptcExtStruct.h"

#include <gtest/gtest.h>

#include <string>

#include "LocaleScope.h"
#include "core/metadata/MetadataNamespaces.h"
#include "framework/runtime/CAlertPresenter.h"

using namespace KelvraCore;
using test_locale::LocaleScope;

namespace {

// Checks the editable IPTC Extension and PLUS structures: how the factory picks a class from an
// array name, how fields are found by name or index, and how values are validated before they are
// stored. Factory results are compared with a table of facts per class, while field and date
// behaviour is tested on objects made directly. The date check depends on the locale and reports
// through the alert presenter, so that test replaces both for its duration. Validation may rewrite
// the value passed in, so the value is checked after the call as well as the result.
std::string IptcExtStructS(const Tarvo::CString& c) { return c.UTF8String(); }

TEST(IptcExtStruct, FactoryAndClassFacts) {
  // The IPTC Extension structures belong to unordered arrays and the PLUS ones to ordered arrays.
  // Title keys hold a path and, after the '=', the default text. Two names are written in another
  // case to show that the factory ignores it.
  struct Case {
    const char* array;
    unsigned count;
    bool ordered;
    const char* ns;
    const char* firstField;
    const char* title;
  } cases[] = {
      {"LocationShown", 6, false, kNS_IPTCExt, "Sublocation",
       "$$$/Kelvra/Metadata/IPTCExt/LocationDetails=Location"},
      {"locationcreated", 6, false, kNS_IPTCExt, "Sublocation",
       "$$$/Kelvra/Metadata/IPTCExt/LocationDetails=Location"},
      {"ArtworkOrObject", 6, false, kNS_IPTCExt, "AOTitle",
       "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails=Artwork or Object"},
      {"RegistryId", 2, false, kNS_IPTCExt, "RegOrgId",
       "$$$/Kelvra/Metadata/IPTCExt/RegistryEntryDetails=Entry"},
      {"ImageSupplier", 2, true, kNS_PLUS, "ImageSupplierName",
       "$$$/Kelvra/Metadata/IPTCExt/plus/ImageSupplierDetail=Supplier"},
      {"IMAGECREATOR", 2, true, kNS_PLUS, "ImageCreatorName",
       "$$$/Kelvra/Metadata/IPTCExt/plus/ImageCreatorDetail=Creator"},
      {"CopyrightOwner", 2, true, kNS_PLUS, "CopyrightOwnerName",
       "$$$/Kelvra/Metadata/IPTCExt/plus/CopyrightOwnerDetail=Owner"},
      {"Licensor", 8, true, kNS_PLUS, "LicensorName",
       "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail=Licensor"},
  };
  for (const Case& c : cases) {
    IptcExtStructPtr s = CreateIptcExtStruct(c.array);
    // Stops the test here on a null result, since the lines below use the pointer.
    ASSERT_TRUE(s) << c.array;
    EXPECT_EQ(s->GetFieldCount(), c.count) << c.array;
    EXPECT_EQ(s->IsOrdered(), c.ordered) << c.array;
    EXPECT_EQ(IptcExtStructS(s->GetFieldNamespace()), c.ns) << c.array;
    EXPECT_EQ(IptcExtStructS(s->GetFieldName(0)), c.firstField) << c.array;
    EXPECT_EQ(IptcExtStructS(s->GetTitleKey()), c.title) << c.array;
    // The index one past the last field is allowed and gives an empty name.
    EXPECT_EQ(IptcExtStructS(s->GetFieldName(c.count)), "") << c.array;
    // A new structure already has its field names, with empty values. The rfind call with position
    // 0 tests that the label key begins with the shared path.
    for (unsigned i = 0; i < c.count; ++i) {
      EXPECT_EQ(IptcExtStructS(s->GetFieldValue(s->GetFieldName(i))), "");
      EXPECT_EQ(IptcExtStructS(s->GetFieldLabelKey(s->GetFieldName(i))).rfind("$$$/Kelvra/Metadata/IPTCExt/", 0),
                0u);
    }
  }
  // Array names must match in full: neither the shortened "Location" nor the extended
  // "LocationShownX" finds a class, and the result is null.
  for (const char* name : {"Location", "PersonInImage", "", "LocationShownX"})
    EXPECT_FALSE(CreateIptcExtStruct(name)) << name;
}

TEST(IptcExtStruct, FieldsByNameIgnoringCase) {
  LocationDetails location;
  EXPECT_TRUE(location.SetFieldValue("City", "Paris"));
  EXPECT_EQ(IptcExtStructS(location.GetFieldValue("city")), "Paris");
  // A name in another case reaches the same field, so this overwrites "Paris" instead of adding a
  // second city.
  EXPECT_TRUE(location.SetFieldValue("CITY", "Lyon"));
  EXPECT_EQ(IptcExtStructS(location.GetFieldValue("City")), "Lyon");
  // An unknown name is refused and adds nothing: reading it gives an empty text and the count
  // stays at 6.
  EXPECT_FALSE(location.SetFieldValue("LocationId", "x"));
  EXPECT_EQ(IptcExtStructS(location.GetFieldValue("LocationId")), "");
  EXPECT_EQ(location.GetFieldCount(), 6u);
  EXPECT_EQ(IptcExtStructS(location.GetFieldLabelKey("provincestate")),
            "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/ProviceState=Province/State");
  // Part of a field name finds no label.
  EXPECT_EQ(IptcExtStructS(location.GetFieldLabelKey("Cit")), "");

  LicensorDetail licensor;
  EXPECT_EQ(IptcExtStructS(licensor.GetFieldName(2)), "LicensorTelephoneType1");
  EXPECT_EQ(IptcExtStructS(licensor.GetFieldName(7)), "LicensorURL");
  EXPECT_EQ(IptcExtStructS(licensor.GetFieldName(8)), "");
  // Only the telephone types offer a choice of values here; the telephone numbers are free text.
  EXPECT_TRUE(licensor.HasValueChoices("licensortelephonetype2"));
  EXPECT_TRUE(licensor.HasValueChoices("LicensorTelephoneType1"));
  EXPECT_FALSE(licensor.HasValueChoices("LicensorTelephone1"));
  EXPECT_FALSE(location.HasValueChoices("City"));
  Tarvo::CString value("anything");
  // Fields without a rule of their own accept any text and leave it as it is.
  EXPECT_TRUE(licensor.ValidateFieldValue("LicensorEmail", value, true));
  EXPECT_EQ(IptcExtStructS(value), "anything");
}

TEST(IptcExtStruct, ArtworkDateCheck) {
  // Both the accepted date forms and the pattern named in the alert follow the locale, so it is
  // fixed before the first check.
  LocaleScope locale("en_US.UTF-8");
  // Records alerts so the test can read them. It is declared before the scope that refers to it,
  // because locals are destroyed in reverse order and the presenter must outlive the scope.
  Tarvo::CRecordingPresenter presenter;
  Tarvo::CScopedPresenter scope(presenter);
  ArtworkOrObjectDetails artwork;

  Tarvo::CString value("a/b/c");
  // The last argument decides whether a failure raises an alert; the value is rejected either way.
  EXPECT_FALSE(artwork.ValidateFieldValue("AODateCreated", value, false));
  EXPECT_TRUE(presenter.Entries().empty());
  EXPECT_FALSE(artwork.ValidateFieldValue("aodatecreated", value, true));
  ASSERT_FALSE(presenter.Entries().empty());
  EXPECT_EQ(IptcExtStructS(presenter.Entries()[0].message),
            "Please provide a date in the form of  mm/dd/yyyy.");
  // A rejected value is left as typed, so the user can correct it.
  EXPECT_EQ(IptcExtStructS(value), "a/b/c");
  // Entries add up, so the list is emptied before the next check reads entry 0.
  presenter.Clear();

  // This is a readable date but lies before 1601, so it gets a message of its own instead of the
  // format hint.
  value = "1/1/1600";
  EXPECT_FALSE(artwork.ValidateFieldValue("AODateCreated", value, true));
  ASSERT_FALSE(presenter.Entries().empty());
  EXPECT_EQ(IptcExtStructS(presenter.Entries()[0].message), "Dates prior to January 1, 1601 cannot be used.");
  presenter.Clear();

  // A date already in short form is kept as typed, while a long one is rewritten: "March 15, 2008"
  // becomes "3/15/08". An empty date is allowed, and the title takes text that would fail as a
  // date.
  struct Case {
    const char* field;
    const char* in;
    const char* out;
  } accepted[] = {
      {"AODateCreated", "3/15/2008", "3/15/2008"},
      {"AODateCreated", "March 15, 2008", "3/15/08"},
      {"AODateCreated", "", ""},
      {"AOTitle", "a/b/c", "a/b/c"},
  };
  for (const Case& c : accepted) {
    value = c.in;
    EXPECT_TRUE(artwork.ValidateFieldValue(c.field, value, true)) << c.in;
    EXPECT_EQ(IptcExtStructS(value), c.out) << c.in;
  }
  EXPECT_TRUE(presenter.Entries().empty());

  // The same artwork object now asks for dd.mm.yyyy, so the locale is read at each check and not
  // when the object is made. This scope ends before the outer one, which then restores the
  // original settings.
  LocaleScope german("de_DE.UTF-8");
  value = "x";
  EXPECT_FALSE(artwork.ValidateFieldValue("AODateCreated", value, true));
  ASSERT_FALSE(presenter.Entries().empty());
  EXPECT_EQ(IptcExtStructS(presenter.Entries()[0].message),
            "Please provide a date in the form of  dd.mm.yyyy.");
}

} // namespace
