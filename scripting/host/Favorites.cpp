//===- scripting/host/Favorites.cpp - The script collection "Favorites" --===//

#include "scripting/host/Favorites.h"

#include <iterator>
#include <memory>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/panels/PlacesList.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/Workspaces.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CProcessEvent.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"

namespace KelvraScripting {

using KelvraUI::PlaceEntry;
using KelvraUI::PlacesModel;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// Presents one section of the user's places, "user" or "standard", to scripts as a collection. It
// keeps no list of its own: length, items and methods ask the places model each time, so changes
// made elsewhere show at once. Property access and method calls run inside RunGuarded(), and calls
// are then dispatched by member id in CallMethod(). The model may be null, in which case the
// collection is empty and changes do nothing.
const NbCore::LivePropertyInfo kFavoritesMembers[] = {
    {"section", MemberID("sect"), 0x10062, "String"},
    {"add", MemberID("add "), 0x65, "Boolean"},
    {"addChild", MemberID("slot"), 0x65, "Boolean,parent:Thumbnail,child:Thumbnail"},
    {"associateWorkspace", MemberID("awsp"), 0x65, "Boolean,thumb:Thumbnail,workspace:String"},
    {"clearAll", MemberID("clr "), 0x65, "undefined"},
    {"contains", MemberID("cnts"), 0x65, "Boolean"},
    {"disable", MemberID("dabl"), 0x65, "undefined"},
    {"enable", MemberID("nabl"), 0x65, "undefined"},
    {"getChildren", MemberID("gkds"), 0x65, "Array,uri:String"},
    {"insert", MemberID("ins "), 0x65, "Boolean"},
    {"remove", MemberID("rmv "), 0x65, "Boolean"},
    {nullptr, 0, 0, nullptr},
};

using NodeRef = PlacesModel::NodeRef;

/// The value's text as the library converts it.
CString TextOf(const Variant& value) { return ToCString(value.toString()); }

/// The uri of a Thumbnail's node; empty for anything else.
CString ThumbnailUri(const Variant& value) {
  ThumbnailBase* thumbnail = nullptr;
  // The code is tested first because the pointer is set only when the conversion succeeds.
  if (GetScriptArgument(value, thumbnail) != 0 || !thumbnail->GetNode()) {
    return CString();
  }
  return thumbnail->GetNode()->GetURI();
}

/// The uri of a Thumbnail with a node, else the value's text.
CString UriOf(const Variant& value) {
  // Lets methods accept either a Thumbnail or a plain URI text. A Thumbnail without a node falls
  // through to its text.
  const CString uri = ThumbnailUri(value);
  return uri.NotEmpty() ? uri : TextOf(value);
}

/// A result that holds a boolean.
void SetBool(Variant& result, bool value) { result.setBool(value); }


} // namespace

const NbCore::LivePropertyInfo* DocRoot::MemberTable() {
  return kFavoritesMembers;
}

// Any section value other than kStandard becomes kUser. An object made this way is fixed: put()
// ignores later writes to "section".
DocRoot::DocRoot(PlacesModel* model, int32_t section)
    : NbCore::LiveCollection(String("Favorites"), 0, true), fManager(kFavoritesMembers), fModel(model),
      fSection(section == kStandard ? kStandard : kUser), fFixed(true) {
  // The base class finds members through this pointer, which refers to this object's own manager.
  fProperties = &fManager;
}

// Starts on the user section, and clearing fFixed lets scripts switch it.
DocRoot::DocRoot(PlacesModel* model) : DocRoot(model, kUser) { fFixed = false; }

int32_t DocRoot::getLength(uint32_t& out) {
  // GetPlaceCount() takes a flag for the user section, while the other model calls take the
  // section itself.
  out = fModel ? static_cast<uint32_t>(fModel->GetPlaceCount(fSection == kUser)) : 0;
  return 0;
}

int32_t DocRoot::getByIndex(uint32_t index, Variant& result) {
  uint32_t length = 0;
  getLength(length);
  // Also covers a null model, whose length is 0, so fModel can be used below.
  if (index >= length) {
    return kScriptIndexRange;
  }
  NodeRef node = fModel->ResolvePlaceNode(fSection, static_cast<int32_t>(index));
  SetNewThumbnail(result, node);
  return 0;
}

int32_t DocRoot::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  const int32_t code = RunGuarded(
      [&] {
        if (id == MemberID("sect")) {
          result.setString(String(fSection == kStandard ? "standard" : "user"));
          return 0;
        }
        return NbCore::LiveCollection::get(id, result, error);
      },
      &result, error);
  return setError(code, id, error, false);
}

// Only "section" is handled here. A write to a fixed collection, or a word other than "standard"
// and "user", changes nothing and still returns 0, so the script sees no error.
int32_t DocRoot::put(uint32_t id, const Variant& value, NbCore::Error* error) {
  return RunGuarded(
      [&] {
        if (id != MemberID("sect")) {
          return NbCore::LiveCollection::put(id, value, error);
        }
        if (fFixed) {
          return 0;
        }
        // Converted in a copy, since doToString() changes the variant in place and the argument is
        // const.
        Variant text = value;
        if (text.getType() != Variant::kString) {
          text.doToString(10);
        }
        const std::string section = ToStdString(text.getString());
        if (section == "standard") {
          fSection = kStandard;
        } else if (section == "user") {
          fSection = kUser;
        }
        return 0;
      },
      nullptr, error);
}

int32_t DocRoot::call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) {
  // Ids outside the member table belong to the general object methods.
  if (!fManager.findByID(id)) {
    return NbCore::LiveObject::call(id, arguments, result, error);
  }
  return RunGuarded([&] { return CallMethod(id, arguments, result); }, &result, error);
}

// Methods that report success compare the section's place count before and after, so the boolean
// tells whether the list really changed, whatever the model decided.
int32_t DocRoot::CallMethod(uint32_t id, const Array& args, Variant& result) {
  const uint32_t count = args.length();
  ThumbnailBase* thumbnail = nullptr;
  switch (id) {
  case MemberID("add "): {
    // A missing argument and a failed conversion leave through the same return, each with its own
    // code.
    if (const int32_t code = count ? GetScriptArgument(args[0], thumbnail) : kScriptBadArguments) {
      return code;
    }
    const NodeRef node = thumbnail->GetNode();
    // Only containers can become places. For other nodes the result is left unset and no error is
    // raised.
    if (node && node->IsContainer() && fModel) {
      const int32_t before = fModel->GetPlaceCount(fSection == kUser);
      fModel->AddPlace(fSection, node);
      SetBool(result, fModel->GetPlaceCount(fSection == kUser) > before);
    }
    return 0;
  }
  case MemberID("ins "): {
    if (const int32_t code = count ? GetScriptArgument(args[0], thumbnail) : kScriptBadArguments) {
      return code;
    }
    if (!fModel) {
      return 0;
    }
    const int32_t before = fModel->GetPlaceCount(fSection == kUser);
    // Appending is the default. A number is used as the index, and a Thumbnail means the position
    // of its place.
    int32_t position = before;
    int32_t answer = 0;
    if (count > 1) {
      if (args[1].getType() == Variant::kNumber) {
        position = args[1].getInteger();
      } else if (args[1].getLiveObject()) {
        ThumbnailBase* other = nullptr;
        if (GetScriptArgument(args[1], other) == 0) {
          position = fModel->IndexOfPlace(fSection, other->GetNode() ? other->GetNode()->GetURI() : CString());
        } else {
          // An object of another class doesn't stop the insertion: the node is appended and this
          // code is returned afterwards.
          answer = kScriptWrongClass;
        }
      }
    }
    // An index outside the list appends.
    if (position < 0 || position > before) {
      position = before;
    }
    fModel->InsertPlaceAt(fSection, position, thumbnail->GetNode());
    SetBool(result, fModel->GetPlaceCount(fSection == kUser) > before);
    return answer;
  }
  case MemberID("rmv "): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    if (fModel) {
      const int32_t before = fModel->GetPlaceCount(fSection == kUser);
      // Removal goes by URI and names no section, while the counts around it cover only this
      // collection's section.
      fModel->RemovePlace(UriOf(args[0]));
      SetBool(result, fModel->GetPlaceCount(fSection == kUser) < before);
    }
    return 0;
  }
  case MemberID("dabl"):
  case MemberID("nabl"):
    if (count != 1) {
      return kScriptBadArguments;
    }
    if (fModel) {
      id == MemberID("dabl") ? fModel->DisablePlace(UriOf(args[0])) : fModel->EnablePlace(UriOf(args[0]));
    }
    return 0;
  case MemberID("cnts"):
    if (count != 1) {
      return kScriptBadArguments;
    }
    SetBool(result, fModel && fModel->HasPlace(TextOf(args[0])));
    return 0;
  case MemberID("gkds"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    PlaceEntry entry;
    // An unknown URI leaves the result unset, while a known place without children gives an empty
    // array; scripts can tell the two apart.
    if (fModel && fModel->GetPlace(TextOf(args[0]), &entry)) {
      Array uris;
      for (const PlaceEntry& child : entry.children) {
        AppendString(uris, ToNbString(child.uri));
      }
      result.setArray(uris);
    }
    return 0;
  }
  case MemberID("slot"): {
    if (count != 2) {
      return kScriptBadArguments;
    }
    ThumbnailBase* child = nullptr;
    // The parent comes first, then the child. Both must convert before the model is touched, and
    // the first failure decides the code returned.
    int32_t code = GetScriptArgument(args[0], thumbnail);
    if (code == 0) {
      code = GetScriptArgument(args[1], child);
    }
    if (code != 0) {
      SetBool(result, false);
      return code;
    }
    if (fModel && child->GetNode()) {
      fModel->AddChildPlace(fSection, thumbnail->GetNode() ? thumbnail->GetNode()->GetURI() : CString(),
                            child->GetNode());
    }
    SetBool(result, true);
    return 0;
  }
  case MemberID("clr "):
    // Takes the first place away until none is left. The count is read again each round, as
    // indexes shift down after a removal.
    while (fModel && fModel->GetPlaceCount(fSection == kUser) > 0) {
      fModel->RemovePlaceAt(fSection, 0);
    }
    return 0;
  case MemberID("awsp"):
    return AssociateWorkspace(args, result);
  default:
    return kScriptNoSuchMethod;
  }
}

// Attaches a workspace, given by name, to the place of a Thumbnail's node and tells the open
// browser windows. The result is set to false at the start, so each early return already carries
// the right answer.
int32_t DocRoot::AssociateWorkspace(const Array& args, Variant& result) {
  SetBool(result, false);
  if (args.length() != 2) {
    return kScriptBadArguments;
  }
  ThumbnailBase* thumbnail = nullptr;
  if (GetScriptArgument(args[0], thumbnail) != 0 || !thumbnail->GetNode()) {
    return kScriptBadValue;
  }
  const CString name = TextOf(args[1]);
  // Owns a workspace made just for this call. It is declared out here because workspace points
  // into it until the name has been read below.
  std::unique_ptr<KelvraUI::BrowserWorkspace> builtIn;
  KelvraUI::BrowserWorkspace* workspace = nullptr;
  if (KelvraUI::PApplication* app = AppServices().Application()) {
    workspace = app->Workspaces().FindWorkspaceByName(name);
  }
  // Workspaces known to the application come first; the built-in words are tried only when none
  // has that name. The word's index in the table is what selects the built-in workspace.
  if (!workspace) {
    const std::string text = name.UTF8String();
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBuiltInWorkspaceWords)); ++i) {
      if (text == kBuiltInWorkspaceWords[i]) {
        builtIn = std::make_unique<KelvraUI::BrowserWorkspace>(i);
        workspace = builtIn.get();
      }
    }
  }
  if (!workspace) {
    return kScriptBadValue;
  }
  PlaceEntry entry;
  // A refusal by the model is not a script error: the code is 0 and the result stays false. On
  // success entry is filled and goes into the notes sent below.
  if (!fModel || !fModel->AttachWorkspace(thumbnail->GetNode(), workspace->GetName(), entry)) {
    return 0;
  }
  Tarvo::CApplication* framework = Tarvo::CApplication::Get();
  for (unsigned long i = 0; framework && i < framework->ChildCount(); ++i) {
    // The framework's children can be of other kinds, and a document may lack a window or a places
    // list; those are passed over.
    auto* document = dynamic_cast<KelvraUI::BrowserDocument*>(framework->ChildAt(i));
    KelvraUI::BrowserWindow* window = document ? document->GetWindow() : nullptr;
    if (KelvraUI::PlacesList* list = window ? KelvraUI::FindPlacesList(*window) : nullptr) {
      Tarvo::CMessageEvent::Post(
          KelvraUI::PlacesModelNote(KelvraUI::PlacesModelIDs::WorkspaceChanged(), PlacesModel::kShown, entry),
          list, 0, -50);
    }
  }
  SetBool(result, true);
  return 0;
}

} // namespace KelvraScripting
