//===- scripting/model/InfosetMemberDescription.h - Infoset members -------===//
//
// InfosetMemberDescription (script class of the same name) names one
// member of a script-defined infoset and its type word ("String", "Date",
// "Array of Badge" ...). This file also holds the two conversions every
// script infoset uses: a script value to the core's member value by a type
// word (matched exactly; an unknown word stores text), and a member value
// back to a script value.
//
// A number written to an "Icon" member is a system icon reference, which
// is no object of this process: it gives an empty icon, never a pointer
// made of the number.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_INFOSETMEMBERDESCRIPTION_H
#define SCRIPTING_MODEL_INFOSETMEMBERDESCRIPTION_H

#include <cstdint>

#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

class InfosetMemberDescription : public ScriptClass {
public:
  InfosetMemberDescription();
  ~InfosetMemberDescription() override;

  const NbCore::String& GetName() const { return fName; }
  const NbCore::String& GetType() const { return fType; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<InfosetMemberDescription>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  NbCore::String fName;
  NbCore::String fType;
};

/// The script value as the member value its type word asks for.
KelvraCore::InfosetValue ConvertToInfosetValue(const NbCore::Variant& value, const Tarvo::CString& type);
/// The member value as a script value (new objects for pixels, metadata
/// and nodes).
NbCore::Variant InfosetValueToVariant(const KelvraCore::InfosetValue& value);
/// One integer when the high word is 0 or negative (the low word, signed),
/// else [high, low].
NbCore::Variant Int64ToVariant(int32_t high, uint32_t low);
NbCore::Variant Int64ToVariant(int64_t value);
/// [high, low] always.
NbCore::Variant Int64ToPair(int64_t value);

} // namespace KelvraScripting

#endif
