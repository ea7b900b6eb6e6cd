//===- scripting/model/KelvraDomFilterDescription.h - "FilterDescription" ===//
//
// One category by which the filter panel narrows a container's items, as
// scripts see it: its key name and display name, where the value comes
// from (an XMP namespace and property, or an infoset member named
// "core.<kind>.<member>" or by a plain name), whether a value excludes the
// others, the kind of value (filterType words "date" ... "orientation",
// ASCII case ignored on writing) and an optional closed list of values.
// Each object owns its record; conversions to and from arrays copy.
//
// The core record keeps the infoset member as one text: the qualified
// name for a standard kind, else the member name.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_KELVRADOMFILTERDESCRIPTION_H
#define SCRIPTING_MODEL_KELVRADOMFILTERDESCRIPTION_H

#include <cstdint>
#include <vector>

#include "core/extensions/CorePreferences.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

class KelvraDomFilterDescription : public ScriptClass {
public:
  KelvraDomFilterDescription();
  explicit KelvraDomFilterDescription(const KelvraCore::FilterDescription& record);
  ~KelvraDomFilterDescription() override;

  /// The record, with the infoset member as one text.
  KelvraCore::FilterDescription GetRecord() const;

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomFilterDescription>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  KelvraCore::FilterDescription fRecord;
  int32_t fInfosetKind = 0;
  Tarvo::CString fInfosetMember;
};

/// 1 "date" to 8 "orientation", ASCII case ignored; 0 for any other text.
int32_t GetFilterTypeFromName(const Tarvo::CString& text);
/// The word of a filter type; "unknown" outside 1 to 8.
const char* GetFilterTypeName(int32_t type);

/// A new FilterDescription object of the record, added at the array's end.
NbCore::Array& AppendFilterDescription(NbCore::Array& array,
                                       const KelvraCore::FilterDescription& record);
NbCore::Variant FilterDescriptionsToArray(const std::vector<KelvraCore::FilterDescription>& records);
/// The records of the array's FilterDescription objects, read through the
/// engine; other entries are skipped.
std::vector<KelvraCore::FilterDescription> ArrayToFilterDescriptions(const NbCore::Array& array);

} // namespace KelvraScripting

#endif
