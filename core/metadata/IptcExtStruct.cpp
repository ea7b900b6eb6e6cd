//===- core/metadata/IptcExtStruct.cpp - IPTC Extension and PLUS structures ===//
#include "core/metadata/IptcExtStruct.h"

#include <boost/make_shared.hpp>

#include "core/metadata/DateFormatting.h"
#include "core/metadata/MetadataNamespaces.h"

namespace KelvraCore {
namespace {

// The false argument makes the comparison ignore case, so "city" matches "City". The field tests
// and the factory below both rely on it.
bool SameName(const Tarvo::CString& a, const char* b) { return a.CompareASCII(b, false) == 0; }

// Turns a key of the form "$$$/path=default" into display text. Only the alert messages need it
// here; labels and titles leave their classes as unlocalised keys.
Tarvo::CString IptcExtStructLocalized(const char* key) {
  Tarvo::CString text(key);
  return text.ConvertZString();
}

} // namespace

IptcExtStruct::~IptcExtStruct() = default;

// The order of these calls in a constructor is the index order that GetFieldName reports. Names
// must differ by more than case within one structure: nothing checks for a duplicate, and lookups
// by name stop at the first match, so a second field could be listed but not read or set by name.
void IptcExtStruct::AddField(const char* name, const char* labelKey) {
  fFields.push_back(IptcExtField{Tarvo::CString(name), Tarvo::CString(), Tarvo::CString(labelKey)});
}

// The pointer refers into fFields and would dangle if AddField made the vector grow, so callers
// use it at once and don't keep it.
const IptcExtField* IptcExtStruct::Find(const Tarvo::CString& name) const {
  for (const IptcExtField& field : fFields)
    if (field.name.CompareASCII(name, false) == 0)
      return &field;
  return nullptr;
}

bool IptcExtStruct::SetFieldValue(const Tarvo::CString& name, const Tarvo::CString& value) {
  // Find returns a pointer to const, so the writable field is searched for here. Both searches
  // must compare names in the same way, or a value could be set and not found again.
  for (IptcExtField& field : fFields)
    if (field.name.CompareASCII(name, false) == 0) {
      // The value is stored unchecked. A caller that wants it checked calls ValidateFieldValue
      // first and passes on the string that call may have rewritten.
      field.value = value;
      return true;
    }
  return false;
}

Tarvo::CString IptcExtStruct::GetFieldValue(const Tarvo::CString& name) const {
  const IptcExtField* field = Find(name);
  // An empty result can mean an unknown name or a field without a value; SetFieldValue's result
  // does tell the two apart.
  return field ? field->value : Tarvo::CString();
}

uint32_t IptcExtStruct::GetFieldCount() const { return static_cast<uint32_t>(fFields.size()); }

Tarvo::CString IptcExtStruct::GetFieldName(uint32_t index) const {
  // The index is unsigned, so one comparison covers the range. A location has six fields: 0 to 5
  // give names, 6 gives "".
  return index < fFields.size() ? fFields[index].name : Tarvo::CString();
}

Tarvo::CString IptcExtStruct::GetFieldLabelKey(const Tarvo::CString& name) const {
  const IptcExtField* field = Find(name);
  return field ? field->labelKey : Tarvo::CString();
}

Tarvo::CString IptcExtStruct::GetFieldNamespace() const {
  // Built on the first call and copied out on each one. This is the default for IPTC Extension
  // structures; the PLUS classes override it.
  static const Tarvo::CString ns(kNS_IPTCExt);
  return ns;
}

bool IptcExtStruct::HasValueChoices(const Tarvo::CString&) const { return false; }

// By default each value is accepted and left as it was. Only ArtworkOrObjectDetails overrides
// this.
bool IptcExtStruct::ValidateFieldValue(const Tarvo::CString&, Tarvo::CString&, bool) {
  return true;
}

// Location --------------------------------------------------------------------------

LocationDetails::LocationDetails() {
  // Sublocation becomes index 0 and WorldRegion index 5; reordering these lines changes what
  // callers that go by index see.
  AddField("Sublocation", "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/Sublocation=Sublocation");
  AddField("City", "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/City=City");
  AddField("ProvinceState",
           "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/ProviceState=Province/State");
  AddField("CountryName", "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/CountryName=Country Name");
  AddField("CountryCode",
           "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/CountryCode=Country ISO-Code");
  AddField("WorldRegion", "$$$/Kelvra/Metadata/IPTCExt/LocationDetails/WorldRegion=World Region");
}

Tarvo::CString LocationDetails::GetTitleKey() const {
  static const Tarvo::CString key("$$$/Kelvra/Metadata/IPTCExt/LocationDetails=Location");
  return key;
}

// Artwork or object ------------------------------------------------------------------

ArtworkOrObjectDetails::ArtworkOrObjectDetails() {
  AddField("AOTitle", "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails/AOTitle=Title");
  AddField("AODateCreated",
           "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails/AODateCreated=Date created");
  AddField("AOCreator", "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails/AOCreator=Creator");
  AddField("AOSource", "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails/AOSource=Source");
  // The two adjacent literals join into a single key, so the slash that ends the first one is part
  // of the path.
  AddField("AOSourceInvNo", "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails/"
                            "AOSourceInvNo=Source Inventory number");
  AddField("AOCopyrightNotice", "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails/"
                                "AOCopyrightNotice=Copyright notice");
}

Tarvo::CString ArtworkOrObjectDetails::GetTitleKey() const {
  static const Tarvo::CString key(
      "$$$/Kelvra/Metadata/IPTCExt/ArtworkOrObjectDetails=Artwork or Object");
  return key;
}

bool ArtworkOrObjectDetails::ValidateFieldValue(const Tarvo::CString& name,
                                                Tarvo::CString& value, bool showAlerts) {
  // An empty date passes, which lets the user clear the field.
  if (value.IsEmpty() || !SameName(name, "AODateCreated"))
    return true;
  // Only the verdict is used, so no place for a parsed date is passed. A date that passes keeps
  // the spelling the user typed.
  const UserDateCheck check = ParseUserDate(value, nullptr);
  if (check == DateOK)
    return true;
  // The conversion writes to a copy, so the caller's value changes only if it succeeds. It is
  // tried after either kind of failure, a date that is too old included.
  Tarvo::CString rewritten(value);
  if (LongDateToShortDate(value, &rewritten)) {
    value = rewritten;
    return true;
  }
  // A silent rejection leaves the value as typed.
  if (!showAlerts)
    return false;
  Tarvo::CString message;
  // The message follows the first check, not the failed conversion: any verdict other than
  // DateTooOld gets the format message.
  if (check == DateTooOld) {
    message = IptcExtStructLocalized(
        "$$$/Kelvra/Metadata/DateTooOld=Dates prior to January 1, 1601 cannot be used.");
  } else {
    message = IptcExtStructLocalized("$$$/Kelvra/Metadata/FormatError=Please provide a date in the form of  ^0.");
    // Puts the locale's pattern in place of ^0. With a pattern of "m/d/yyyy" the text would end in
    // "in the form of  m/d/yyyy."
    message.ReplaceHatParam(0, GetLocalizedDatePattern());
  }
  ShowMetadataAlert(message);
  return false;
}

// Registry entry ------------------------------------------------------------------------

RegistryEntryDetails::RegistryEntryDetails() {
  AddField("RegOrgId", "$$$/Kelvra/Metadata/IPTCExt/RegistryEntryDetails/"
                       "RegOrgId=Registry organisation identifier");
  AddField("RegItemId", "$$$/Kelvra/Metadata/IPTCExt/RegistryEntryDetails/"
                        "RegItemId=Registry image identifier");
}

Tarvo::CString RegistryEntryDetails::GetTitleKey() const {
  static const Tarvo::CString key("$$$/Kelvra/Metadata/IPTCExt/RegistryEntryDetails=Entry");
  return key;
}

// PLUS ------------------------------------------------------------------------------------

namespace {
// One string serves the four PLUS structures below. Each must override GetFieldNamespace to return
// it, or its fields would be reported under the IPTC Extension namespace.
Tarvo::CString PlusNamespace() {
  static const Tarvo::CString ns(kNS_PLUS);
  return ns;
}
} // namespace

ImageSupplierDetail::ImageSupplierDetail() {
  AddField("ImageSupplierName", "$$$/Kelvra/Metadata/IPTCExt/plus/ImageSupplierDetail/"
                                "ImageSupplierName=Image Supplier Name");
  AddField("ImageSupplierID", "$$$/Kelvra/Metadata/IPTCExt/plus/ImageSupplierDetail/"
                              "ImageSupplierID=Image Supplier ID");
}

Tarvo::CString ImageSupplierDetail::GetFieldNamespace() const { return PlusNamespace(); }

Tarvo::CString ImageSupplierDetail::GetTitleKey() const {
  static const Tarvo::CString key(
      "$$$/Kelvra/Metadata/IPTCExt/plus/ImageSupplierDetail=Supplier");
  return key;
}

ImageCreatorDetail::ImageCreatorDetail() {
  AddField("ImageCreatorName",
           "$$$/Kelvra/Metadata/IPTCExt/plus/ImageCreatorDetail/ImageCreatorName=Name");
  AddField("ImageCreatorID",
           "$$$/Kelvra/Metadata/IPTCExt/plus/ImageCreatorDetail/ImageCreatorID=Identifier");
}

Tarvo::CString ImageCreatorDetail::GetFieldNamespace() const { return PlusNamespace(); }

Tarvo::CString ImageCreatorDetail::GetTitleKey() const {
  static const Tarvo::CString key("$$$/Kelvra/Metadata/IPTCExt/plus/ImageCreatorDetail=Creator");
  return key;
}

CopyrightOwnerDetail::CopyrightOwnerDetail() {
  AddField("CopyrightOwnerName",
           "$$$/Kelvra/Metadata/IPTCExt/plus/CopyrightOwnerDetail/CopyrightOwnerName=Name");
  AddField("CopyrightOwnerID",
           "$$$/Kelvra/Metadata/IPTCExt/plus/CopyrightOwnerDetail/CopyrightOwnerID=Identifier");
}

Tarvo::CString CopyrightOwnerDetail::GetFieldNamespace() const { return PlusNamespace(); }

Tarvo::CString CopyrightOwnerDetail::GetTitleKey() const {
  static const Tarvo::CString key("$$$/Kelvra/Metadata/IPTCExt/plus/CopyrightOwnerDetail=Owner");
  return key;
}

LicensorDetail::LicensorDetail() {
  AddField("LicensorName", "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/LicensorName=Name");
  AddField("LicensorID", "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/LicensorID=Identifier");
  // The field name and the key path are independent: lookups match "LicensorTelephoneType1", while
  // the label is found under "PhoneType1". Each type comes just before its number, so the types
  // sit at indexes 2 and 4 and the numbers at 3 and 5.
  AddField("LicensorTelephoneType1",
           "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/PhoneType1=Phone type 1");
  AddField("LicensorTelephone1",
           "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/PhoneNumber1=Phone number 1");
  AddField("LicensorTelephoneType2",
           "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/PhoneType2=Phone type 2");
  AddField("LicensorTelephone2",
           "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/PhoneNumber2=Phone number 2");
  AddField("LicensorEmail",
           "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/LicensorEmail=Email address");
  AddField("LicensorURL",
           "$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail/LicensorURL=Web address");
}

Tarvo::CString LicensorDetail::GetFieldNamespace() const { return PlusNamespace(); }

Tarvo::CString LicensorDetail::GetTitleKey() const {
  static const Tarvo::CString key("$$$/Kelvra/Metadata/IPTCExt/plus/LicensorDetail=Licensor");
  return key;
}

bool LicensorDetail::HasValueChoices(const Tarvo::CString& name) const {
  // These names must agree with the ones added in the constructor. The answer is only a hint for
  // the caller: ValidateFieldValue is not overridden here, so it also accepts a type that is not
  // among the choices.
  return SameName(name, "LicensorTelephoneType1") || SameName(name, "LicensorTelephoneType2");
}

// Factory ----------------------------------------------------------------------------------

IptcExtStructPtr CreateIptcExtStruct(const Tarvo::CString& arrayName) {
  // Both location arrays use one class, and the object does not record which array it was made
  // for, so the caller has to keep the array name.
  if (SameName(arrayName, "LocationShown") || SameName(arrayName, "LocationCreated"))
    return boost::make_shared<LocationDetails>();
  if (SameName(arrayName, "ArtworkOrObject"))
    return boost::make_shared<ArtworkOrObjectDetails>();
  // The array name and the class name differ here; the array name is what selects the class. Each
  // call makes a new object, so items never share values.
  if (SameName(arrayName, "RegistryId"))
    return boost::make_shared<RegistryEntryDetails>();
  if (SameName(arrayName, "ImageSupplier"))
    return boost::make_shared<ImageSupplierDetail>();
  if (SameName(arrayName, "ImageCreator"))
    return boost::make_shared<ImageCreatorDetail>();
  if (SameName(arrayName, "CopyrightOwner"))
    return boost::make_shared<CopyrightOwnerDetail>();
  if (SameName(arrayName, "Licensor"))
    return boost::make_shared<LicensorDetail>();
  // Callers must test for this empty pointer before using the result.
  return IptcExtStructPtr();
}

} // namespace KelvraCore
