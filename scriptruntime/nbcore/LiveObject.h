//===- scriptruntime/nbcore/LiveObject.h - The base of script classes -----===//
//
// NbCore::LiveObject is the base of every class whose instances scripts
// see. A script reaches an instance only through the virtual operations
// below, keyed by member ids (four characters read as a big-endian number):
// get, put and call answer a result code, 0 for success. The members of a
// class come from its LivePropertyManager, a table of rows {name, id,
// flags, type}; the low three bits of the flags give the kind (1 read-only,
// 2 read-write, 5 method) and bit 0x80 keeps a member out of enumeration.
// A script may add properties of its own to an instance ("dynamic"
// properties), which the base stores.
//
// Every live object is a Broadcaster and a Listener (Broadcaster.h): it
// broadcasts 'loIw' when invalidated and 'DELE' when destroyed. Components
// (property groups) add members to an object: the object's member lookup and
// its get, put and call ask its components, in the order they were added,
// after its own table; a component serves them on behalf of the object
// (the owner), so one component may serve many objects.
//
// Instances are reference-counted (LiveBase): they start with a count of
// 1, held by their maker, come from NbCore::Heap and end through release.
// A class registers one factory instance under its class name
// (addFactory); a script's constructor call clones it and initialises the
// clone. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_LIVEOBJECT_H
#define SCRIPTRUNTIME_NBCORE_LIVEOBJECT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "scriptruntime/nbcore/Broadcaster.h"
#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbCore {

class LiveComponent;

/// The allocator of live objects; counts what it has handed out.
class Heap {
public:
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
  /// Kept for callers that size a cache; there is none.
  static void setCacheSize(std::size_t) {}
  /// Blocks handed out and not yet given back.
  static std::size_t liveBlocks();
};

/// Member kinds as getIDForName answers them.
enum MemberKind : int32_t { kReadOnly = 1, kReadWrite = 2, kMethod = 5 };

/// One row of a member table; a table ends with a row of zeros.
struct LivePropertyInfo {
  const char* name;
  uint32_t id;
  uint32_t flags;
  const char* type;
};

/// Bit of LivePropertyInfo::flags that keeps a member out of enumeration.
constexpr uint32_t kHiddenMember = 0x80;

class LivePropertyManager {
public:
  /// Over table (null: none); the rows are copied.
  explicit LivePropertyManager(const LivePropertyInfo* table);
  /// Over a table that lasts as long as the program (a class's constant
  /// table): every manager made so over the same table shares one copy of
  /// its rows; the rows a manager adds are its own, after the shared ones.
  struct ConstantTable {};
  LivePropertyManager(const LivePropertyInfo* table, ConstantTable);

  /// Adds a row; a name may come again (the first row of a name answers
  /// lookups), and type may be null.
  void registerProperty(const char* name, uint32_t id, uint32_t flags, const char* type);
  void registerProperties(const LivePropertyInfo* table);

  const LivePropertyInfo* findByName(const String& name) const;
  const LivePropertyInfo* findByID(uint32_t id) const;
  /// The name of the row findByID answers, as text; null when none.
  const String* findNameByID(uint32_t id) const;
  std::size_t size() const { return fRows->rows.size() + (fAdded ? fAdded->rows.size() : 0); }
  const LivePropertyInfo& row(std::size_t i) const { return RowAt(i).info; }
  const String& rowName(std::size_t i) const { return RowAt(i).name; }

private:
  struct Row {
    LivePropertyInfo info;
    String name;
  };
  struct Rows {
    std::vector<Row> rows;
    /// Each id with its first row, in id order: a member is looked up by
    /// id on every access.
    std::vector<std::pair<uint32_t, uint32_t>> byID;
    /// The rows in name order, the first of a name first: a script names
    /// a member on every access.
    std::vector<uint32_t> byName;

    void Add(const char* name, uint32_t id, uint32_t flags, const char* type);
    const Row* FindName(const String& name) const;
    const Row* FindID(uint32_t id) const;
  };
  const Row& RowAt(std::size_t i) const {
    return i < fRows->rows.size() ? fRows->rows[i] : fAdded->rows[i - fRows->rows.size()];
  }
  const Row* FindRowByID(uint32_t id) const;

  /// The rows of the table, shared when it is a constant one.
  std::shared_ptr<Rows> fRows;
  /// The rows added to shared ones (null until then): a manager that adds
  /// a name copies none of the table's rows. Copied on write.
  std::shared_ptr<Rows> fAdded;
  bool fShared = false;
};

class LiveBase {
public:
  LiveBase(const LiveBase&) = delete;
  LiveBase& operator=(const LiveBase&) = delete;

  static void* operator new(std::size_t size) { return Heap::operator new(size); }
  static void operator delete(void* p) noexcept { Heap::operator delete(p); }

  void addRef() { ++fRefCount; }
  /// Gives one reference back; the last one deletes the object. Answers
  /// the count left.
  virtual int32_t release();
  int32_t refCount() const { return fRefCount; }

  /// Records a non-zero code against the member id (lastError) and answers
  /// the code; error, when given and still empty, takes the code.
  int32_t setError(int32_t code, uint32_t id, Error* error, bool unused);
  int32_t lastErrorCode() const { return fLastCode; }
  uint32_t lastErrorID() const { return fLastID; }

  /// A fresh member id for dynamic members, never one of four characters.
  static uint32_t getNextID();

protected:
  LiveBase() = default;
  virtual ~LiveBase();

private:
  int32_t fRefCount = 1;
  int32_t fLastCode = 0;
  uint32_t fLastID = 0;
};

class LiveObject : public LiveBase, public Broadcaster, public Listener {
public:
  LiveObject(const String& className, bool unused);

  // Virtual operations, in the library's slot order.
  ~LiveObject() override;
  int32_t release() override;
  /// this when the object is of the named class; null otherwise.
  virtual void* getAs(const String& className);
  virtual const void* getAs(const String& className) const;
  /// The object (or an interface of it) answering a four-character class
  /// id; null in the base.
  virtual void* getAs(uint32_t id);
  virtual const void* getAs(uint32_t id) const;
  /// An invalid object answers kErrInvalid to every member. Broadcasts
  /// 'loIw' the first time.
  virtual void invalidate();
  virtual void revalidate() { fValid = true; }
  virtual void getErrorText(int32_t code, String& out) const;
  virtual void getErrorText(const Error& error, String& out) const;
  /// Adds (or replaces) a dynamic property holding value.
  virtual int32_t createProperty(const String& name, const Variant& value);
  /// A dynamic member of this object only; answers its id.
  virtual int32_t createLocal(const String& name, uint32_t& id);
  /// parse's hook for a member value written as a class name and a braced
  /// body ("Button {text: 'OK'}") for member id: out gets the new object
  /// (one reference for the caller) that the body is then read into. The
  /// base makes a plain object.
  virtual int32_t createLocal(LiveObject** out, const String& className, uint32_t id);
  /// A new instance as a constructor call finds it; the base cannot clone
  /// and answers kErrFailed.
  virtual int32_t clone(LiveObject*& out);
  virtual int32_t initialize(const Array& arguments, Error* error);
  virtual const String& getClassName() const { return fClassName; }
  /// Whether both stand for the same thing; the base compares identity.
  virtual bool operator==(const LiveObject& other) const { return this == &other; }
  virtual void setData(void* data) { fData = data; }
  virtual void* getData() const { return fData; }
  /// Components' members answer as this object's own (the engine's global
  /// object keeps its components this way).
  virtual int32_t addComponent(LiveComponent* component);
  virtual int32_t removeComponent(LiveComponent* component);
  /// Room for more components, so that adding them one by one takes one
  /// block.
  void reserveComponents(std::size_t more) { fComponents.reserve(fComponents.size() + more); }
  /// 0 when name is a member (of the table, a component or a dynamic
  /// property), with its id and kind.
  virtual int32_t getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const;
  /// The member's id, made as a dynamic member when name is new.
  virtual int32_t createIDForName(const String& name, uint32_t& id);
  /// Defines name as a dynamic member under id with a kind.
  virtual int32_t defineIDForName(const String& name, uint32_t id, int32_t kind);
  virtual int32_t getNameForID(uint32_t id, String& name, uint32_t flags) const;
  virtual void deleteDynamicProperties();
  virtual bool hasOperators() const;
  virtual int32_t deleteID(uint32_t id);
  /// Forgets dynamic properties and validates the object again.
  virtual void reset();
  /// The names a script's enumeration lists: the members without bit
  /// 0x80, then the dynamic properties, in order.
  virtual void enumerate(std::vector<String>& names) const;
  virtual int32_t getType(uint32_t id, String& type) const;
  virtual const LivePropertyManager* getClassInfo() const { return fProperties; }
  virtual int32_t get(uint32_t id, Variant& result, Error* error);
  virtual int32_t put(uint32_t id, const Variant& value, Error* error);
  virtual int32_t call(uint32_t id, const Array& arguments, Variant& result, Error* error);
  /// The object called as a function; the base answers kErrNotAFunction.
  virtual int32_t apply(const Array& arguments, Variant& result, Error* error);
  virtual int32_t valueOf(Variant& result);
  /// "[object <class name>]" in the base.
  virtual int32_t toString(String& out);
  /// The base drops an autostore binding whose owner goes away.
  bool notify(const Message& message) override;

  // Non-virtual helpers
  bool isValid() const { return fValid; }

  /// A number that tells apart two values of equal contents (a value made
  /// from another one takes its number plus one); 0 at first.
  uint32_t getObjectID() const { return fObjectID; }
  void setObjectID(uint32_t id) { fObjectID = id; }

  /// Binds the object to member id of owner: invokeAutostore then puts the
  /// object into that member. The owner is not referenced; the binding is
  /// dropped when the owner is invalidated or destroyed. Null unbinds.
  void setAutostore(LiveObject* owner, uint32_t id);
  LiveObject* getAutostoreOwner() const { return fAutostoreOwner; }
  /// Writes the object back into its owner's member; 0 without a binding.
  int32_t invokeAutostore(Error* error);

  /// The component whose table declares id; null when none.
  LiveComponent* lookupComponent(uint32_t id) const;
  /// The member ids of the object's table, its components' tables (in the
  /// order they were added) and its dynamic properties, each once. The
  /// selector's bit 0x01000000 leaves out methods.
  void enumerateIDs(std::vector<uint32_t>& out, uint32_t selector) const;

  /// Reads object-literal text ({name: value, ...}) into this object: each
  /// member is made with createIDForName and stored with put. Values are
  /// numbers, texts, true, false, null, undefined, arrays, nested objects
  /// (new anonymous objects) and class-named objects (ClassName {...},
  /// made by createLocal). On failure answers kErrSyntax (or the
  /// code of a failed put), with the line (from 0) and the offset of the
  /// error in the text.
  int32_t parse(const String& text, uint32_t flags, int32_t* line = nullptr, int32_t* offset = nullptr);
  /// Runs the function stored in the dynamic property name (call answers
  /// non-zero for such a property).
  int32_t invoke(const String& name, const Array& arguments, Variant& result, Error* error);

  // Factories
  /// Registers prototype for its class name; the registry takes a
  /// reference and gives back the one of an earlier prototype of the name.
  static int32_t addFactory(LiveObject* prototype, uint32_t flags);
  static void removeFactory(const String& className);
  /// Null when none; no reference is added.
  static LiveObject* getFactory(const String& className);
  /// Whether the object is the registered prototype of its class: the
  /// same as getFactory(getClassName()) == this, without the lookup.
  bool isFactory() const { return fRegisteredFactory; }
  static void getFactoryNames(std::vector<String>& out);
  /// Told of every factory added (name, prototype) and removed (name,
  /// null); answers the observer's key for removeFactoryObserver.
  using FactoryObserver = std::function<void(const String&, LiveObject*)>;
  static int32_t addFactoryObserver(FactoryObserver observer);
  static void removeFactoryObserver(int32_t key);

protected:
  /// The members; the class points it at its own manager.
  LivePropertyManager* fProperties = nullptr;

private:
  struct Dynamic {
    String name;
    int32_t kind = kReadWrite;
    Variant value;
  };
  const Dynamic* findDynamic(uint32_t id) const;

  String fClassName;
  bool fValid = true;
  bool fRegisteredFactory = false;
  uint32_t fObjectID = 0;
  LiveObject* fAutostoreOwner = nullptr;
  uint32_t fAutostoreID = 0;
  void* fData = nullptr;
  std::vector<std::pair<uint32_t, Dynamic>> fDynamic;
  std::vector<LiveComponent*> fComponents;
};

/// A member table that adds members to the objects it is attached to (a
/// property group), or, attached to the engine's global object, globals.
/// The owner-taking forms serve a member on behalf of an owner; the base
/// answers as the component itself.
class LiveComponent : public LiveObject {
public:
  explicit LiveComponent(const String& name) : LiveObject(name, true) {}

  using LiveObject::call;
  using LiveObject::get;
  using LiveObject::put;
  virtual int32_t get(LiveObject* owner, uint32_t id, Variant& result, Error* error);
  virtual int32_t put(LiveObject* owner, uint32_t id, const Variant& value, Error* error);
  virtual int32_t call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result, Error* error);
};

/// Class id of the collection interface (getAs): ' col'.
constexpr uint32_t kCollectionID = 0x20636F6C;

/// A script-visible collection: length and entries by index. Answers
/// kCollectionID with itself.
class LiveCollection : public LiveObject {
public:
  LiveCollection(const String& name, int32_t unused, bool unused2) : LiveObject(name, unused2) {
    (void)unused;
  }
  using LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  virtual int32_t getLength(uint32_t& out) = 0;
  /// kErrRange at or beyond the length.
  virtual int32_t getByIndex(uint32_t index, Variant& result) = 0;
};

/// The most entries a LiveArray takes.
constexpr uint32_t kMaxLiveArrayLength = 0x1000000;

/// An array of values for scripts. Its "length" member has the id given at
/// construction (0: a fresh dynamic id). Writing at the length appends.
class LiveArray : public LiveCollection {
public:
  LiveArray() : LiveArray(String("LiveArray"), 0, true) {}
  LiveArray(const String& className, uint32_t lengthID, bool unused);

  void append(const Variant& v) { fItems.append(v); }
  uint32_t lengthID() const { return fLengthID; }

  int32_t getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;
  int32_t getNameForID(uint32_t id, String& name, uint32_t flags) const override;
  int32_t get(uint32_t id, Variant& result, Error* error) override;
  int32_t put(uint32_t id, const Variant& value, Error* error) override;
  int32_t getLength(uint32_t& out) override;
  /// Shortens or lengthens (with undefined entries).
  virtual int32_t putLength(uint32_t length);
  int32_t getByIndex(uint32_t index, Variant& result) override;
  /// kErrRange beyond the length.
  virtual int32_t putByIndex(uint32_t index, const Variant& value);
  /// The entries' texts joined by commas, as the script language writes an
  /// array.
  int32_t toString(String& out) override;
  /// The entries.
  const Array& items() const { return fItems; }

private:
  uint32_t fLengthID;
  Array fItems;
};

/// Four characters as a big-endian member id ('id  ', 'toSt').
constexpr uint32_t MemberID(const char (&four)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(four[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(four[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(four[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(four[3]));
}

} // namespace NbCore

#endif
