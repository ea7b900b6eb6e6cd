//===- core/metadata/IptcExtStruct.h - IPTC Extension and PLUS structures -===//
//
// IPTC Extension (Iptc4xmpExt, 2008-02-29) and PLUS licensing (plus) store
// some properties as arrays of structures: the locations shown and where
// the image was created, the artworks or objects in it, registry entries,
// and the image suppliers, creators, copyright owners and licensors. One
// item of such an array is an IptcExtStruct: an ordered list of named
// text fields, each with the localised-string key of its label, and a few
// facts fixed per class: the namespace of the fields, the title, whether
// arrays of it are ordered, which fields take one of a list of choices and
// how a typed value is checked.
//
// The template dialog lists the fields by index and shows each item under
// its title; the structure-array readers and writers (StructArrays.h,
// DocumentStructures.h, MutableMetadata.h) move items between packets and
// lists. The fields are fixed by each class's constructor; only values
// change. Names are matched ignoring ASCII case.
//
// Nothing here throws for bad input: an unknown field name gives false or
// "", an index out of range "", an unknown array name an empty pointer.
// Objects take no locks: one thread uses an object at a time.
// ValidateFieldValue with alerts belongs to the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_IPTCEXTSTRUCT_H
#define CORE_METADATA_IPTCEXTSTRUCT_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

/// One field of a structure: the XMP field name without prefix ("City"),
/// its value as display text, and its label's localised-string key with
/// its default text, unlocalised.
struct IptcExtField {
  Tarvo::CString name;
  Tarvo::CString value;
  Tarvo::CString labelKey;
};

class IptcExtStruct {
public:
  virtual ~IptcExtStruct();

  /// Gives the named field the value; false (and no change) when there is
  /// no such field. Never adds a field.
  virtual bool SetFieldValue(const Tarvo::CString& name, const Tarvo::CString& value);
  /// The named field's value; "" when there is none.
  virtual Tarvo::CString GetFieldValue(const Tarvo::CString& name) const;
  virtual uint32_t GetFieldCount() const;
  /// The name at a position from 0; "" past the end.
  virtual Tarvo::CString GetFieldName(uint32_t index) const;
  /// The named field's label key; "" when there is none.
  virtual Tarvo::CString GetFieldLabelKey(const Tarvo::CString& name) const;
  /// The namespace URI of the fields (Iptc4xmpExt unless the class says).
  virtual Tarvo::CString GetFieldNamespace() const;
  /// The localised-string key of the structure's title, unlocalised.
  virtual Tarvo::CString GetTitleKey() const = 0;
  /// Arrays of this structure are ordered arrays (seq), else bags.
  virtual bool IsOrdered() const = 0;
  /// The field's value is picked from a list (the list is the UI's).
  virtual bool HasValueChoices(const Tarvo::CString& name) const;
  /// True when the value may be stored in the field; it may rewrite the
  /// value, which the caller then stores. With showAlerts a rejection has
  /// been explained in an alert when this returns.
  virtual bool ValidateFieldValue(const Tarvo::CString& name, Tarvo::CString& value,
                                  bool showAlerts);

protected:
  IptcExtStruct() = default;
  void AddField(const char* name, const char* labelKey);

private:
  const IptcExtField* Find(const Tarvo::CString& name) const;

  std::vector<IptcExtField> fFields;
};

typedef boost::shared_ptr<IptcExtStruct> IptcExtStructPtr;
/// The items of one structure array, in array order.
typedef std::vector<IptcExtStructPtr> IptcExtStructList;

/// Iptc4xmpExt "LocationShown" and "LocationCreated": six fields.
class LocationDetails : public IptcExtStruct {
public:
  LocationDetails();
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return false; }
};

/// Iptc4xmpExt "ArtworkOrObject". "AOTitle" holds the "x-default" text,
/// "AODateCreated" a date as the user writes it, "AOCreator" the names of
/// an ordered array as one text; the readers and writers convert.
class ArtworkOrObjectDetails : public IptcExtStruct {
public:
  ArtworkOrObjectDetails();
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return false; }
  /// "AODateCreated" must be a date in the user's order from 1601 on, or
  /// the locale's long style (rewritten in the short style); other fields
  /// and empty values pass.
  bool ValidateFieldValue(const Tarvo::CString& name, Tarvo::CString& value,
                          bool showAlerts) override;
};

/// Iptc4xmpExt "RegistryId".
class RegistryEntryDetails : public IptcExtStruct {
public:
  RegistryEntryDetails();
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return false; }
};

/// plus "ImageSupplier".
class ImageSupplierDetail : public IptcExtStruct {
public:
  ImageSupplierDetail();
  Tarvo::CString GetFieldNamespace() const override;
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return true; }
};

/// plus "ImageCreator".
class ImageCreatorDetail : public IptcExtStruct {
public:
  ImageCreatorDetail();
  Tarvo::CString GetFieldNamespace() const override;
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return true; }
};

/// plus "CopyrightOwner".
class CopyrightOwnerDetail : public IptcExtStruct {
public:
  CopyrightOwnerDetail();
  Tarvo::CString GetFieldNamespace() const override;
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return true; }
};

/// plus "Licensor": eight fields; the two telephone types are choices.
class LicensorDetail : public IptcExtStruct {
public:
  LicensorDetail();
  Tarvo::CString GetFieldNamespace() const override;
  Tarvo::CString GetTitleKey() const override;
  bool IsOrdered() const override { return true; }
  bool HasValueChoices(const Tarvo::CString& name) const override;
};

/// A new structure with empty values for one item of the named array
/// ("LocationShown", "LocationCreated", "ArtworkOrObject", "RegistryId",
/// "ImageSupplier", "ImageCreator", "CopyrightOwner", "Licensor", ASCII
/// case ignored); an empty pointer for any other name.
IptcExtStructPtr CreateIptcExtStruct(const Tarvo::CString& arrayName);

} // namespace KelvraCore

#endif
