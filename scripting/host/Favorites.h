//===- scripting/host/Favorites.h - The script collection "Favorites" ----===//
//
// DocRoot is a live collection over one section of the favourites model:
// the standard favourites that are shown ("standard") or the favourites
// the user added ("user"). Its entries are new Thumbnails of the
// favourites' nodes; its methods add, insert, remove, enable and disable
// favourites, add child entries, attach a workspace to a favourite and ask
// the model. A fixed root keeps its section; a changeable one switches when
// a script writes "section". The root keeps no entries of its own: every
// length, index and method asks the model at that moment.
//
// The model is the process-wide one and is not owned. Main thread only
// (the model takes its own lock).
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_FAVORITES_H
#define SCRIPTING_HOST_FAVORITES_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraUI {
class PlacesModel;
} // namespace KelvraUI

namespace KelvraScripting {

class DocRoot : public NbCore::LiveCollection {
public:
  enum : int32_t { kStandard = 0, kUser = 2 };

  /// A fixed root over the section.
  DocRoot(KelvraUI::PlacesModel* model, int32_t section);
  /// A changeable root, starting with the user favourites.
  explicit DocRoot(KelvraUI::PlacesModel* model);
  /// The class's member table.
  static const NbCore::LivePropertyInfo* MemberTable();

  int32_t Section() const { return fSection; }

  int32_t getLength(uint32_t& out) override;
  int32_t getByIndex(uint32_t index, NbCore::Variant& result) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

private:
  int32_t CallMethod(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t AssociateWorkspace(const NbCore::Array& arguments, NbCore::Variant& result);

  NbCore::LivePropertyManager fManager;
  KelvraUI::PlacesModel* fModel;
  int32_t fSection;
  bool fFixed;
};

} // namespace KelvraScripting

#endif
