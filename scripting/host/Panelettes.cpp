//===- scripting/host/Panelettes.cpp - The inspector's script panelettes -===//

#include "scripting/host/Panelettes.h"

#include <list>

#include "scripting/host/PivotPanels.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using KelvraUI::PaneletteModel;
using KelvraUI::PaneletteRowSources;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// The same limit holds for reading pairs from a script and for handing them back, and for the
// items of an icon list's four-argument form.
constexpr uint32_t kPairLimit = 42;

// The row with the null name ends the table. The ids are the ones GetMember() and PutMember()
// switch on, so a new row also needs a case there; otherwise the member answers kNotServed.
const NbCore::LivePropertyInfo kTextMembers[] = {
    {"keyValuePairs", MemberID("kvpr"), 0x10062, "Array"},
    {"thumbnails", MemberID("thum"), 0x10062, "Array"},
    {"titleMarkup", MemberID("titl"), 0x10062, "string"},
    {"name", MemberID("name"), 0x10062, "string"},
    {nullptr, 0, 0, nullptr},
};

// "textPosition" is the one member beyond the text panelette's; ThumbnailPanelette serves it in
// its own overrides before it asks the base class.
const NbCore::LivePropertyInfo kThumbnailMembers[] = {
    {"keyValuePairs", MemberID("kvpr"), 0x10062, "Array"},
    {"textPosition", MemberID("tpos"), 0x10062, "string"},
    {"thumbnails", MemberID("thum"), 0x10062, "Array"},
    {"titleMarkup", MemberID("titl"), 0x10062, "string"},
    {"name", MemberID("name"), 0x10062, "string"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kIconListMembers[] = {
    {"keyValuePairs", MemberID("kvpr"), 0x10062, "Array"},
    {"rows", MemberID("rows"), 0x10062, "Array"},
    {"titleMarkup", MemberID("titl"), 0x10062, "string"},
    {"name", MemberID("name"), 0x10062, "string"},
    {nullptr, 0, 0, nullptr},
};

// The answer of getArray() is dropped on purpose of the callers' loops: they take an Array by
// value and need no branch of their own for a value that is none.
Array ArrayOf(const Variant& value) {
  Array array;
  value.getArray(array);
  return array;
}

/// The nodes of the array's Thumbnail entries, in order.
std::list<KelvraUI::InspectorNodeRef> ThumbnailNodes(const Variant& value) {
  std::list<KelvraUI::InspectorNodeRef> nodes;
  const Array array = ArrayOf(value);
  for (uint32_t i = 0; i < array.length(); ++i) {
    // The cast gives null for a plain value and for an object of another class, and both are
    // passed over, as is a thumbnail without a node. The list can so be shorter than the array:
    // two thumbnails with a text between them give two nodes.
    const auto* thumbnail = dynamic_cast<const ThumbnailBase*>(array[i].getLiveObject());
    if (thumbnail && thumbnail->GetNode()) {
      nodes.push_back(thumbnail->GetNode());
    }
  }
  return nodes;
}

/// Pairs from arrays of key and value, at most the first 42 entries.
PaneletteRowSources PairsOf(const Variant& value) {
  PaneletteRowSources pairs;
  const Array array = ArrayOf(value);
  // The limit counts entries looked at. With 50 entries of which the first is malformed, entries 1
  // to 41 give 41 pairs, and entry 42 is not read to make up for the lost one.
  for (uint32_t i = 0; i < array.length() && i < kPairLimit; ++i) {
    Array pair;
    // An entry needs at least a key and a value; further elements in it are ignored.
    if (!array[i].getArray(pair) || pair.length() < 2) {
      continue;
    }
    pairs.emplace_back(ScriptValueText(pair[0]), ScriptValueText(pair[1]));
  }
  return pairs;
}

// The counterpart of PairsOf(): each pair becomes an array of two texts. The arrays are built anew
// on each read, so a script that changes one does not change the model; it has to assign the array
// back to the member.
Variant PairsToArray(const PaneletteRowSources& pairs) {
  Array items;
  for (size_t i = 0; i < pairs.size() && i < kPairLimit; ++i) {
    Array pair;
    pair.append(ToVariant(pairs[i].first));
    pair.append(ToVariant(pairs[i].second));
    Variant entry;
    entry.setArray(pair);
    items.append(entry);
  }
  Variant result;
  result.setArray(items);
  return result;
}

/// The model from the name, title, pairs and either the nodes or, with
/// none, the thumbnails text.
boost::shared_ptr<PaneletteModel> MakeModel(int32_t kind, const CString& name, const CString& title,
                                            const std::list<KelvraUI::InspectorNodeRef>& nodes,
                                            const CString& thumbnailsText, const PaneletteRowSources& pairs,
                                            const CString* textPosition) {
  // The pointer doubles as the choice of factory: only ThumbnailPanelette passes a text position,
  // the other two classes pass null. In both branches any node at all wins over the text, which is
  // then dropped.
  if (textPosition) {
    return nodes.empty()
               ? PaneletteModel::ThumbnailForTarget(kind, name, title, thumbnailsText, *textPosition, pairs)
               : PaneletteModel::ThumbnailForNodes(kind, name, title, nodes, *textPosition, pairs);
  }
  return nodes.empty() ? PaneletteModel::ForTarget(kind, name, title, thumbnailsText, pairs)
                       : PaneletteModel::ForNodes(kind, name, title, nodes, pairs);
}

/// Reads object[name] through the engine; false when absent.
bool ReadProperty(RiReravi::Engine& engine, const Variant& object, const char* name, Variant& out) {
  // The output is cleared first because callers reuse one Variant for several reads; without this,
  // a value from an earlier property could pass for the one asked for now.
  out.doErase();
  return engine.getProperty(object, Variant(NbCore::String(name)), out, 0) && out.getType() != Variant::kUndefined;
}

} // namespace

// Shared members ----------------------------------------------------------------------------------

int32_t PaneletteObject::GetMember(uint32_t id, Variant& result) {
  // Whether the class serves pairs is tested before the model is. An icon list therefore answers
  // kNotServed for "keyValuePairs" and "thumbnails" even while it has no model, whereas a served
  // member without a model answers 0 and leaves the result untouched.
  const bool pairs = HasPairMembers();
  switch (id) {
  case MemberID("name"):
    if (fModel) {
      result.setString(ToNbString(fModel->name));
    }
    return 0;
  case MemberID("titl"):
    if (fModel) {
      result.setString(ToNbString(fModel->titleTemplate));
    }
    return 0;
  case MemberID("kvpr"):
    if (!pairs) {
      return kNotServed;
    }
    if (fModel) {
      result = PairsToArray(fModel->rowSources);
    }
    return 0;
  case MemberID("thum"):
    if (!pairs) {
      return kNotServed;
    }
    if (fModel) {
      Array items;
      // Only stored nodes are listed. When the model holds none, the script gets an empty array,
      // not the text the thumbnails may have been given as.
      for (const KelvraUI::InspectorNodeRef& node : fModel->nodes) {
        AppendThumbnail(items, node);
      }
      result.setArray(items);
    }
    return 0;
  default: return kNotServed;
  }
}

// A put on an object without a model answers 0 and changes nothing. "thumbnails" has no case here,
// so its nodes are fixed once initialize() has made the model.
int32_t PaneletteObject::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("name"):
    if (fModel) {
      // A rename cannot simply set the name, because panels look their panelettes up by name;
      // RenamePanelette() takes the model out of them and puts it back around the change.
      RenamePanelette(fModel, value);
    }
    return 0;
  case MemberID("titl"):
    if (fModel) {
      fModel->SetTitleTemplate(ScriptValueText(value));
    }
    return 0;
  case MemberID("kvpr"):
    if (!HasPairMembers()) {
      return kNotServed;
    }
    if (fModel) {
      fModel->SetRows(PairsOf(value));
    }
    return 0;
  default: return kNotServed;
  }
}

// TextPanelette -----------------------------------------------------------------------------------

TextPanelette::TextPanelette() : PaneletteObject("TextPanelette", kTextMembers, nullptr) {}

TextPanelette::TextPanelette(const ModelRef& model) : PaneletteObject("TextPanelette", kTextMembers, model) {}

// Fewer than four arguments are refused before the model is touched; arguments after the fourth
// are ignored.
int32_t TextPanelette::initialize(const Array& args, NbCore::Error*) {
  if (args.length() < 4) {
    return kScriptBadArguments;
  }
  // The thumbnails argument is read in two ways, as an array of objects and as text. MakeModel()
  // uses the text only if the array reading found no node.
  fModel = MakeModel(PaneletteModel::kText, ScriptValueText(args[0]), ScriptValueText(args[1]),
                     ThumbnailNodes(args[2]), ScriptValueText(args[2]), PairsOf(args[3]), nullptr);
  return 0;
}

// ThumbnailPanelette ------------------------------------------------------------------------------

ThumbnailPanelette::ThumbnailPanelette() : PaneletteObject("ThumbnailPanelette", kThumbnailMembers, nullptr) {}

ThumbnailPanelette::ThumbnailPanelette(const ModelRef& model)
    : PaneletteObject("ThumbnailPanelette", kThumbnailMembers, model) {}

int32_t ThumbnailPanelette::initialize(const Array& args, NbCore::Error*) {
  if (args.length() < 4) {
    return kScriptBadArguments;
  }
  CString position("below");
  if (args.length() >= 5) {
    position = ScriptValueText(args[4]);
    // The comparison is exact, so "Right" is refused. The check comes before the model is made,
    // and a refused call leaves the object's earlier model, if any, in place.
    if (position != CString("right") && position != CString("below")) {
      return kScriptBadArguments;
    }
  }
  fModel = MakeModel(PaneletteModel::kThumbnail, ScriptValueText(args[0]), ScriptValueText(args[1]),
                     ThumbnailNodes(args[2]), ScriptValueText(args[2]), PairsOf(args[3]), &position);
  return 0;
}

// Only the text position is handled here; every other id must go on to the base class, or the
// shared members would be lost for this class.
int32_t ThumbnailPanelette::GetMember(uint32_t id, Variant& result) {
  if (id == MemberID("tpos")) {
    if (fModel) {
      result.setString(ToNbString(fModel->textPosition));
    }
    return 0;
  }
  return PaneletteObject::GetMember(id, result);
}

int32_t ThumbnailPanelette::PutMember(uint32_t id, const Variant& value) {
  if (id == MemberID("tpos")) {
    if (fModel) {
      fModel->SetTextPosition(ScriptValueText(value));
    }
    return 0;
  }
  return PaneletteObject::PutMember(id, value);
}

// IconListPanelette -------------------------------------------------------------------------------

IconListPanelette::IconListPanelette() : PaneletteObject("IconListPanelette", kIconListMembers, nullptr) {}

IconListPanelette::IconListPanelette(const ModelRef& model)
    : PaneletteObject("IconListPanelette", kIconListMembers, model) {}

// The argument count picks the form: exactly three means an array of row objects, four or more
// means thumbnails and items apart. The model is assigned at the very end, so a refused call
// leaves the old one.
int32_t IconListPanelette::initialize(const Array& args, NbCore::Error*) {
  const uint32_t n = args.length();
  if (n < 3) {
    return kScriptBadArguments;
  }
  const CString name = ScriptValueText(args[0]);
  const CString title = ScriptValueText(args[1]);
  std::list<KelvraUI::InspectorNodeRef> nodes;
  PaneletteRowSources pairs;
  CString thumbnailsText;
  if (n == 3) {
    const Array rows = ArrayOf(args[2]);
    // All rows are checked before any is read, so one bad entry refuses the whole call with
    // kScriptBadValue.
    for (uint32_t i = 0; i < rows.length(); ++i) {
      if (rows[i].getType() != Variant::kScriptObject) {
        return kScriptBadValue;
      }
    }
    // Without an engine the row objects cannot be read; the model is then still made, with its
    // name and title but no nodes or pairs.
    if (RiReravi::Engine* engine = GetScriptEngine()) {
      for (uint32_t i = 0; i < rows.length(); ++i) {
        Variant value;
        if (ReadProperty(*engine, rows[i], "icon", value)) {
          const auto* thumbnail = dynamic_cast<const ThumbnailBase*>(value.getLiveObject());
          if (thumbnail && thumbnail->GetNode()) {
            nodes.push_back(thumbnail->GetNode());
          }
        }
        CString key;
        CString text;
        if (ReadProperty(*engine, rows[i], "text1", value)) {
          key = ScriptValueText(value);
        }
        if (ReadProperty(*engine, rows[i], "text2", value)) {
          text = ScriptValueText(value);
        }
        // A pair is added for each row, even when both texts are absent, so the number of pairs
        // equals the number of rows. A missing text stays empty because key and text are fresh in
        // each pass.
        pairs.emplace_back(key, text);
      }
    }
  } else {
    nodes = ThumbnailNodes(args[2]);
    thumbnailsText = ScriptValueText(args[2]);
    const Array items = ArrayOf(args[3]);
    // The first item decides how all are read. If it is a string, every item becomes a row with an
    // empty key and the item's text as its value; otherwise items must be arrays of at least two
    // elements, and others are skipped.
    const bool texts = items.length() > 0 && items[0].getType() == Variant::kString;
    for (uint32_t i = 0; i < items.length() && i < kPairLimit; ++i) {
      if (texts) {
        pairs.emplace_back(CString(), ScriptValueText(items[i]));
        continue;
      }
      Array pair;
      if (items[i].getArray(pair) && pair.length() >= 2) {
        pairs.emplace_back(ScriptValueText(pair[0]), ScriptValueText(pair[1]));
      }
    }
  }
  fModel = MakeModel(PaneletteModel::kIcon, name, title, nodes, thumbnailsText, pairs, nullptr);
  return 0;
}

int32_t IconListPanelette::GetMember(uint32_t id, Variant& result) {
  if (id != MemberID("rows")) {
    return PaneletteObject::GetMember(id, result);
  }
  if (!fModel) {
    return 0;
  }
  RiReravi::Engine* engine = GetScriptEngine();
  // Rows are rebuilt from the stored nodes and need the engine to make their objects. A model
  // without nodes therefore answers kScriptBadValue instead of rows that hold texts only.
  if (fModel->nodes.empty() || !engine) {
    return kScriptBadValue;
  }
  // Row i carries the i-th stored thumbnail and the i-th stored pair.
  Array rows;
  auto node = fModel->nodes.begin();
  // The pairs set the number of rows. With three pairs and two nodes, the third row has its texts
  // but no "icon" property; nodes beyond the last pair do not show.
  for (size_t i = 0; i < fModel->rowSources.size(); ++i) {
    Variant row(0, NbCore::String("Object"), nullptr);
    // A failure here gives up the whole read: the rows made so far are dropped and the result is
    // not set.
    if (!engine->createObject(row, 1)) {
      return kScriptFailed;
    }
    if (node != fModel->nodes.end()) {
      Variant icon;
      SetNewThumbnail(icon, *node++);
      engine->putProperty(row, Variant(NbCore::String("icon")), icon, 0);
    }
    // Key and value go back under the names initialize() read them from, "text1" and "text2", so a
    // script can pass the rows on to a new panelette.
    engine->putProperty(row, Variant(NbCore::String("text1")), ToVariant(fModel->rowSources[i].first), 0);
    engine->putProperty(row, Variant(NbCore::String("text2")), ToVariant(fModel->rowSources[i].second), 0);
    rows.append(row);
  }
  result.setArray(rows);
  return 0;
}

// Renaming ----------------------------------------------------------------------------------------

void RenamePanelette(const PaneletteObject::ModelRef& model, const Variant& name) {
  RiReravi::Engine* engine = GetScriptEngine();
  Variant app;
  if (!model || !engine || !engine->getGlobal(NbCore::String("app"), app) || !app.isObject()) {
    return;
  }
  Variant listed;
  Array panels;
  engine->getProperty(app, Variant(NbCore::String("inspectorPanels")), listed, 0);
  listed.getArray(panels);
  // This must be a copy: SetName() in the loop changes the model's own name, while the lookups
  // still need the old one.
  const CString oldName = model->name;
  const CString newName = ScriptValueText(name);
  KelvraUI::PivotViewPanelRegistry* registry = KelvraUI::PivotViewPanelRegistry::Instance();
  bool held = false;
  for (uint32_t i = 0; i < panels.length(); ++i) {
    // Both panel classes pass this cast, since InspectorPanel derives from PivotPanel. Entries of
    // other kinds, and panels without a model, are passed over.
    const auto* object = dynamic_cast<const PivotPanel*>(panels[i].getLiveObject());
    const KelvraUI::PanelModelRef panel = object ? object->GetModel() : nullptr;
    if (!panel || !panel->ContainsPanelette(oldName)) {
      continue;
    }
    held = true;
    // The order matters: the panelette leaves the panel under its old name, takes the new one, and
    // only then goes back in, so the panel does not hold it while its name changes.
    panel->RemovePanelette(oldName);
    model->SetName(newName);
    panel->AddPanelette(model);
    if (registry->ContainsPanel(panel)) {
      registry->RemovePanel(panel);
      registry->AddPanel(panel);
    }
  }
  // A panelette that no listed panel holds still gets its name, with no panel to update.
  if (!held) {
    model->SetName(newName);
  }
}

// Each call makes another object around the same model, so a change made through one shows in the
// others. A kind that is neither thumbnail nor icon becomes a TextPanelette.
PaneletteObject* MakePaneletteObject(const PaneletteObject::ModelRef& model) {
  if (!model) {
    return nullptr;
  }
  switch (model->kind) {
  case PaneletteModel::kThumbnail: return new ThumbnailPanelette(model);
  case PaneletteModel::kIcon: return new IconListPanelette(model);
  default: return new TextPanelette(model);
  }
}

} // namespace KelvraScripting
