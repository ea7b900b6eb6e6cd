// Test doubles of the element model: a widget that records what reaches it,
// a property group over the members the element base works with, and
// elements of a few kinds.
#ifndef WENDLIN_TESTS_TESTELEMENTS_H
#define WENDLIN_TESTS_TESTELEMENTS_H

#include <functional>
#include <string>
#include <vector>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/properties/UIElementProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/tests/TestToolkit.h"

namespace WendlinTest {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

// Takes the bytes from the top down, so 0x41424344 gives "ABCD". The result is four characters
// long for whatever id, zero bytes included.
inline std::string Four(uint32_t id) {
  return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
          static_cast<char>(id)};
}

/// What the widgets and groups did, in order ("push text", "notify", ...).
inline std::vector<std::string>& Events() {
  // One list serves the whole process and outlives a test, so entries of earlier tests stay in it
  // until a test clears it.
  static std::vector<std::string> events;
  return events;
}

/// A graphics state whose colour id n converts to the grey n / 255 (the
/// background) or the red n / 255 (the foreground).
class TestGState : public Wendlin::UIWidgetGState {
public:
  explicit TestGState(Wendlin::UIWidget* widget) : UIWidgetGState(widget) {}
  void convertBackgroundColour(uint32_t id, Wendlin::ColorComponents& out) override {
    // Sets the three colour parts alone; whatever else out holds stays as the caller left it. Id
    // 51 gives 0.2 in each part, and ids above 255 give values above 1.
    out.red = out.green = out.blue = float(id) / 255;
  }
  void convertForegroundColour(uint32_t id, Wendlin::ColorComponents& out) override {
    // Replaces the whole of out, unlike the background conversion: id 51 gives {0.2, 0, 0, 1}.
    out = Wendlin::ColorComponents{float(id) / 255, 0, 0, 1};
  }
};

// Counts its instances through live(), so a test can tell whether widgets were destroyed along
// with their elements. The flags and the answer in fetched are public so that a test can set them
// directly.
class RecordingWidget : public Wendlin::UIWidget {
public:
  explicit RecordingWidget(Wendlin::ElementBase* element) : UIWidget(element) { ++live(); }
  ~RecordingWidget() override { --live(); }
  static int& live() {
    static int n = 0;
    return n;
  }

  bool focusable = true;
  bool enabled = true;
  bool visible = true;
  int hidden = 0;
  // Goes up with each setBounds, even when the rectangle is the same as before, so a test can tell
  // a repeated layout from a single one.
  int setBoundsCalls = 0;
  NbCore::Rect bounds;
  Variant fetched; // what fetchFromWidget answers

  // All three flags must be on; switching off any one of them takes the widget out of keyboard
  // focus.
  bool isKeyboardFocusable() override { return focusable && enabled && visible; }
  bool isEnabled() override { return enabled; }
  bool isVisible() override { return visible; }
  // Only counts the call. The visible flag keeps its value, so isVisible() still answers true
  // after this unless the test changes the flag.
  void hideNative() override { ++hidden; }
  void getBounds(NbCore::Rect& out) override { out = bounds; }
  void setBounds(const NbCore::Rect& r) override {
    bounds = r;
    ++setBoundsCalls;
  }
};

// Has the signature of a widget maker; the second argument, a native handle, is ignored.
inline Wendlin::UIWidget* MakeRecordingWidget(Wendlin::ElementBase* element, void*) {
  return new RecordingWidget(element);
}

/// Serves the members of the tests on behalf of every test element.
class TestProperties : public Wendlin::UIElementProperties {
public:
  // Rows with an empty name describe members that have an id but no name to look up, and the row
  // with a null name closes the table. "placement" carries the same id as "bounds", so both names
  // reach the same value, and put, get and call need no branch for the second name.
  static inline const NbCore::LivePropertyInfo kRows[] = {
      {"enabled", MemberID("enbl"), Wendlin::kMemberReadWrite, "boolean;;;true"},
      {"visible", MemberID("vsbl"), Wendlin::kMemberReadWrite, "boolean;;;true"},
      {"active", MemberID("actv"), Wendlin::kMemberReadWrite, "boolean"},
      {"shortcutKey", MemberID("shky"), Wendlin::kMemberReadWrite, "string"},
      {"text", MemberID("text"), Wendlin::kMemberReadWrite, "string"},
      {"value", MemberID("valu"), Wendlin::kMemberReadWrite, "any"},
      {"items", MemberID("itms"), Wendlin::kMemberReadWrite, "any"},
      {"properties", MemberID("cprp"), Wendlin::kMemberReadWrite, "any"},
      {"orientation", MemberID("ornt"), Wendlin::kMemberReadWrite, "string"},
      {"spacing", MemberID("spcg"), Wendlin::kMemberReadWrite, "number"},
      {"margins", MemberID("mrgn"), Wendlin::kMemberReadWrite, "Margins"},
      {"alignChildren", MemberID("alch"), Wendlin::kMemberReadWrite, "any"},
      {"alignment", MemberID("alin"), Wendlin::kMemberReadWrite, "any"},
      {"indent", MemberID("indt"), Wendlin::kMemberReadWrite, "number"},
      {"layout", MemberID("laot"), Wendlin::kMemberReadWrite, "LayoutManager"},
      {"preferredSize", MemberID("psiz"), Wendlin::kMemberReadWrite, "Dimension"},
      {"minimumSize", MemberID("mnsz"), Wendlin::kMemberReadWrite, "Dimension"},
      {"maximumSize", MemberID("mxsz"), Wendlin::kMemberReadWrite, "Dimension"},
      {"defaultElement", MemberID("dflt"), Wendlin::kMemberReadWrite, "object"},
      {"cancelElement", MemberID("cncl"), Wendlin::kMemberReadWrite, "object"},
      {"center", MemberID("cntr"), Wendlin::kMemberMethod, "undefined"},
      {"bounds", MemberID("bnds"), Wendlin::kMemberReadWrite, "Bounds"},
      {"placement", MemberID("bnds"), Wendlin::kMemberSecondName, "Bounds"},
      {"location", MemberID("locn"), Wendlin::kMemberReadWrite, "Point"},
      {"size", MemberID("size"), Wendlin::kMemberReadWrite, "Dimension"},
      {"children", MemberID("chld"), Wendlin::kMemberReadOnly, "Array"},
      {"parent", MemberID("prnt"), Wendlin::kMemberReadOnly, "object"},
      {"type", MemberID("type"), Wendlin::kMemberReadOnly, "string"},
      {"add", MemberID("add "), Wendlin::kMemberMethod, "object"},
      {"", MemberID("name"), Wendlin::kMemberInternalReadOnly, "string"},
      {"hide", MemberID("hide"), Wendlin::kMemberMethod, "undefined"},
      {"show", MemberID("show"), Wendlin::kMemberMethod, "undefined"},
      {"notify", MemberID("ntfy"), Wendlin::kMemberMethod, "undefined"},
      {"", MemberID("adnm"), Wendlin::kMemberInternalMethod, nullptr},
      {"", MemberID("rmnm"), Wendlin::kMemberInternalMethod, nullptr},
      {nullptr, 0, 0, nullptr}};
  // Has to stay below kRows, from which it is built: inline statics are initialised in the order
  // of their definition. It is static, so it outlasts the single groups, which come and go with
  // the elements.
  static inline Wendlin::SharedPropertyManager manager{kRows};

  TestProperties() : UIElementProperties("TestProperties", manager) {}

  // Runs once for each group, called by the element that creates it, and not once for each
  // element. The owner is therefore ignored, and the default text holds for all elements that
  // share the group.
  void initDefaults(LiveObject*) override { setDefault(MemberID("text"), Variant(String("default text"))); }

  using UIElementProperties::call;
  using UIElementProperties::put;
  // Refuses the four members that follow from the element tree or the element's making, and sends
  // the rest to the base class. The default and cancel elements take both ways: first the window
  // is told, then the base put runs as for other members.
  int32_t put(LiveObject* owner, uint32_t id, const Variant& value, NbCore::Error* error) override {
    if (id == MemberID("chld") || id == MemberID("name") || id == MemberID("prnt") || id == MemberID("type")) {
      return owner->setError(Wendlin::kErrNotAvailable, id, error, false);
    }
    if (id == MemberID("dflt") || id == MemberID("cncl")) {
      // As the window group: the window keeps the reference.
      auto* window = dynamic_cast<Wendlin::WindowElementBase*>(owner);
      // A value without a live object, or with one that is no element, ends up as null here, and
      // the window is then given null as its default or cancel element.
      auto* element = value.getLiveObject()
                          ? static_cast<Wendlin::ElementBase*>(value.getLiveObject()->getAs(Wendlin::kElementID))
                          : nullptr;
      // On an owner that is no window this step is skipped, and the value only goes through the
      // base put below.
      if (window) {
        id == MemberID("dflt") ? window->setDefaultElement(element) : window->setCancelElement(element);
      }
    }
    return UIElementProperties::put(owner, id, value, error);
  }
  using UIElementProperties::get;
  // Type and parent are read from the element at each call, so they cannot go stale when the
  // element is moved to another container.
  int32_t get(LiveObject* owner, uint32_t id, Variant& result, NbCore::Error* error) override {
    if (id == MemberID("type")) {
      auto* element = static_cast<Wendlin::ElementBase*>(owner->getAs(Wendlin::kElementID));
      result.setString(element->typeName());
      return 0;
    }
    if (id == MemberID("prnt")) {
      auto* element = static_cast<Wendlin::ElementBase*>(owner->getAs(Wendlin::kElementID));
      // Erased first, because an element without a container sets nothing afterwards; the caller
      // would otherwise get back what its variant held before.
      result.doErase();
      if (Wendlin::ElementBase* parent = element ? element->getContainer() : nullptr) {
        result.setLiveObject(parent);
      }
      return 0;
    }
    return UIElementProperties::get(owner, id, result, error);
  }
  // Most methods only leave an entry in Events() and answer 0; "hide", "show" and "add " do real
  // work. The owner must answer kElementID, since its name is read before the id is looked at.
  int32_t call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
               NbCore::Error* error) override {
    result.doErase();
    auto* element = static_cast<Wendlin::ElementBase*>(owner->getAs(Wendlin::kElementID));
    const std::string who = element->elementName().encode();
    if (id == MemberID("adnm") || id == MemberID("rmnm")) {
      // Adding a name "ok" to group "g" is logged as "adnm ok in g".
      Events().push_back(Four(id) + " " + arguments[0].toString().encode() + " in " + who);
      return 0;
    }
    if (id == MemberID("hide") || id == MemberID("show")) {
      Events().push_back(Four(id) + " " + who);
      // Goes through the owner's put and not this group's, so that hiding takes the same path as
      // an assignment to "visible". The code of that put becomes the answer of the method.
      return owner->put(MemberID("vsbl"), Variant(id == MemberID("show")), error);
    }
    if (id == MemberID("ntfy")) {
      Events().push_back("notify " + who);
      return 0;
    }
    if (id == MemberID("cntr")) {
      Events().push_back("center " + who);
      return 0;
    }
    if (id == MemberID("add ")) {
      // The least of a container's "add": a child of the type, at the end.
      return Wendlin::guardDispatch(*owner, id, error, [&] {
        Wendlin::ElementBase* child = element->createChild(arguments[0].toString(), Array());
        // The parent takes over the reference that createChild made, which is why the child is not
        // released here. Only then is the child placed in the result.
        element->insertChild(child, -1);
        result.setLiveObject(child);
        return 0;
      });
    }
    // Ids without a branch above end here as an error; they are not passed on to the base class.
    return owner->setError(Wendlin::kErrUnknownMethod, id, error, false);
  }
  // The id is ignored: a widget answers the same fetched value for whichever property is asked.
  // With no widget, or one of another class, out stays untouched.
  void fetchFromWidget(LiveObject* owner, uint32_t, Variant& out) override {
    auto* element = static_cast<Wendlin::ElementBase*>(owner->getAs(Wendlin::kElementID));
    if (auto* w = dynamic_cast<RecordingWidget*>(element->widget())) {
      out = w->fetched;
    }
  }
  bool applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) override {
    auto* element = static_cast<Wendlin::ElementBase*>(owner->getAs(Wendlin::kElementID));
    // Without a live widget nothing is logged and the answer is false, so a missing "push" entry
    // shows that the value never reached a widget.
    if (!element->getLiveWidget()) {
      return false;
    }
    // Text "Hi" set on element "g" is logged as "push text Hi g".
    Events().push_back("push " + Four(id) + " " + value.toString().encode() + " " + element->elementName().encode());
    // Activating logs two entries, the push and then the focus; setting "active" to false logs the
    // push alone.
    if (id == MemberID("actv") && value.getBool()) {
      Events().push_back("focus " + element->elementName().encode());
    }
    return true;
  }
};

/// The class of every test element shares one group, made with the first
/// element and given back with the last.
inline TestProperties*& SharedGroup() {
  // Returned as a reference to the pointer, so that constructors and destructors can assign it. It
  // is null while no test element exists.
  static TestProperties* group = nullptr;
  return group;
}
// Counts elements and windows together, registered prototypes included. Fixtures compare it with 0
// after their cleanup, so one forgotten release makes the test fail.
inline int& ElementCount() {
  static int n = 0;
  return n;
}

/// Elements of the tests: kindFlags and the class id they answer vary.
template <typename Base>
class TestElementOf : public Base {
public:
  // Without a type the class name in lower case is used: "EditText" becomes "edittext". Only the
  // class name "Button" passes "onClick" to the base; other classes pass null.
  TestElementOf(const char* className, uint32_t classID, const char* name, uint32_t kind,
                Wendlin::ElementBase* parent, const char* type = nullptr)
      : Base(String(className), type ? String(type) : String(className).toLower(), String(name), kind, parent,
             std::string(className) == "Button" ? "onClick" : nullptr, nullptr),
        fClassID(classID) {
    // The counter is shared with TestWindow, so whichever is built first makes the group. The
    // reference from new stays with SharedGroup() until the last destructor gives it back.
    if (ElementCount()++ == 0) {
      SharedGroup() = new TestProperties;
      SharedGroup()->initDefaults(this);
    }
    this->addComponent(SharedGroup());
  }

  using Wendlin::ElementBase::getAs;
  // Answers the class id given at construction, which lets one C++ class stand for buttons, groups
  // and texts. Other ids go to ElementBase.
  void* getAs(uint32_t id) override { return id == fClassID ? this : Wendlin::ElementBase::getAs(id); }
  const void* getAs(uint32_t id) const override { return id == fClassID ? this : Wendlin::ElementBase::getAs(id); }
  // Lets an element act as the prototype of its class: the new one takes over class name, class id
  // and kind flags, while type and parent come from the caller. Its name is empty and the creation
  // arguments are ignored.
  Wendlin::ElementBase* createElement(Wendlin::ElementBase* parent, const String& type, const Array&) override {
    return new TestElementOf(Base::getClassName().encode().c_str(), fClassID, "", Base::getKindFlags(), parent,
                             type.encode().c_str());
  }

protected:
  // Protected, so an element can neither live on the stack nor be deleted directly; it goes
  // through release().
  ~TestElementOf() override {
    // Must come before the count drops, because the last element releases the group and clears the
    // pointer.
    this->removeComponent(SharedGroup());
    if (--ElementCount() == 0) {
      SharedGroup()->release();
      SharedGroup() = nullptr;
    }
  }

private:
  uint32_t fClassID;
};

using TestElement = TestElementOf<Wendlin::ElementBase>;

/// A window with the test group: records what it forgets and activations,
/// and keeps its default and cancel elements as the window group would.
class TestWindow : public Wendlin::WindowElementBase {
public:
  // Has the container flag besides the window flag, so that it can take children like a group.
  explicit TestWindow(const char* name, const char* type = nullptr)
      : WindowElementBase(String(type ? type : "window"), String(name), Wendlin::kKindWindow | Wendlin::kKindContainer,
                          nullptr, nullptr, nullptr) {
    if (ElementCount()++ == 0) {
      SharedGroup() = new TestProperties;
      SharedGroup()->initDefaults(this);
    }
    addComponent(SharedGroup());
  }
  using Wendlin::WindowElementBase::getAs;
  void* getAs(uint32_t id) override {
    return id == Wendlin::kWindowElementID ? this : WindowElementBase::getAs(id);
  }
  const void* getAs(uint32_t id) const override {
    return id == Wendlin::kWindowElementID ? this : WindowElementBase::getAs(id);
  }
  // Plain pointers without a reference: compare them, but do not follow them once the element may
  // be gone.
  std::vector<Wendlin::ElementBase*> forgotten;
  int activations = 0;
  void forgetElement(Wendlin::ElementBase* e) override {
    // Noted before the base class acts, so the entry is there whatever the base does with the
    // element.
    forgotten.push_back(e);
    WindowElementBase::forgetElement(e);
  }
  // Counts every call, whether the flag is true or false.
  void windowActivated(bool) override { ++activations; }
  // Reached from TestProperties::put when "defaultElement" is assigned; the argument may be null.
  void setDefaultElement(Wendlin::ElementBase* e) override { storeDefaultElement(e); }
  void setCancelElement(Wendlin::ElementBase* e) override { storeCancelElement(e); }

protected:
  ~TestWindow() override {
    removeComponent(SharedGroup());
    if (--ElementCount() == 0) {
      SharedGroup()->release();
      SharedGroup() = nullptr;
    }
  }
};

/// Adds a child of a kind to parent (which takes the reference).
inline TestElement* Add(Wendlin::ElementBase* parent, const char* className, uint32_t classID, const char* name,
                        uint32_t kind) {
  // With a null parent the new reference stays with the caller, who must release it, as a fixture
  // does with its top group.
  auto* e = new TestElement(className, classID, name, kind, parent);
  if (parent) {
    parent->insertChild(e, -1);
  }
  return e;
}

inline TestElement* AddGroup(Wendlin::ElementBase* parent, const char* name) {
  return Add(parent, "Group", Wendlin::kGroupElementID, name, Wendlin::kKindContainer);
}
inline TestElement* AddButton(Wendlin::ElementBase* parent, const char* name) {
  return Add(parent, "Button", Wendlin::kButtonElementID, name,
             Wendlin::kKindFocusable | Wendlin::kKindShortcutNotifies);
}
inline TestElement* AddEditText(Wendlin::ElementBase* parent, const char* name) {
  return Add(parent, "EditText", 0x4D202028, name, Wendlin::kKindFocusable);
}
inline TestElement* AddStaticText(Wendlin::ElementBase* parent, const char* name) {
  return Add(parent, "StaticText", Wendlin::kStaticTextElementID, name, 0);
}

/// Gives element and its descendants recording widgets.
inline void GiveWidgets(Wendlin::ElementBase* element) {
  // A widget that is already there stays, so this can be called again after adding children and
  // only equips the new ones.
  if (!element->widget()) {
    element->setWidget(new RecordingWidget(element));
  }
  for (int32_t i = 0; i < element->getChildren().size(); ++i) {
    GiveWidgets(element->getChildren()[i]);
  }
}

inline RecordingWidget* WidgetOf(Wendlin::ElementBase* e) {
  // Null both for an element without a widget and for one whose widget is of another class.
  return dynamic_cast<RecordingWidget*>(e->widget());
}

/// The number of the RuntimeError that f throws; 0 when it throws none.
inline int32_t CodeOf(const std::function<void()>& f) {
  // Only RuntimeError is caught; other exceptions leave this function and fail the test.
  try {
    f();
    return 0;
  } catch (const Wendlin::RuntimeError& e) {
    return e.getCode();
  }
}

/// A script function that records its calls.
class FakeFunction : public NbCore::ScriptObject {
public:
  explicit FakeFunction(int32_t answer) : fAnswer(answer) {}
  // Mutable because invoke is const in the interface and still has to count.
  mutable int calls = 0;
  NbCore::String toString() const override { return "function"; }
  bool isFunction() const override { return true; }
  void getPropertyNames(std::vector<String>&, uint32_t) const override {}
  // Leaves the result variant as it was; only the count and the fixed answer matter.
  int32_t invoke(const Variant&, const Array&, Variant&, NbCore::Error*) const override {
    ++calls;
    return fAnswer;
  }
  const void* identity() const override { return this; }

private:
  int32_t fAnswer;
};

/// A script function that runs body (self, arguments) and answers its code.
class LambdaFunction : public NbCore::ScriptObject {
public:
  using Body = std::function<int32_t(const Variant& self, const Array& arguments)>;
  explicit LambdaFunction(Body body) : fBody(std::move(body)) {}
  // Gives the object's address as a decimal number, so two functions alive at the same time have
  // different texts, whereas every FakeFunction reads "function".
  NbCore::String toString() const override { return NbCore::String(std::to_string(reinterpret_cast<uintptr_t>(this)).c_str()); }
  bool isFunction() const override { return true; }
  void getPropertyNames(std::vector<String>&, uint32_t) const override {}
  // The body sees self and the arguments but not the result, so it can answer a code and no value.
  int32_t invoke(const Variant& self, const Array& arguments, Variant&, NbCore::Error*) const override {
    return fBody(self, arguments);
  }
  const void* identity() const override { return this; }

private:
  Body fBody;
};

inline Variant Function(LambdaFunction::Body body) {
  Variant v;
  v.setScriptObject(std::make_shared<LambdaFunction>(std::move(body)));
  return v;
}

/// Calls the member name of object; answers the code.
inline int32_t CallByName(LiveObject* object, const char* name, const Array& arguments, Variant& result) {
  uint32_t id = 0;
  int32_t kind = 0;
  // A name that cannot be resolved returns its lookup code at once; nothing is called and result
  // is not touched.
  if (int32_t code = object->getIDForName(String(name), id, kind, 0)) {
    return code;
  }
  return object->call(id, arguments, result, nullptr);
}

// Drops the codes of the lookup and of the get. An unknown name thus gives an empty variant, and a
// test that needs the code must call get itself.
inline Variant GetByName(LiveObject* object, const char* name) {
  uint32_t id = 0;
  int32_t kind = 0;
  Variant result;
  if (object->getIDForName(String(name), id, kind, 0) == 0) {
    object->get(id, result, nullptr);
  }
  return result;
}

/// Puts value into the member name of object; answers the code.
inline int32_t PutByName(LiveObject* object, const char* name, const Variant& value, NbCore::Error* error = nullptr) {
  uint32_t id = 0;
  int32_t kind = 0;
  if (int32_t code = object->getIDForName(String(name), id, kind, 0)) {
    return code;
  }
  // Stands in when the caller gave no error object, so the put is handed one in either case.
  NbCore::Error local;
  return object->put(id, value, error ? error : &local);
}

inline Array Args(std::initializer_list<Variant> values) {
  Array a;
  for (const Variant& v : values) {
    a.append(v);
  }
  return a;
}

/// An array value of numbers.
inline Variant Numbers(std::initializer_list<double> values) {
  Array entries;
  for (double d : values) {
    entries.append(Variant(d));
  }
  Variant v;
  v.setArray(entries);
  return v;
}

// Values of the tests.
inline Variant S(const char* text) { return Variant(String(text)); }
inline Variant N(double d) { return Variant(d); }
/// Takes over the caller's reference to o.
inline Variant Live(LiveObject* o) {
  Variant v;
  // The order matters: the variant has to hold the object before the caller's reference is
  // released, or the release could destroy it.
  v.setLiveObject(o);
  o->release();
  return v;
}
inline Variant Pair(const Variant& a, const Variant& b) {
  Array entries;
  entries[0] = a;
  entries[1] = b;
  Variant v;
  v.setArray(entries);
  return v;
}
inline Variant Pair(const char* a, const char* b) { return Pair(S(a), S(b)); }

/// A plain script object ("[object Object]") with number properties.
class FakeObject : public NbCore::ScriptObject {
public:
  // Kept in insertion order. If a name occurs twice, getPropertyNames lists both, but getProperty
  // answers the first.
  std::vector<std::pair<String, double>> props;
  NbCore::String toString() const override { return "[object Object]"; }
  bool isFunction() const override { return false; }
  void getPropertyNames(std::vector<String>& out, uint32_t) const override {
    for (const auto& [k, v] : props) {
      out.push_back(k);
    }
  }
  bool getProperty(const String& name, Variant& out) const override {
    for (const auto& [k, v] : props) {
      if (k == name) {
        out.setDouble(v);
        return true;
      }
    }
    // An unknown name leaves out unchanged, so callers have to look at the answer.
    return false;
  }
  // Does nothing but answer the fixed code 27, in line with isFunction() being false.
  int32_t invoke(const Variant&, const Array&, Variant&, NbCore::Error*) const override { return 27; }
  const void* identity() const override { return this; }
};

} // namespace WendlinTest

#endif
