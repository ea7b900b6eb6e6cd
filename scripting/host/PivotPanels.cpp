//===- scripting/host/PivotPanels.cpp - The inspector's script panels ----===//

#include "scripting/host/PivotPanels.h"

#include <map>

#include "scripting/host/Panelettes.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"

namespace KelvraScripting {

using KelvraUI::PanelModel;
using KelvraUI::PanelModelRef;
using KelvraUI::PivotViewPanelRegistry;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// The last two named rows are methods and are answered by CallMember(); the rows above them are
// properties. Ids are four characters long, so short ones such as "vis " carry a blank that the
// case labels must repeat.
const NbCore::LivePropertyInfo kPanelMembers[] = {
    {"displayInInspector", MemberID("dsiv"), 0x10062, "Boolean"},
    {"displayTitle", MemberID("dspt"), 0x10061, "String"},
    {"flyoutMenuId", MemberID("fmid"), 0x10061, "String"},
    {"minimized", MemberID("min "), 0x10062, "Boolean"},
    {"panelettes", MemberID("pnlt"), 0x10061, "Array"},
    {"sortPosition", MemberID("spos"), 0x10062, "Number"},
    {"title", MemberID("titl"), 0x10062, "String"},
    {"visible", MemberID("vis "), 0x10061, "Boolean"},
    {"wide", MemberID("wide"), 0x10062, "Boolean"},
    {"registerPanelette", MemberID("rplt"), 0x10065, "Boolean,panelette:Object"},
    {"unregisterPanelette", MemberID("uplt"), 0x10065, "Boolean,panelette:Object"},
    {nullptr, 0, 0, nullptr},
};

// A number outside 1 to 100 becomes 1 and is not moved to the nearer end: 100 stays 100, but 101
// gives 1, as does 0.
int32_t SortPosition(int32_t n) {
  return n >= 1 && n <= 100 ? n : 1;
}

/// The registering objects, one per registered model; never destroyed, so
/// that no object is released after the script library has gone.
std::map<const PanelModel*, Variant>& Registrants() {
  // The key is a bare pointer and keeps nothing alive. It is the stored panel object that shares
  // ownership of its model, so an entry has to go when its panel leaves the registry.
  static auto* held = new std::map<const PanelModel*, Variant>();
  return *held;
}

// Gives null for a value that is no panelette and also for a panelette without a model, so callers
// may use GetModel() on the answer unchecked.
PaneletteObject* PaneletteArgument(const Variant& value) {
  auto* panelette = dynamic_cast<PaneletteObject*>(value.getLiveObject());
  return panelette && panelette->GetModel() ? panelette : nullptr;
}

} // namespace

PivotPanel::PivotPanel() : PivotPanel("PivotPanel", nullptr) {}

PivotPanel::PivotPanel(const PanelModelRef& model) : PivotPanel("PivotPanel", model) {}

// The constructors all end here, and none of them sets the model's hide hook; only initialize()
// does. An object made around a registered model therefore leaves the hook with the object that
// set it.
PivotPanel::PivotPanel(const char* className, const PanelModelRef& model)
    : ScriptClass(className, kPanelMembers), fModel(model) {}

// The comparison with this matters because several objects can share a model: when a passing
// wrapper dies, the hook of the object that made the panel must stay.
PivotPanel::~PivotPanel() {
  // The model may outlive this object in other panel objects: its hook
  // must not reach this one any more.
  if (fModel && fModel->hideCallbackData == this) {
    fModel->hideCallback = nullptr;
    fModel->hideCallbackData = nullptr;
  }
}

InspectorPanel::InspectorPanel() : PivotPanel("InspectorPanel", nullptr) {}

InspectorPanel::InspectorPanel(const PanelModelRef& model) : PivotPanel("InspectorPanel", model) {}

int32_t PivotPanel::initialize(const Array& args, NbCore::Error* error) {
  const uint32_t n = args.length();
  if (n == 0) {
    return kScriptBadArguments;
  }
  return RunGuarded(
      [&]() -> int32_t {
        // Only the title is required. Left-out arguments make a visible panel that is not wide and
        // has order 0. That 0 does not go through SortPosition(), so it can only come from leaving
        // the argument out; a script that passes 0 gets 1.
        const CString title = ScriptValueText(args[0]);
        const CString display = n > 1 ? ScriptValueText(args[1]) : CString();
        const bool visible = n > 2 ? args[2].getBool() : true;
        const bool wide = n > 3 ? args[3].getBool() : false;
        const int32_t order = n > 4 ? SortPosition(args[4].getInteger()) : 0;
        PanelModelRef model = PanelModel::Make(title, display, visible, wide, order);
        if (!model) {
          return kScriptFailed;
        }
        // The model gets this object's address without a reference to it. While the panel is
        // registered, Registrants() keeps the object alive; after that the destructor takes the
        // address back.
        model->hideCallback = &PivotPanel::HidePanelForThumbnail;
        model->hideCallbackData = this;
        fModel = model;
        return 0;
      },
      nullptr, error);
}

int32_t PivotPanel::GetMember(uint32_t id, Variant& result) {
  // Unlike a panelette, a panel without a model serves no property at all: reads and writes answer
  // kNotServed.
  if (!fModel) {
    return kNotServed;
  }
  switch (id) {
  case MemberID("dsiv"): result.setBool(fModel->displayInInspectorView); return 0;
  case MemberID("vis "): result.setBool(fModel->active); return 0;
  case MemberID("wide"): result.setBool(fModel->wide); return 0;
  case MemberID("dspt"): result.setString(ToNbString(fModel->titleTemplate)); return 0;
  case MemberID("titl"): result.setString(ToNbString(fModel->name)); return 0;
  case MemberID("fmid"): result.setString(ToNbString(fModel->GetFlyoutMenuID())); return 0;
  case MemberID("spos"): result.setDouble(fModel->orderID); return 0;
  case MemberID("pnlt"): {
    Array items;
    for (const auto& panelette : fModel->panelettes) {
      // Null entries and kinds outside kText to kIcon are left out, so the script's array can be
      // shorter than the model's list. The kind test also keeps MakePaneletteObject() from turning
      // an unknown kind into a text panelette.
      if (!panelette || panelette->kind < KelvraUI::PaneletteModel::kText ||
          panelette->kind > KelvraUI::PaneletteModel::kIcon) {
        continue;
      }
      Variant item;
      SetNewObject(item, MakePaneletteObject(panelette));
      items.append(item);
    }
    result.setArray(items);
    return 0;
  }
  default: return kNotServed;
  }
}

int32_t PivotPanel::PutMember(uint32_t id, const Variant& value) {
  if (!fModel) {
    return kNotServed;
  }
  switch (id) {
  case MemberID("dsiv"): fModel->displayInInspectorView = value.getBool(); return 0;
  case MemberID("wide"): fModel->wide = value.getBool(); return 0;
  case MemberID("spos"): fModel->orderID = SortPosition(value.getInteger()); return 0;
  case MemberID("titl"): {
    PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
    if (!registry) {
      return kScriptFailed;
    }
    const CString title = ScriptValueText(value);
    // The registry finds panels by name, so a registered panel is taken out while it still has its
    // old title and is added again with the new one. A panel that is not registered is just
    // renamed.
    const PanelModelRef registered = registry->FindPanel(fModel->name);
    if (registered) {
      registry->RemovePanel(registered);
      fModel->name = title;
      registry->AddPanel(registered);
    } else {
      fModel->name = title;
    }
    return 0;
  }
  default: return kNotServed;
  }
}

int32_t PivotPanel::CallMember(uint32_t id, const Array& args, Variant& result) {
  if (id != MemberID("rplt") && id != MemberID("uplt")) {
    return kNotServed;
  }
  if (args.length() != 1) {
    return kScriptBadArguments;
  }
  // The answer starts as false, so a panel without a model or an argument that is no panelette
  // gives false and not a script error. Only a wrong number of arguments is an error.
  result.setBool(false);
  PaneletteObject* panelette = PaneletteArgument(args[0]);
  if (!fModel || !panelette) {
    return 0;
  }
  const CString name = panelette->GetModel()->name;
  if (id == MemberID("rplt")) {
    // Names are unique within a panel: registering a second panelette with a name already held
    // gives false and leaves the first in place.
    if (!fModel->ContainsPanelette(name)) {
      fModel->AddPanelette(panelette->GetModel());
      // The answer comes from asking the model again, not from assuming that the change took
      // effect; the removal below does the same.
      result.setBool(fModel->ContainsPanelette(name));
    }
  } else if (fModel->ContainsPanelette(name)) {
    fModel->RemovePanelette(name);
    result.setBool(!fModel->ContainsPanelette(name));
  }
  return 0;
}

bool PivotPanel::HidePanelForThumbnail(const KelvraUI::InspectorNodeRef& node, void* data) {
  auto* panel = static_cast<PivotPanel*>(data);
  RiReravi::Engine* engine = GetScriptEngine();
  if (!panel || !engine) {
    return false;
  }
  // The hook may unregister the panel and so release the object.
  panel->addRef();
  Array arguments;
  Variant thumbnail;
  SetNewThumbnail(thumbnail, node);
  arguments.append(thumbnail);
  Variant result;
  NbCore::Error error;
  uint32_t id = 0;
  int32_t kind = 0;
  Variant hook;
  // A script can supply the hook as a function object stored in the property or as a method of the
  // panel. A stored object is run through its "execute" member; without one, the panel is asked to
  // invoke the method by name.
  if (panel->getIDForName(String("hidePanelForThumbnail"), id, kind, 0x10000) == 0) {
    panel->get(id, hook, nullptr);
  }
  CString context;
  if (NbCore::LiveObject* object = hook.getLiveObject()) {
    uint32_t execute = 0;
    if (object->getIDForName(String("execute"), execute, kind, 0x10000) == 0) {
      object->call(execute, arguments, result, &error);
    }
    context = ToCString(object->getClassName());
  } else {
    panel->invoke(String("hidePanelForThumbnail"), arguments, result, &error);
    context = ToCString(panel->getClassName());
  }
  const bool clean = ReportScriptError(engine, context, false);
  // This balances the addRef() above and may destroy the panel, so the class name was copied
  // before it and the line after it reads only locals.
  panel->release();
  // The answer is true only if the error report came back true and the hook returned a defined
  // value that reads as true. A hook that returns nothing gives false.
  return clean && result.getType() != Variant::kUndefined && result.getBool();
}

// The app object's registration -------------------------------------------------------------------

Variant RegisteredPanelsToArray(bool pivot) {
  // Each call wraps the registered models in new objects of the class asked for, so two reads give
  // different objects that share their models.
  Array items;
  for (const PanelModelRef& model : PivotViewPanelRegistry::Instance()->Panels()) {
    Variant item;
    SetNewObject(item, pivot ? new PivotPanel(model) : new InspectorPanel(model));
    items.append(item);
  }
  Variant result;
  result.setArray(items);
  return result;
}

bool RegisterPanelObject(const Variant& value) {
  auto* panel = dynamic_cast<PivotPanel*>(value.getLiveObject());
  PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
  // The name is what must be free: a second panel with the title of a registered one is refused,
  // even if it has a model of its own.
  if (!panel || !panel->GetModel() || registry->FindPanel(panel->GetModel()->name)) {
    return false;
  }
  const PanelModelRef& model = panel->GetModel();
  // The object is stored before the panel is added, so it is already kept alive if the registry's
  // listeners call its hook during AddPanel(). The entry is taken out again if the registry did
  // not keep the panel.
  Registrants()[model.get()] = value;
  registry->AddPanel(model);
  const bool held = registry->ContainsPanel(model);
  if (!held) {
    Registrants().erase(model.get());
  }
  return held;
}

bool UnregisterPanelObject(const Variant& value) {
  auto* panel = dynamic_cast<PivotPanel*>(value.getLiveObject());
  PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
  // The lookup goes by name, so a script can unregister through any object whose model has that
  // name, such as one read from the app's list, and not only through the one it registered.
  const PanelModelRef registered = panel && panel->GetModel() ? registry->FindPanel(panel->GetModel()->name) : nullptr;
  if (!registered) {
    return false;
  }
  registry->RemovePanel(registered);
  const bool gone = !registry->FindPanel(registered->name);
  if (gone) {
    // Released last: the object may hold the model's only other owner.
    Variant keep = Registrants()[registered.get()];
    // If no script object was stored for the model, the lookup above made an empty entry, and this
    // removes it too. The local panel reference still owns the model when the kept object is
    // released at the end of the block.
    Registrants().erase(registered.get());
  }
  return gone;
}

} // namespace KelvraScripting
