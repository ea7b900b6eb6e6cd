//===- scripting/model/Preferences.h - The script class "Preferences" ----===//
//
// Typed access for scripts to the program's preference store. Fifty-one
// named members stand for known keys and go through the store's cached
// getters and setters, so a script's write takes effect in the running
// program as the same change in the preferences dialog does (the core's
// values included); values outside a member's accepted set are ignored,
// or answer 19 where a member says so. Any other name a script uses
// becomes a member of the instance that stands for the raw key of that
// name in the program's domain (a key name, never a path): numbers,
// strings and booleans are stored as they are, anything else answers 44.
//
// Every write, also a refused one, is followed by the store's flush, so
// the change is on disk when the write returns. clear(key, ...) removes the
// keys, clear() resets every preference; resetWarningDialogs() and
// resetFileAssociations() reset the do-not-show-again questions and the
// file-type associations.
//
// The instance keeps the store it found when it was made (not owned);
// without one every member answers 54. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_PREFERENCES_H
#define SCRIPTING_MODEL_PREFERENCES_H

#include <cstdint>

#include "scripting/host/ScriptClass.h"
#include "scripting/host/RowNames.h"

namespace KelvraUI {
class PPreferences;
} // namespace KelvraUI

namespace KelvraScripting {

class Preferences : public ScriptClass {
public:
  Preferences();

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<Preferences>(out); }
  int32_t initialize(const NbCore::Array&, NbCore::Error*) override { return 0; }
  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;

protected:
  bool IsGone() const override;
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  int32_t GetNamed(uint32_t id, NbCore::Variant& result);
  int32_t PutNamed(uint32_t id, const NbCore::Variant& value);
  int32_t GetRaw(uint32_t id, NbCore::Variant& result);
  int32_t PutRaw(uint32_t id, const NbCore::Variant& value);

  KelvraUI::PPreferences* fStore;
  mutable RowNames fRowNames;
};

} // namespace KelvraScripting

#endif
