//===- wendlin/types/PanelElement.cpp - Panels, tabbed panels and tabs ----===//

#include "wendlin/types/PanelElement.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/properties/UIElementProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/PanelProperties.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveComponent;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

// Implements panels, tabbed panels, tabs and workspace documents as one class whose type name
// decides which property groups an element carries. The constructors attach the groups shared by
// all panels and then call setTypeName, which swaps the groups of the old type for those of the
// new; get, put and call offer a member to those groups before the common path. Inserting a child
// may select it in a tabbed panel, or settle that a plain panel uses the old panel coordinates. A
// workspace document also holds its widget's status bar from initializeChildren until its type
// changes or it is destroyed.
const BorderStyle kBorderStyles[] = {{"etched", 1}, {"black", 2}, {"gray", 3}, {"sunken", 4}, {"raised", 5}, {"", 0}};

namespace {

constexpr uint32_t kPanelKind = 0xC42;
constexpr uint32_t kTabbedPanelKind = 0xC46;
constexpr uint32_t kCreatedWithBorderStyle = 0x10;
constexpr uint32_t kFocusCycleRoot = 0x400000;
// Names both the compatibility switch and the creation property that chooses for one panel or
// window.
const char* const kOldCoordinates = "wn1PanelCoordinates";

// Shared by all panels: made when live rises from 0 and released when it falls back to 0, so each
// constructor must count once.
struct PanelGroups {
  int32_t live = 0;
  ComponentProperties* component = nullptr;
  ContainerProperties* container = nullptr;
  ControlProperties* control = nullptr;
  DisplayProperties* display = nullptr;
  GeometryProperties* geometry = nullptr;
  TextProperties* text = nullptr;
  TitleProperties* title = nullptr;
};
PanelGroups gPanelGroups;

template <typename Group>
void ReleasePanelGroup(Group*& group) {
  if (group) {
    group->release();
    group = nullptr;
  }
}

/// The member name of the creation properties object of element; false
/// when it gives none.
bool CreationMember(ElementBase& element, const char* name, Variant& out) {
  Variant properties;
  element.getPropertyValue(MemberIDs::kCreationProperties, properties);
  LiveObject* live = properties.getLiveObject();
  // False for no object, a failed lookup or an undefined member, so out may be used only after
  // true.
  return live && getMemberByName(live, String(name), out) == 0 && !out.isUndefined();
}

// Decides which ids ownGroupFor sends to the tabbed panel group; others fall through to the next
// test or the common path.
bool IsTabbedId(uint32_t id) {
  return id == MemberID("alch") || id == MemberID("ornt") || id == MemberID("slct") || id == MemberID("find");
}

bool IsTabId(uint32_t id) {
  return id == MemberIDs::kActive || id == MemberID("alin") || id == MemberIDs::kClose || id == MemberIDs::kShow;
}

IdList Ids(std::initializer_list<uint32_t> ids) {
  IdList out;
  for (uint32_t id : ids) {
    out.append(id);
  }
  return out;
}

bool InWorkspace(ElementBase& element) {
  ElementBase* container = element.getContainer();
  return container && container->getClassName() == String("Workspace");
}

} // namespace

PanelElement::PanelElement(WidgetCreator creator)
    : ElementBase(String("Panel"), String("panel"), String(), kPanelKind, nullptr, "", creator), fType("panel") {
  initPanelComponents();
  registerElementClass(getClassName(), this);
  defineType(String("panel"), getClassName(), nullptr, nullptr);
  defineType(String("tabbedpanel"), getClassName(), nullptr, nullptr);
  const String panel("Panel");
  defineType(String("tab"), getClassName(), nullptr, &panel);
}

PanelElement::PanelElement(ElementBase* parent, const String& typeName, const Array& arguments)
    : ElementBase(String("Panel"), typeName, String(), kPanelKind, parent, "", nullptr), fType(typeName) {
  initPanelComponents();
  putArgument(MemberIDs::kText, 0, arguments, nullptr);
  if (putElementArgument(1, arguments)) {
    initializeProperties();
  }
  // initializeProperties reads this too, but runs only when putElementArgument returns true; this
  // covers the other case.
  fPanelCoordinatesCompat = readPanelCoordinatesMode();
}

PanelElement::~PanelElement() {
  logMessage(String("Begin destruction"));
  detachStatusBar();
  if (--gPanelGroups.live == 0) {
    // The element's component list still holds the shared groups; they go
    // with it.
    ReleasePanelGroup(gPanelGroups.component);
    ReleasePanelGroup(gPanelGroups.container);
    ReleasePanelGroup(gPanelGroups.control);
    ReleasePanelGroup(gPanelGroups.display);
    ReleasePanelGroup(gPanelGroups.geometry);
    ReleasePanelGroup(gPanelGroups.text);
    ReleasePanelGroup(gPanelGroups.title);
  }
}

void PanelElement::initPanelComponents() {
  if (gPanelGroups.live++ == 0) {
    gPanelGroups.component = new ComponentProperties;
    gPanelGroups.component->initDefaults(this);
    gPanelGroups.container = new ContainerProperties;
    gPanelGroups.control = new ControlProperties;
    gPanelGroups.control->initDefaults(this);
    gPanelGroups.display = new DisplayProperties;
    gPanelGroups.display->initDefaults(this);
    gPanelGroups.geometry = new GeometryProperties;
    gPanelGroups.geometry->initDefaults(this);
    gPanelGroups.text = new TextProperties;
    gPanelGroups.text->initDefaults(this);
    gPanelGroups.title = new TitleProperties;
    auto* layout = new TitleLayout(7, 6, 0, 0, NbCore::Rect{0, 0, 0, 0}, INT32_MIN, 0);
    gPanelGroups.title->setupTitleLayout(this, layout);
    layout->release();
  }
  // Unlike the shared groups, each panel has its own; after the release the component list is its
  // only owner.
  fChildNameGroup = new ChildnameProperties;
  addComponent(fChildNameGroup);
  fChildNameGroup->initDefaults(this);
  fChildNameGroup->release();
  addComponent(gPanelGroups.component);
  addComponent(gPanelGroups.container);
  gPanelGroups.container->initDefaults(this);
  addComponent(gPanelGroups.geometry);
  gPanelGroups.display->initDefaults(this);
  addComponent(gPanelGroups.display);
  addComponent(gPanelGroups.text);
  // Comes last because a tabbed panel adds the shared control and title groups, which must exist
  // by then.
  setTypeName(fType);
}

void* PanelElement::getAs(uint32_t id) {
  return id == kPanelElementID ? this : ElementBase::getAs(id);
}

const void* PanelElement::getAs(uint32_t id) const {
  return id == kPanelElementID ? this : ElementBase::getAs(id);
}

// The first match wins, in this order: tabbed panel, tab, workspace tab, workspace document,
// image. A plain panel has none of these groups and gets null, which sends the member to
// ElementBase.
LiveComponent* PanelElement::ownGroupFor(uint32_t id) const {
  if (fTabbedPanelGroup && IsTabbedId(id)) {
    return fTabbedPanelGroup;
  }
  if (fTabGroup && IsTabId(id)) {
    return fTabGroup;
  }
  if (fWorkspaceTabGroup && IsWorkspaceTabMember(id)) {
    return fWorkspaceTabGroup;
  }
  if (fWorkspaceDocumentGroup && IsWorkspaceDocumentMember(id)) {
    return fWorkspaceDocumentGroup;
  }
  if (fImageGroup && id == MemberID("imag")) {
    return fImageGroup;
  }
  return nullptr;
}

int32_t PanelElement::get(uint32_t id, Variant& result, Error* error) {
  // A dead element goes to ElementBase even for its own members, as in put and call too.
  if (LiveComponent* own = ownGroupFor(id); own && isAlive()) {
    return own->get(this, id, result, error);
  }
  return ElementBase::get(id, result, error);
}

int32_t PanelElement::put(uint32_t id, const Variant& value, Error* error) {
  if (LiveComponent* own = ownGroupFor(id); own && isAlive()) {
    return own->put(this, id, value, error);
  }
  return ElementBase::put(id, value, error);
}

int32_t PanelElement::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  if (LiveComponent* own = ownGroupFor(id); own && isAlive()) {
    return own->call(this, id, arguments, result, error);
  }
  return ElementBase::call(id, arguments, result, error);
}

void PanelElement::setTypeName(const String& typeName) {
  // The component list holds the last reference to each of these groups, so a removed one must not
  // be used again and its pointer is cleared at once.
  if (fTabbedPanelGroup) {
    removeComponent(fTabbedPanelGroup);
    fTabbedPanelGroup = nullptr;
  }
  if (fTabGroup) {
    removeComponent(fTabGroup);
    fTabGroup = nullptr;
  }
  if (fImageGroup) {
    removeComponent(fImageGroup);
    fImageGroup = nullptr;
  }
  if (fWorkspaceTabGroup) {
    removeComponent(fWorkspaceTabGroup);
    fWorkspaceTabGroup = nullptr;
  }
  if (fWorkspaceDocumentGroup) {
    removeComponent(fWorkspaceDocumentGroup);
    fWorkspaceDocumentGroup = nullptr;
    detachStatusBar();
  }
  // Judged by the present container, so a tab gets its workspace groups only if it is in the
  // workspace when its type is set.
  const bool inWorkspace = InWorkspace(*this);
  fType = typeName;
  uint32_t kind = kPanelKind;
  if (typeName == String("tabbedpanel")) {
    kind = kTabbedPanelKind;
    setDefaultEventName("onChange");
    // The shared control and title groups stay after a change to another type; the flag keeps a
    // change back from adding them twice.
    if (!fHasTabbedShared) {
      addComponent(gPanelGroups.control);
      addComponent(gPanelGroups.title);
      fHasTabbedShared = true;
    }
    fTabbedPanelGroup = new TabbedPanelProperties;
    fTabbedPanelGroup->initDefaults(this);
    addComponent(fTabbedPanelGroup);
    fTabbedPanelGroup->release();
  } else if (typeName == String("tab")) {
    fTabGroup = new TabCommonProperties;
    fTabGroup->initDefaults(this);
    addComponent(fTabGroup);
    fTabGroup->release();
    if (inWorkspace) {
      kind |= kFocusCycleRoot;
      fImageGroup = new ImageProperties;
      fImageGroup->initDefaults(this);
      addComponent(fImageGroup);
      fImageGroup->release();
      fWorkspaceTabGroup = new WorkspaceTabProperties;
      fWorkspaceTabGroup->initDefaults(this);
      addComponent(fWorkspaceTabGroup);
      fWorkspaceTabGroup->release();
    }
  } else if (inWorkspace && typeName == String("document")) {
    kind |= kFocusCycleRoot;
    fTabGroup = new TabCommonProperties;
    fTabGroup->initDefaults(this);
    addComponent(fTabGroup);
    fTabGroup->release();
    fWorkspaceDocumentGroup = new WorkspaceDocumentProperties;
    fWorkspaceDocumentGroup->initDefaults(this);
    addComponent(fWorkspaceDocumentGroup);
    fWorkspaceDocumentGroup->release();
  }
  // Flags are rebuilt from the type, and only the two bits for read-only and hidden ids are
  // carried over. A workspace tab gets 0xC42 | 0x400000 = 0x400C42 plus those bits.
  setKindFlags(kind | (getKindFlags() & (kKindReadOnlyIds | kKindHiddenIds)));
  if (kind & kFocusCycleRoot) {
    // Its value lives in the widget.
    invalidateProperties(Ids({MemberIDs::kVisible}));
  }
}

int32_t PanelElement::initializeChildren(Error* error) {
  Variant locator;
  // Child creation is skipped only for a workspace element whose creation properties give the
  // locator "deferred"; a document still gets its status bar then.
  const bool deferred =
      InWorkspace(*this) && CreationMember(*this, "locator", locator) && toText(locator) == String("deferred");
  if (!deferred) {
    if (const int32_t code = ElementBase::initializeChildren(error)) {
      return code;
    }
  }
  return fWorkspaceDocumentGroup ? attachStatusBar() : 0;
}

int32_t PanelElement::attachStatusBar() {
  UIWidget* widget = getLiveWidget();
  auto* document =
      widget ? static_cast<UIWidgetDocumentInterface*>(widget->getInterface(kDocumentInterface)) : nullptr;
  ElementBase* bar = document ? document->getStatusBar() : nullptr;
  // No live widget, no document interface and no bar all end here with an error.
  if (!bar) {
    throw RuntimeError(kErrNoObject);
  }
  // Calling again with the same bar changes nothing; another bar first pushes out the old one.
  if (bar == fStatusBar) {
    return 0;
  }
  detachStatusBar();
  bar->addRef();
  fStatusBar = bar;
  bar->setFocusCycleRoot();
  // Keeps scripts from moving, sizing, disabling or hiding the bar through its properties; the
  // hide and show methods are hidden as well.
  bar->setReadOnlyProperties(Ids({MemberIDs::kBounds, MemberIDs::kEnabled, MemberID("htip"), MemberIDs::kLocation,
                                  MemberID("mxsz"), MemberID("mnsz"), MemberIDs::kSize, MemberIDs::kVisible}));
  bar->setHiddenProperties(Ids({MemberIDs::kHide, MemberIDs::kShow}));
  Variant value;
  value.setLiveObject(bar);
  setPropertyValue(MemberID("stbr"), value, false, nullptr);
  return 0;
}

void PanelElement::detachStatusBar() {
  ElementBase* bar = fStatusBar;
  if (!bar) {
    return;
  }
  // Cleared before the bar is taken out, so a nested call finds nothing and the reference is given
  // back once.
  fStatusBar = nullptr;
  if (ElementBase* container = bar->getContainer()) {
    container->removeChild(bar);
  } else {
    bar->invalidate();
  }
  bar->release();
}

ElementBase* PanelElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  return new PanelElement(parent, typeName, arguments);
}

void PanelElement::adjustSize(int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) {
  // Negative sizes count as 0 for the widget, while the base class is given the values as they
  // came.
  uint32_t w = static_cast<uint32_t>(std::max(width, 0));
  uint32_t h = static_cast<uint32_t>(std::max(height, 0));
  if (UIWidget* widget = getLiveWidget()) {
    uint32_t fw = 0;
    uint32_t fh = 0;
    widget->getFrameSizeForContent(w, h, fw, fh);
    w = fw;
    h = fh;
  } else {
    int32_t aw = 0;
    int32_t ah = 0;
    ElementBase::adjustSize(width, height, aw, ah);
    w = static_cast<uint32_t>(std::max(aw, 0));
    h = static_cast<uint32_t>(std::max(ah, 0));
  }
  toScriptSize(w, h);
  // Limited before the cast: 3000000000 would turn negative, and becomes 2147483647 instead.
  outWidth = static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX));
  outHeight = static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX));
  // From here on childrenSuggestOldPanelCoordinates answers false, since a frame size has been
  // worked out for this panel.
  fFrameSizeQueried = true;
}

void PanelElement::initializeProperties() {
  ElementBase::initializeProperties();
  if (getCreationProperties().find("borderStyle", false)) {
    addCreationFlags(kCreatedWithBorderStyle);
  }
  fPanelCoordinatesCompat = readPanelCoordinatesMode();
}

bool PanelElement::isGenericType(const String& type) const {
  if (fTabbedPanelGroup) {
    return type == String("panel") || type == String("tab");
  }
  return ElementBase::isGenericType(type);
}

void PanelElement::insertChild(ElementBase* child, int32_t index) {
  ElementBase::insertChild(child, index);
  if (fType == String("panel")) {
    UIWidget* widget = getLiveWidget();
    // Mode 0 is tested before usesOldPanelCoordinates may set it to 1, so the bounds are set again
    // only on the insertion that settles the mode.
    if (fPanelCoordinatesCompat && fPanelCoordinatesMode == 0 && widget && usesOldPanelCoordinates()) {
      NbCore::Rect bounds;
      widget->getBounds(bounds);
      widget->setBounds(bounds);
    }
  } else if (fTabbedPanelGroup) {
    selectIfNone(child);
  }
}

void PanelElement::selectIfNone(ElementBase* child) {
  // The first child inserted becomes the selection; while an element is selected, later children
  // leave it alone. A failed put is thrown with its error.
  Variant selection;
  get(MemberID("slct"), selection, nullptr);
  LiveObject* live = selection.getLiveObject();
  if (live && live->getAs(kElementID)) {
    return;
  }
  Error error;
  Variant value;
  value.setLiveObject(child);
  if (put(MemberID("slct"), value, &error) != 0) {
    throw RuntimeError(error);
  }
}

int32_t PanelElement::preparePanel(Error* error) {
  if (fPrepared) {
    return 0;
  }
  // Set before the layout, so a nested call returns at once and a failed attempt is not repeated.
  fPrepared = true;
  Error layoutError;
  if (const int32_t code = layoutElement(*this, 0, false, &layoutError)) {
    if (layoutError.isError()) {
      throw RuntimeError(layoutError);
    }
    throw RuntimeError(code);
  }
  // Without bounds the panel takes its preferred size, read after the layout pass.
  if (!hasPropertyValue(MemberIDs::kBounds)) {
    Variant preferred;
    get(MemberIDs::kPreferredSize, preferred, error);
    auto* size = new Dimension(preferred);
    Variant value;
    value.setLiveObject(size);
    size->release();
    put(MemberIDs::kSize, value, error);
  }
  return applyProperties(false);
}

// Sets the mode to 1 when the property found is true and 2 when it is false, and leaves it alone
// when neither the panel nor its window gives one. The panel's own property wins; with the switch
// off neither is read.
bool PanelElement::readPanelCoordinatesMode() {
  const bool compat = WindowElementBase::isCompatibilitySwitchOn(String(kOldCoordinates));
  if (compat) {
    Variant choice;
    bool found = CreationMember(*this, kOldCoordinates, choice);
    if (!found) {
      if (ElementBase* window = getWindowElement(false)) {
        found = CreationMember(*window, kOldCoordinates, choice);
      }
    }
    if (found) {
      fPanelCoordinatesMode = choice.getBool() ? 1 : 2;
    }
  }
  return compat;
}

// A guess is made only with a size set and no choice given. A yes is kept as mode 1; a no leaves
// 0, so later children can still tip it.
bool PanelElement::usesOldPanelCoordinates() {
  if (fPanelCoordinatesCompat && hasPropertyValue(MemberIDs::kSize) && fPanelCoordinatesMode == 0 &&
      childrenSuggestOldPanelCoordinates()) {
    fPanelCoordinatesMode = 1;
  }
  return fPanelCoordinatesMode == 1;
}

bool PanelElement::childrenSuggestOldPanelCoordinates() {
  if (!fPanelCoordinatesCompat || fFrameSizeQueried || !hasChildren()) {
    return false;
  }
  double top = 1073741824.0;
  double bottom = -1.0;
  const ElementList children = getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    Variant bounds;
    children[i]->get(MemberIDs::kBounds, bounds, nullptr);
    const auto* b = bounds.getLiveObject() ? static_cast<const Bounds*>(bounds.getLiveObject()->getAs(kBoundsID))
                                           : nullptr;
    if (!b) {
      continue;
    }
    NbCore::Rect r;
    b->toRect(r);
    top = std::min(top, r.top);
    bottom = std::max(bottom, r.bottom);
  }
  UIWidget* widget = getLiveWidget();
  uint32_t w = 0;
  uint32_t h = 0;
  if (widget) {
    widget->getPreferredSize(w, h);
  }
  if (h == 0) {
    return false;
  }
  // Space left under the lowest child. With h 200, top 25 and bottom 198 the gap is 2, so the last
  // test says yes; with top 17 it says no. A top under 15 or equal margins mean no, and after that
  // children reaching h or past it mean yes.
  const double gap = static_cast<double>(h) - std::trunc(bottom);
  if (top < 15 || gap == top) {
    return false;
  }
  if (gap <= 0) {
    return true;
  }
  return top >= 20 && gap <= 5;
}

} // namespace Wendlin
