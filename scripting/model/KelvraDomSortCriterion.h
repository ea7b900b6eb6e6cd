//===- scripting/model/KelvraDomSortCriterion.h - "SortCriterion" --------===//
//
// One key by which the content pane orders a folder's items, as scripts
// see it: its name, the type of value it compares, where the value comes
// from (a member of a standard infoset, "core.<kind>.<member>", or an XMP
// namespace and property) and its display name. Each object holds its own
// copy of the record: arrays given out are new copies, and lists made
// from script arrays are copies taken when they are made.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_KELVRADOMSORTCRITERION_H
#define SCRIPTING_MODEL_KELVRADOMSORTCRITERION_H

#include <cstdint>
#include <vector>

#include "application/shell/SortCriteria.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

class KelvraDomSortCriterion : public ScriptClass {
public:
  KelvraDomSortCriterion();
  explicit KelvraDomSortCriterion(const KelvraUI::SortCriterion& criterion);
  ~KelvraDomSortCriterion() override;

  const KelvraUI::SortCriterion& GetCriterion() const { return fCriterion; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSortCriterion>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  KelvraUI::SortCriterion fCriterion;
};

/// A new array of SortCriterion objects, one per record.
NbCore::Variant SortCriteriaToArray(const std::vector<KelvraUI::SortCriterion>& criteria);
/// The records of the array's SortCriterion objects, read through the
/// engine; other entries are skipped.
std::vector<KelvraUI::SortCriterion> ArrayToSortCriteria(const NbCore::Array& array);

} // namespace KelvraScripting

#endif
