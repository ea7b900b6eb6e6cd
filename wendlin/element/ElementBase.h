//===- wendlin/element/ElementBase.h - The base of script-UI elements -----===//
//
// ElementBase is every script-UI element: windows, panels, groups, controls,
// list items and menus. It is a live object that owns its children (one
// reference each, in order), its native widget and the values of its
// properties with their state bits; the property groups it carries as
// components (UIElementProperties) convert, store through it and push to the
// widget. Scripts reach it through member dispatch, widgets and the host
// through the operations below and UIElementInterface.
//
// The parent pointer holds no reference: a parent clears it when the child
// leaves, and a child's destruction is broadcast ('DELE') to the parent,
// which then drops it. The widget is deleted once, by detachWidget during the
// element's destruction; while references remain, detaching only hides it.
//
// Property state bits per member id: 0x1 invalid (reads ask the widget), 0x2
// modified (not yet pushed to the widget), 0x4 volatile (the value lives in
// the widget). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_ELEMENTBASE_H
#define WENDLIN_ELEMENT_ELEMENTBASE_H

#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/support/ElementClassIDs.h"
#include "wendlin/support/FlatIdMap.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

class ElementBase;

/// The realm in which the element classes and the event classes are the
/// script library's classes (factories and resource text).
constexpr uint32_t kScriptUIRealm = 0x10000;

/// Messages to a type listener (data: the element): made, finally released.
constexpr uint32_t kMsgElementCreated = 0x576E4345;  // 'WnCE'
constexpr uint32_t kMsgElementReleased = 0x576E4445; // 'WnDE'


/// Kind flags the element base reads; the others are stored for the groups
/// and widgets.
enum ElementKind : uint32_t {
  kKindWindow = 0x1,
  kKindContainer = 0x2,
  kKindFocusable = 0x4,
  kKindShortcutNotifies = 0x8,
  kKindDrawable = 0x400,
  kKindBoundsObject = 0x80000,
  kKindReadOnlyIds = 0x100000,
  kKindHiddenIds = 0x200000,
  kKindFocusCycleRoot = 0x400000,
  kKindTabFocus = 0x80000000,
};

enum PropertyState : uint32_t {
  kStateInvalid = 0x1,
  kStateModified = 0x2,
  kStateVolatile = 0x4,
};

/// Creation flags.
enum CreationFlag : uint32_t {
  kCreatedWithName = 1,
  kCreatedWithStyle = 2,
  kCreatedWithTheme = 4,
};

using IdList = NbCore::SimpleArray<uint32_t>;
using ElementList = NbCore::SimpleArray<ElementBase*>;

/// What the host application and the widgets use of an element (getAs
/// kElementInterfaceID). Each operation is the element's of the same name.
class UIElementInterface {
public:
  virtual ~UIElementInterface() = default;
  virtual ElementBase* getElement() = 0;
  virtual const NbCore::HashTable& getCreationProperties() const = 0;
  virtual int32_t registerCustomType(const NbCore::String& className, const NbCore::String& type, uint32_t options,
                                     NbCore::Listener* listener, NbCore::Error* error) = 0;
  virtual int32_t registerType(const NbCore::String& type, NbCore::Listener* listener) = 0;
  virtual int32_t registerTypeIn(const NbCore::String& type, const NbCore::String& containerClass,
                                 NbCore::Listener* listener) = 0;
  virtual int32_t unregisterType(const NbCore::String& type) = 0;
  virtual bool isTypeRegistered(const NbCore::String& type, const NbCore::String& containerClass) const = 0;
  virtual ElementBase* findElementClass(const NbCore::String& name) const = 0;
  virtual WidgetCreator setClassDefault(const NbCore::String& key, WidgetCreator creator) = 0;
  virtual WidgetCreator getClassDefault(const NbCore::String& key) const = 0;
  virtual void setReadOnlyProperties(const IdList& ids) = 0;
  virtual void setHiddenProperties(const IdList& ids) = 0;
  virtual void invalidateProperties(const IdList& ids) = 0;
  virtual int32_t putValue(uint32_t id, const NbCore::Variant& value) = 0;
  virtual int32_t setLocationXY(int32_t x, int32_t y) = 0;
  virtual int32_t setSizeWH(int32_t width, int32_t height) = 0;
  virtual int32_t setFocusCycleRoot() = 0;
  virtual int32_t activateWindow(bool active) = 0;
  virtual int32_t setStyleOrTheme(const NbCore::String& name, const NbCore::Variant& value) = 0;
};

class ElementBase : public NbCore::LiveObject, public UIElementInterface {
public:
  /// Only class prototypes pass a creator; it becomes the class's default
  /// widget creator. A named element with a parent registers its name there.
  ElementBase(const NbCore::String& className, const NbCore::String& typeName, const NbCore::String& name,
              uint32_t kindFlags, ElementBase* parent, const char* defaultEventName, WidgetCreator creator);

  // Live-object operations
  /// The last reference invalidates the element first.
  int32_t release() override;
  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// Gives up the children, invalidates the elements among the values and
  /// hides the widget.
  void invalidate() override;
  /// Always 22: elements are not copied.
  int32_t clone(NbCore::LiveObject*& out) override;
  bool operator==(const NbCore::LiveObject& other) const override { return this == &other; }
  /// Hidden members answer 2; otherwise the groups' answer.
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// Hidden members 2, read-only ones 46; moving a container moves the
  /// children's widgets, enabling it enables the children.
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  /// Hidden members 2; hide and show of a container hide and show the
  /// children that were visible.
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// A child's 'DELE' drops it from the children.
  bool notify(const NbCore::Message& message) override;

  // Element operations
  virtual void setTypeName(const NbCore::String& typeName) { (void)typeName; }
  /// Makes the widget, then the children's, then pushes the values.
  virtual int32_t initializeChildren(NbCore::Error* error);
  ElementBase* getElement() override { return this; }
  const NbCore::HashTable& getCreationProperties() const override { return fCreationProperties; }
  /// Stored per class under "<class name>:<key>"; answers the previous one.
  WidgetCreator setClassDefault(const NbCore::String& key, WidgetCreator creator) override;
  WidgetCreator getClassDefault(const NbCore::String& key) const override;

  // Element classes and types
  /// Registers type for this class, top level for windows, in any container
  /// otherwise; 516 when it is registered already.
  /// A custom element class of that name and type, its kind flags from
  /// the option bits (1 container, 2 control, 4 text, 8 text selection,
  /// 0x10 value, 0x20 boolean value).
  int32_t registerCustomType(const NbCore::String& className, const NbCore::String& type, uint32_t options,
                             NbCore::Listener* listener, NbCore::Error* error) override;
  int32_t registerType(const NbCore::String& type, NbCore::Listener* listener) override;
  int32_t registerTypeIn(const NbCore::String& type, const NbCore::String& containerClass,
                         NbCore::Listener* listener) override;
  int32_t unregisterType(const NbCore::String& type) override;
  bool isTypeRegistered(const NbCore::String& type, const NbCore::String& containerClass) const override;
  /// A class name ("Button") or a "<container>:<type>" key; null for other
  /// names.
  ElementBase* findElementClass(const NbCore::String& name) const override;
  /// "<this class>:<type>", else "*:<type>".
  virtual ElementBase* findElementType(const NbCore::String& type) const;
  virtual bool isGenericType(const NbCore::String& type) const;
  /// Under its class name, and as the NbCore factory of that name.
  virtual void registerElementClass(const NbCore::String& className, ElementBase* prototype);
  /// container null: any container ("*"); empty: top level. Throws 2 for a
  /// class without a prototype, 516 for a type registered already.
  virtual void defineType(const NbCore::String& type, const NbCore::String& className, NbCore::Listener* listener,
                          const NbCore::String* containerClass);
  /// Throws 2 for a type not registered.
  virtual void undefineType(const NbCore::String& type, const NbCore::String& className,
                            const NbCore::String* containerClass);
  /// "<parent class>:<type>", "*:<type>" or the class name; null when none.
  virtual NbCore::Listener* getTypeListener() const;
  /// A new child of type (one reference for the caller, not yet inserted);
  /// 502 for a type this container does not take.
  virtual ElementBase* createChild(const NbCore::String& type, const NbCore::Array& arguments);
  /// Empties the three tables, taking the prototypes' factories back; the
  /// root window's invalidation runs it.
  static void releaseRegistry();
  /// An empty list lifts all.
  void setReadOnlyProperties(const IdList& ids) override;
  void setHiddenProperties(const IdList& ids) override;
  /// Marks each invalid and volatile.
  void invalidateProperties(const IdList& ids) override;
  /// The groups' put, without this element's own rules.
  int32_t putValue(uint32_t id, const NbCore::Variant& value) override;
  int32_t setLocationXY(int32_t x, int32_t y) override;
  int32_t setSizeWH(int32_t width, int32_t height) override;
  /// 32 for an element that is no container.
  int32_t setFocusCycleRoot() override;
  /// 502 for an element that is no window.
  int32_t activateWindow(bool active) override;
  /// "style" or "theme"; 2 for other names.
  int32_t setStyleOrTheme(const NbCore::String& name, const NbCore::Variant& value) override;
  /// A new element of this class in parent.
  virtual ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                                     const NbCore::Array& arguments) = 0;
  /// From the theme's creator, else the class's; none: -33.
  virtual void createWidget();
  /// A widget with a native control.
  virtual bool hasWidget();
  virtual void setWidget(UIWidget* widget);
  virtual void detachWidget();
  // Resource text and source text
  /// Applies resource text (an object literal whose class-named members
  /// are children) to this element; throws 19 with the reason and the
  /// place. Text without "{" is refused.
  virtual void parseResource(const NbCore::String& text, NbCore::Error* error);
  using NbCore::LiveObject::createLocal;
  /// A class-named member of resource text: a child of that class's type
  /// added through "add" (one reference for the caller); other names make
  /// a plain object. -33 for a class without a type.
  int32_t createLocal(NbCore::LiveObject** out, const NbCore::String& className, uint32_t id) override;
  /// "<class name> {<properties>}".
  virtual void toSource(NbCore::String& out);
  /// Appends name:value pairs of the stored values of the members a script
  /// can set, comma-separated, without blanks or quotes; children are not
  /// written.
  virtual void writeProperties(NbCore::String& out);
  /// Puts arguments[index] into id when it is defined (the put's code in
  /// result); false without such an argument.
  virtual bool putArgument(uint32_t id, int32_t index, const NbCore::Array& arguments, int32_t* result);
  /// Stores arguments[index], an object, as the creation properties; false
  /// without one or when the put fails.
  virtual bool putElementArgument(int32_t index, const NbCore::Array& arguments);

  // Handlers and events
  /// Calls the script function member name (the default event name when
  /// name is empty) with the element as its object. A name that maps to an
  /// event dispatches that event to the listeners first; when one prevents
  /// the default the handler is not called. 24: no such member.
  virtual int32_t callHandler(const NbCore::String& name, const NbCore::Array& arguments, NbCore::Variant& result,
                              NbCore::Error* error);
  /// callHandler without arguments.
  virtual int32_t callEventHandler(const NbCore::String& name);
  /// Hands event to the listeners through the element's "dispatchEvent".
  virtual int32_t dispatchEvent(NbCore::LiveObject* event, NbCore::Variant& result, NbCore::Error* error);
  virtual bool isAlive() const { return fAlive && isValid(); }
  virtual uint32_t getKindFlags() const { return fKindFlags; }
  virtual void setKindFlags(uint32_t flags) { fKindFlags = flags; }
  virtual uint32_t getCreationFlags() const { return fCreationFlags; }
  virtual NbCore::String getDefaultEventName() const;
  virtual const NbCore::HashTable& getPropertyTable() const { return fCreationProperties; }
  /// The parent while it is alive.
  virtual ElementBase* getContainer() const;
  /// The nearest window among the element and its ancestors (windows are
  /// listed under the root window, so the walk stops at the first one);
  /// null when there is none or (requireAlive) an ancestor on the way is not
  /// alive.
  virtual ElementBase* getWindowElement(bool requireAlive);
  virtual bool hasChildren() const { return !fChildList.empty(); }
  virtual const ElementList& getChildren() const { return fChildList; }
  virtual void getBoundsRect(NbCore::Rect& out);
  /// Relative to the window's content.
  virtual void getWindowBounds(NbCore::Rect& out);
  virtual void getPreferredSize(int32_t& width, int32_t& height);
  virtual void adjustSize(int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight);
  virtual void getBorderInsets(double& left, double& top, double& right, double& bottom);
  /// The run of adjacent radio buttons around this element, last first.
  virtual void collectRadioGroup(ElementList& out);
  using ChildVisitor = int32_t (*)(ElementBase* element, ElementBase* child, int32_t index, void* userData);
  virtual int32_t forEachChild(ChildVisitor visitor, void* userData);
  /// The widget when it has a native control.
  virtual UIWidget* getLiveWidget();

  // Property values and states
  virtual bool hasPropertyValue(uint32_t id);
  virtual void getPropertyValue(uint32_t id, NbCore::Variant& out);
  /// Stores value when it differs from the current one; answers whether it
  /// counts as modified (markModified and a change).
  virtual bool setPropertyValue(uint32_t id, const NbCore::Variant& value, bool markModified, bool* changed);
  virtual bool isPropertyValid(uint32_t id) const { return (fPropertyStates.find(id) & kStateInvalid) == 0; }
  virtual void setPropertyValid(uint32_t id, bool valid) { setState(id, kStateInvalid, !valid); }
  virtual bool isPropertyUnmodified(uint32_t id) const { return (fPropertyStates.find(id) & kStateModified) == 0; }
  virtual void setPropertyUnmodified(uint32_t id, bool synchronized) { setState(id, kStateModified, !synchronized); }
  virtual void reapplyProperty(uint32_t id);
  /// The widget's value through the group that serves id.
  virtual void fetchPropertyValue(uint32_t id, NbCore::Variant& out);
  virtual void rereadProperty(uint32_t id);
  virtual bool refreshPropertyChanged(uint32_t id);
  /// Pushes the modified values (all with values when all) to the widget.
  virtual int32_t applyProperties(bool all);
  virtual void resetPropertyStates();
  virtual void initializeProperties();
  /// A copy of the creation property name when mask is 0 or shares a bit
  /// with the creation flags.
  virtual NbCore::Variant getCreationProperty(const NbCore::String& name, uint32_t mask) const;

  // Children
  /// Index below 0 or at or past the count appends; the caller's reference
  /// passes to the element.
  virtual void insertChild(ElementBase* child, int32_t index);
  /// Invalidates and releases the child.
  virtual void removeChild(ElementBase* child);
  virtual bool containsElement(const ElementBase* element) const;
  using ElementPredicate = bool (*)(ElementBase* element, void* argument);
  virtual ElementBase* searchDescendantsByProperty(uint32_t id, const NbCore::Variant& value,
                                                   ElementPredicate predicate, void* argument);
  virtual ElementBase* searchDescendantsByNameOrText(const NbCore::String& className, const NbCore::String& text,
                                                     bool byName);
  /// From index on; index and child are set only when one is found.
  virtual UIWidget* findChildByClass(uint32_t classID, int32_t& index, ElementBase*& child);
  virtual int32_t enableChildren(bool enable, NbCore::Error* error);

  // Keyboard
  /// Tab order among the children after from (from the near end when null).
  virtual bool moveFocus(ElementBase* from, bool forward, bool bubble);
  /// keyEvent's "keyName" selects the descendant with that shortcut key.
  virtual bool handleShortcutKey(NbCore::LiveObject* keyEvent);

  // Logging (each line starts with the label)
  /// Level 8.
  virtual void logMessage(const NbCore::String& text);
  /// Level 4 "Error: ..." or level 2 "Warning: ...".
  virtual void logWarningOrError(const NbCore::String& text, bool isError);
  /// Level 64.
  virtual void logFrameworkEvent(const NbCore::String& text);
  /// Level 32; text null: "handler called".
  virtual void logHandlerCall(const NbCore::String& handler, const char* text);
  /// Level 32: the event's description and, with text, ": event <text>".
  virtual void logEvent(NbCore::LiveObject* event, const char* text);
  /// Level 16: the member's name and the value, a long one shortened.
  virtual void logProperty(uint32_t id, const NbCore::Variant& value);
  /// "[<class>:<identity> '<name>' W:<widget>-><native view>]".
  virtual NbCore::String describeForLog();

  // Non-virtual helpers
  ElementBase* parentElement() const { return fParent; }
  const NbCore::String& typeName() const { return fTypeName; }
  const NbCore::String& elementName() const { return fName; }
  UIWidget* widget() const { return fWidget; }
  /// The element holds owner instead of its widget when that is inner
  /// (attachOwner).
  void replaceWidget(UIWidget* inner, UIWidget* owner);
  uint32_t propertyState(uint32_t id) const { return fPropertyStates.find(id); }
  /// The object whose members are the names of the named children (made
  /// when first asked for: most elements name none).
  NbCore::LiveObject* childNames() const;

protected:
  ~ElementBase() override;
  /// For the element classes that read creation properties of their own.
  void addCreationFlags(uint32_t bits) { fCreationFlags |= bits; }
  void setDefaultEventName(const char* name) { fDefaultEventName = name; }
  /// For elements whose name is their id (menus); no container is told.
  void setElementName(const NbCore::String& name) { fName = name; }

private:
  void setState(uint32_t id, uint32_t bit, bool on);
  void removeAllChildren();
  void tellTypeListenerReleased();
  /// detachWidget; a RuntimeError is logged after prefix, never passed on.
  void detachWidgetLogging(const char* prefix);
  void reapplyToDescendants();
  bool tryFocus(ElementBase* child, bool forward);

  bool fAlive = true;
  NbCore::String fTypeName;
  NbCore::String fName;
  ElementBase* fParent;
  UIWidget* fWidget = nullptr;
  ElementList fChildList;
  NbCore::LiveObject* fBoundsObject = nullptr;
  uint32_t fKindFlags;
  NbCore::HashTable fCreationProperties;
  uint32_t fCreationFlags = 0;
  const char* fDefaultEventName;
  mutable NbCore::LiveObject* fChildNames = nullptr;
  NbCore::SimpleArray<uint8_t> fHiddenStates;
  NbCore::SimpleArray<uint8_t> fDisabledStates;
  FlatIdMap<NbCore::Variant> fValues;
  FlatIdMap<uint32_t> fPropertyStates;
  FlatIdMap<uint32_t> fReadOnlyIds;
  FlatIdMap<uint32_t> fHiddenIds;
};

/// The "children" collection of an element: holds the children at the time
/// it was read and drops each one that is invalidated or destroyed; becomes
/// invalid when its owner goes. Members that name a child of the owner
/// answer that child.
class ChildrenArray : public NbCore::LiveArray {
public:
  explicit ChildrenArray(ElementBase* owner);
  ~ChildrenArray() override;

  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;
  int32_t getNameForID(uint32_t id, NbCore::String& name, uint32_t flags) const override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t putByIndex(uint32_t index, const NbCore::Variant& value) override;
  bool notify(const NbCore::Message& message) override;

  ElementBase* owner() const { return fOwner; }

private:
  ElementBase* fOwner;
  bool fListening = true;
  NbCore::LiveComponent* fOwnerChildNames;
};

} // namespace Wendlin

#endif
