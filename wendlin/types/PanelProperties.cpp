//===- wendlin/properties/PanelProperties.cpp - Tabbed panels and tabs ----===//

#include "wendlin/types/PanelProperties.h"

#include "scriptruntime/nbcore/FileSpec.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/MenuElementProperties.h"
#include "wendlin/types/PanelElement.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// A put in the groups below normalises or refuses the script's value and passes the result to
// UIElementProperties::put. applyToWidget carries a value to the native widget and fetchFromWidget
// reads the widget's current state. The ids here tie the three together, and the property tables
// use the same constants, so a new member needs its row and a branch in each routine that should
// serve it.
constexpr uint32_t kPanelAlignChildren = MemberID("alch");
constexpr uint32_t kPanelFind = MemberID("find");
constexpr uint32_t kPanelOrientation = MemberID("ornt");
constexpr uint32_t kPanelSelection = MemberID("slct");
constexpr uint32_t kPanelAlignment = MemberID("alin");

// The text after the three semicolons names a default, as in "boolean;;;false", but the values a
// new group starts with are set in its initDefaults. Keep the all-null row last.
const NbCore::LivePropertyInfo kTabbedRows[] = {{"alignChildren", kPanelAlignChildren, kMemberReadWrite, "array;;;fill"},
                                                {"find", kPanelFind, kMemberMethod, "Object,text:string"},
                                                {"orientation", kPanelOrientation, kMemberReadWrite, "string"},
                                                {"selection", kPanelSelection, kMemberReadWrite, "Object"},
                                                {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kTabRows[] = {{"active", MemberIDs::kActive, kMemberReadWrite, "boolean;;;false"},
                                             {"alignment", kPanelAlignment, kMemberReadWrite, "string;;;center"},
                                             {"close", MemberIDs::kClose, kMemberMethod, "undefined,return:any"},
                                             {"show", MemberIDs::kShow, kMemberMethod, "any"},
                                             {nullptr, 0, 0, nullptr}};
constexpr uint32_t kTabMenu = MemberID("menu");
constexpr uint32_t kTabMinimized = MemberID("mnmz");
const NbCore::LivePropertyInfo kWorkspaceTabRows[] = {{"menu", kTabMenu, kMemberReadWrite, "Object"},
                                                      {"minimized", kTabMinimized, kMemberReadWrite, "boolean;;;false"},
                                                      {nullptr, 0, 0, nullptr}};
constexpr uint32_t kDocExtendedTitle = MemberID("xttl");
constexpr uint32_t kDocModified = MemberID("mdfy");
constexpr uint32_t kDocProxy = MemberID("prxy");
constexpr uint32_t kDocStatusbar = MemberID("stbr");
// "statusbar" is read-only and "hide" is a method, so put refuses both with kErrNotAvailable. A
// row added here must also be added to IsWorkspaceDocumentMember.
const NbCore::LivePropertyInfo kWorkspaceDocumentRows[] = {
    {"extendedTitle", kDocExtendedTitle, kMemberReadWrite, "string"},
    {"hide", MemberIDs::kHide, 0x00000011, ""},
    {"modified", kDocModified, kMemberReadWrite, "boolean;;;false"},
    {"proxy", kDocProxy, kMemberReadWrite, "File"},
    {"statusbar", kDocStatusbar, kMemberReadOnly, "Object"},
    {"visible", MemberIDs::kVisible, kMemberReadWrite, "boolean;;;true"},
    {nullptr, 0, 0, nullptr}};
// Each manager is built once from its table and handed to the base by its group's constructor, so
// every instance of a group works from the same rows.
SharedPropertyManager gTabbedShared{kTabbedRows};
SharedPropertyManager gTabShared{kTabRows};
SharedPropertyManager gWorkspaceTabShared{kWorkspaceTabRows};
SharedPropertyManager gWorkspaceDocumentShared{kWorkspaceDocumentRows};

// Builds the array ["fill", "fill"] afresh on each call. It is both the starting value and the
// only value the puts below store for alignChildren and for a tab's alignment.
Variant FillFill() {
  Array pair;
  pair.append(Variant(String("fill")));
  pair.append(Variant(String("fill")));
  Variant v;
  v.setArray(pair);
  return v;
}

/// The group after self on owner that serves id (the shared one the
/// fixed value is handed to).
NbCore::LiveComponent* NextServing(LiveObject* owner, NbCore::LiveComponent* self, uint32_t id) {
  // The lookup may return the calling group itself. Answering null then makes the caller store
  // through UIElementProperties::put; without the test its put would call itself without end.
  NbCore::LiveComponent* found = owner->lookupComponent(id);
  return found == self ? nullptr : found;
}

// Goes through getAs with kPanelElementID rather than casting the element directly, so an owner
// that does not answer to that id yields null, which put and call report as an error.
PanelElement* PanelOf(LiveObject* owner) {
  ElementBase* element = elementOf(owner);
  return element ? static_cast<PanelElement*>(element->getAs(kPanelElementID)) : nullptr;
}

// Null covers two cases: the element has no live widget, or its widget does not offer the
// selection interface. fetchFromWidget throws on null, while applyToWidget returns false.
UIWidgetSelectionInterface* SelectionOf(ElementBase& element) {
  UIWidget* widget = element.getLiveWidget();
  return widget ? static_cast<UIWidgetSelectionInterface*>(widget->getInterface(kSelectionInterface)) : nullptr;
}

// The cast is unchecked, so kind must be the constant that belongs to Interface, such as
// kTabInterface with UIWidgetTabInterface.
template <class Interface>
Interface* InterfaceOf(LiveObject* owner, int32_t kind) {
  UIWidget* widget = nativeWidgetOf(owner);
  return widget ? static_cast<Interface*>(widget->getInterface(kind)) : nullptr;
}

/// The document's proxy file from a script value: undefined for none;
/// throws the Part's numbers for anything that names no file.
Variant ProxyFile(const Variant& value) {
  // The undefined result is not a kFile value, so applyToWidget later passes the document a null
  // file and the proxy is cleared.
  if (value.isUndefined() || value.isNull()) {
    return Variant();
  }
  String path;
  if (value.getType() == Variant::kString) {
    // A path: made absolute and normalised, which is all there is to
    // resolve here.
    path = NbCore::FileSpec(value.getString(), false).getPath();
  } else if (value.getType() == Variant::kFile) {
    path = value.getFilePath();
  } else {
    // Only strings and file values name a path; a number, a boolean or an ordinary object ends
    // here.
    throw RuntimeError(kErrBadValue, value);
  }
  // An attribute word of zero is refused first, with error 48; only then can the folder bit be
  // tested meaningfully.
  const uint32_t attributes = NbCore::FileSpec(path, false).getAttributes();
  if (attributes == 0) {
    throw RuntimeError(48);
  }
  // A document stands for a file, never a folder.
  if (attributes & NbCore::FileSpec::kFolder) {
    throw RuntimeError(kErrBadValue, value);
  }
  // Whatever form the script used, the result is a file value, which is the type applyToWidget
  // tests for before it hands a file to the widget.
  Variant file;
  file.setFile(path);
  return file;
}

} // namespace

// Must stay in step with kWorkspaceTabRows, which lists the same two ids.
bool IsWorkspaceTabMember(uint32_t id) {
  return id == kTabMenu || id == kTabMinimized;
}

// Matches the six rows of kWorkspaceDocumentRows. "hide" and "visible" use the general ids from
// MemberIDs, so a true answer does not mean the member exists only on documents.
bool IsWorkspaceDocumentMember(uint32_t id) {
  return id == kDocExtendedTitle || id == MemberIDs::kHide || id == kDocModified || id == kDocProxy ||
         id == kDocStatusbar || id == MemberIDs::kVisible;
}

// Tabbed panels ----------------------------------------------------------------------------------

TabbedPanelProperties::TabbedPanelProperties() : UIElementProperties("TabbedPanelProperties", gTabbedShared) {}

// The selection starts as null, meaning no child is chosen, rather than undefined.
void TabbedPanelProperties::initDefaults(LiveObject*) {
  setDefault(kPanelAlignChildren, FillFill());
  setDefault(kPanelOrientation, Variant(String("stack")));
  Variant none;
  none.setNull();
  setDefault(kPanelSelection, none);
}

int32_t TabbedPanelProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  PanelElement* panel = PanelOf(owner);
  if (!panel) {
    return noElement(owner, id, error);
  }
  // The script's value is ignored without an error: assigning "row" to orientation still stores
  // "stack". The fixed value goes to another group that serves the id if there is one, so that
  // group's copy agrees; otherwise it is stored here.
  if (id == kPanelAlignChildren || id == kPanelOrientation) {
    const Variant fixed = id == kPanelAlignChildren ? FillFill() : Variant(String("stack"));
    if (NbCore::LiveComponent* next = NextServing(owner, this, id)) {
      return next->put(owner, id, fixed, error);
    }
    return UIElementProperties::put(owner, id, fixed, error);
  }
  if (id != kPanelSelection) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  // The checks that throw RuntimeError run inside guardDispatch, which receives the owner, id and
  // error record to report them with. Keep new throwing code inside the lambda.
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    // Null clears the selection and skips the candidate checks below, which would otherwise refuse
    // it.
    if (value.isNull()) {
      return UIElementProperties::put(owner, id, value, error);
    }
    ElementBase* candidate = nullptr;
    if (value.isObject()) {
      LiveObject* live = value.getLiveObject();
      candidate = live ? static_cast<ElementBase*>(live->getAs(kElementID)) : nullptr;
    } else {
      // Any value that is not an object is read as a zero-based child index. With three children,
      // 2 picks the last one, while 3 or -1 leaves candidate null and ends in kErrBadValue.
      const int32_t index = value.getInteger();
      const ElementList& children = panel->getChildren();
      if (index >= 0 && index < children.size()) {
        candidate = children[index];
      }
    }
    bool accepted = false;
    if (candidate) {
      Variant type;
      Variant enabled;
      candidate->get(MemberIDs::kType, type, nullptr);
      candidate->get(MemberIDs::kEnabled, enabled, nullptr);
      // The child must be of a type the tabbed panel takes, "panel" or "tab", and must be enabled.
      // An enabled value that get left undefined counts as a refusal.
      accepted = panel->isGenericType(toText(type)) && !enabled.isUndefined() && enabled.getBool();
    }
    if (!accepted) {
      throw RuntimeError(kErrBadValue, value);
    }
    Variant chosen;
    // The element itself is stored even when the script gave an index, because applyToWidget can
    // only work with a live object.
    chosen.setLiveObject(candidate);
    return UIElementProperties::put(owner, id, chosen, error);
  });
}

int32_t TabbedPanelProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                    Error* error) {
  // Cleared before any check, so a failed call leaves no earlier value behind in result.
  result.doErase();
  PanelElement* panel = PanelOf(owner);
  if (!panel) {
    return noElement(owner, id, error);
  }
  if (id != kPanelFind) {
    return owner->setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    if (arguments.length() == 0) {
      Variant all;
      all.setArray(arguments);
      throw RuntimeError(kErrMissingArgument, all);
    }
    // Null is the answer when no child matches the text; a missing match is not an error.
    result.setNull();
    ElementBase* found = nullptr;
    findChildByText(*panel, toText(arguments[0]), found);
    if (found) {
      result.setLiveObject(found);
    }
    return 0;
  });
}

// Only the selection lives in the widget. For any other id, out is left as the caller passed it.
void TabbedPanelProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  ElementBase* element = elementOf(owner);
  if (!element || id != kPanelSelection) {
    return;
  }
  UIWidgetSelectionInterface* selection = SelectionOf(*element);
  if (!selection) {
    throw RuntimeError(kErrNoObject);
  }
  out.setNull();
  if (ElementBase* child = selection->getSelectedChild()) {
    out.setLiveObject(child);
  }
}

// False says there was no selection interface to take the value. True is also returned for
// alignChildren and orientation, which need no work on the widget here.
bool TabbedPanelProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* element = elementOf(owner);
  UIWidgetSelectionInterface* selection = element ? SelectionOf(*element) : nullptr;
  if (!selection) {
    return false;
  }
  if (id == kPanelSelection) {
    LiveObject* live = value.getLiveObject();
    auto* child = live ? static_cast<ElementBase*>(live->getAs(kElementID)) : nullptr;
    // The widget may turn the child down. Rereading the property then replaces the refused value
    // with what the widget really shows, so script and screen do not drift apart. A value without
    // a live object passes a null child.
    if (!selection->setSelectedChild(child)) {
      element->rereadProperty(kPanelSelection);
    }
  }
  return true;
}

// Tabs -------------------------------------------------------------------------------------------

TabCommonProperties::TabCommonProperties() : UIElementProperties("TabCommonProperties", gTabShared) {}

void TabCommonProperties::initDefaults(LiveObject*) {
  setDefault(MemberIDs::kActive, Variant(false));
  setDefault(kPanelAlignment, FillFill());
}

int32_t TabCommonProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  // The value is reduced to a plain boolean before it is stored, so the property does not keep the
  // script's original type.
  if (id == MemberIDs::kActive) {
    return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
  }
  // Any assigned alignment is replaced by the fill pair, by the same hand-over as alignChildren on
  // a tabbed panel.
  if (id == kPanelAlignment) {
    if (NbCore::LiveComponent* next = NextServing(owner, this, id)) {
      return next->put(owner, id, FillFill(), error);
    }
    return UIElementProperties::put(owner, id, FillFill(), error);
  }
  return owner->setError(kErrNotAvailable, id, error, false);
}

int32_t TabCommonProperties::call(LiveObject* owner, uint32_t id, const Array&, Variant& result, Error* error) {
  result.doErase();
  PanelElement* panel = PanelOf(owner);
  if (!panel || (id != MemberIDs::kShow && id != MemberIDs::kClose)) {
    // Without an owner there is nowhere to record the error, so the bare code is returned.
    return owner ? owner->setError(kErrUnknownMethod, id, error, false) : kErrUnknownMethod;
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    // Keeps the panel in a Variant until the lambda returns, since the onShow handler runs script
    // in the middle and panel is used again afterwards.
    Variant hold;
    hold.setLiveObject(panel);
    if (id == MemberIDs::kShow) {
      // Layout and first size come before onShow, so the handler sees a prepared panel. A nonzero
      // code stops here: no event is sent and nothing is shown.
      if (const int32_t code = panel->preparePanel(error)) {
        return code;
      }
      panel->callEventHandler(String("onShow"));
      // Fetched only after the handler has run, because script may have changed or removed the
      // widget; a pointer taken earlier could be stale.
      UIWidget* widget = panel->getLiveWidget();
      if (!widget) {
        throw RuntimeError(kErrNoObject);
      }
      widget->showOrHide(true);
      result.setInteger(0);
      // showOrHide acts on the widget directly and bypasses put, so the stored "visible" has to be
      // read back.
      panel->rereadProperty(MemberIDs::kVisible);
      return 0;
    }
    // Closing is a request to the widget's tab interface. result stays erased, so the script gets
    // undefined, whereas show answers 0.
    UIWidget* widget = panel->getLiveWidget();
    auto* tab = widget ? static_cast<UIWidgetTabInterface*>(widget->getInterface(kTabInterface)) : nullptr;
    if (!tab) {
      throw RuntimeError(kErrNoObject);
    }
    tab->requestClose();
    return 0;
  });
}

void TabCommonProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  if (id != MemberIDs::kActive) {
    return;
  }
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    throw RuntimeError(kErrNoObject);
  }
  // "active" means that the widget has the focus at this moment, so it can change without any put.
  out.setBool(widget->hasFocus());
}

bool TabCommonProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == MemberIDs::kActive) {
    // False is passed on as well, so assigning false to "active" asks the widget to give up the
    // focus.
    widget->setFocus(value.getBool());
  }
  return true;
}

// Workspace tabs ---------------------------------------------------------------------------------

WorkspaceTabProperties::WorkspaceTabProperties() : UIElementProperties("WorkspaceTabProperties", gWorkspaceTabShared) {}

// "menu" gets no default here, so it holds nothing until a script assigns one.
void WorkspaceTabProperties::initDefaults(LiveObject*) {
  setDefault(kTabMinimized, Variant(false));
}

int32_t WorkspaceTabProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id == kTabMinimized) {
    return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
  }
  if (id != kTabMenu) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    // Null is stored as it is and takes the menu away; it must be let through before the check for
    // a menu element.
    if (value.isNull()) {
      return UIElementProperties::put(owner, id, value, error);
    }
    LiveObject* live = value.getLiveObject();
    // Accepts only live objects that answer to kMenuElementID. A string or a button, for example,
    // raises kErrWrongKind and the stored menu stays as it was.
    if (!live || !live->getAs(kMenuElementID)) {
      throw RuntimeError(kErrWrongKind, value);
    }
    return UIElementProperties::put(owner, id, value, error);
  });
}

void WorkspaceTabProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  // "menu" is never read back from the widget; its value is the one put stored.
  if (id != kTabMinimized) {
    return;
  }
  auto* tab = InterfaceOf<UIWidgetTabInterface>(owner, kTabInterface);
  if (!tab) {
    throw RuntimeError(kErrNoObject);
  }
  out.setBool(tab->isTabActive());
}

bool WorkspaceTabProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  // Without a widget or its tab interface nothing is applied, and false tells the caller so.
  auto* tab = InterfaceOf<UIWidgetTabInterface>(owner, kTabInterface);
  if (!tab) {
    return false;
  }
  if (id == kTabMenu) {
    tab->setMenu(value.getLiveObject());
  } else if (id == kTabMinimized) {
    tab->setTabActive(value.getBool());
  }
  return true;
}

// Workspace documents ----------------------------------------------------------------------------

WorkspaceDocumentProperties::WorkspaceDocumentProperties()
    : UIElementProperties("WorkspaceDocumentProperties", gWorkspaceDocumentShared) {}

void WorkspaceDocumentProperties::initDefaults(LiveObject*) {
  setDefault(kDocModified, Variant(false));
}

int32_t WorkspaceDocumentProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id == kDocExtendedTitle) {
    return UIElementProperties::put(owner, id, Variant(toText(value)), error);
  }
  if (id == kDocModified) {
    return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
  }
  // The value is ignored: assigning false still stores true, so a document cannot be hidden
  // through this property.
  if (id == MemberIDs::kVisible) {
    return UIElementProperties::put(owner, id, Variant(true), error);
  }
  if (id != kDocProxy) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  // ProxyFile runs inside the guard because it throws for a bad value. The throw comes before
  // UIElementProperties::put is reached, so the old proxy is kept.
  return guardDispatch(*owner, id, error,
                       [&]() -> int32_t { return UIElementProperties::put(owner, id, ProxyFile(value), error); });
}

void WorkspaceDocumentProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  // "proxy" is left out because the widget is not asked for it; its value stays the one put
  // stored.
  if (id != kDocExtendedTitle && id != kDocModified && id != MemberIDs::kVisible) {
    return;
  }
  UIWidget* widget = nativeWidgetOf(owner);
  auto* document = InterfaceOf<UIWidgetDocumentInterface>(owner, kDocumentInterface);
  // Both pointers are required for every id, although "visible" needs only the widget and the
  // other two only the document interface.
  if (!widget || !document) {
    throw RuntimeError(kErrNoObject);
  }
  if (id == kDocExtendedTitle) {
    out.setString(document->getDocumentName());
  } else if (id == kDocModified) {
    out.setBool(document->isModified());
  } else {
    out.setBool(widget->isVisible());
  }
}

bool WorkspaceDocumentProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  auto* document = InterfaceOf<UIWidgetDocumentInterface>(owner, kDocumentInterface);
  if (!widget || !document) {
    return false;
  }
  if (id == kDocModified) {
    document->setModified(value.getBool());
  } else if (id == kDocProxy) {
    // A cleared proxy arrives as an undefined value and becomes a null file, which is different
    // from leaving the widget's file alone.
    if (value.getType() == Variant::kFile) {
      // This FileSpec lives only to the end of the block, so the pointer given to setFile is good
      // for the length of that call.
      NbCore::FileSpec file(value.getFilePath(), false);
      document->setFile(&file);
    } else {
      document->setFile(nullptr);
    }
  } else if (id == MemberIDs::kVisible) {
    widget->setVisible(value.getBool());
  } else if (id == kDocExtendedTitle) {
    document->setDocumentName(toText(value));
  }
  return true;
}

} // namespace Wendlin
