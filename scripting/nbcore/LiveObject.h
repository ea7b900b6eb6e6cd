//===- scripting/nbcore/LiveObject.h - The base of script classes ---------===//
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
// Instances are reference-counted (LiveBase): they start with a count of
// 1, held by their maker, come from NbCore::Heap and end through release.
// A class registers one factory instance under its class name
// (addFactory); a script's constructor call clones it and initialises the
// clone. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_NBCORE_LIVEOBJECT_H
#define SCRIPTING_NBCORE_LIVEOBJECT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "scripting/nbcore/Error.h"
#include "scripting/nbcore/String.h"
#include "scripting/nbcore/Variant.h"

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

  /// Adds a row; a name may come again (the first row of a name answers
  /// lookups), and type may be null.
  void registerProperty(const char* name, uint32_t id, uint32_t flags, const char* type);
  void registerProperties(const LivePropertyInfo* table);

  const LivePropertyInfo* findByName(const String& name) const;
  const LivePropertyInfo* findByID(uint32_t id) const;
  std::size_t size() const { return fRows.size(); }
  const LivePropertyInfo& row(std::size_t i) const { return fRows[i].info; }
  const String& rowName(std::size_t i) const { return fRows[i].name; }

private:
  struct Row {
    LivePropertyInfo info;
    String name;
  };
  std::vector<Row> fRows;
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

class LiveObject : public LiveBase {
public:
  LiveObject(const String& className, bool unused);

  // Virtual operations, in the library's slot order.
  ~LiveObject() override;
  int32_t release() override;
  /// this when the object is of the named class; null otherwise.
  virtual void* getAs(const String& className);
  virtual const void* getAs(const String& className) const;
  /// An invalid object answers kErrInvalid to every member.
  virtual void invalidate() { fValid = false; }
  virtual void revalidate() { fValid = true; }
  virtual void getErrorText(int32_t code, String& out) const;
  virtual void getErrorText(const Error& error, String& out) const;
  /// Adds (or replaces) a dynamic property holding value.
  virtual int32_t createProperty(const String& name, const Variant& value);
  /// A dynamic member of this object only; answers its id.
  virtual int32_t createLocal(const String& name, uint32_t& id);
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
  virtual void notify(int32_t what);

  // Non-virtual helpers
  bool isValid() const { return fValid; }
  /// Runs the function stored in the dynamic property name (call answers
  /// non-zero for such a property).
  int32_t invoke(const String& name, const Array& arguments, Variant& result, Error* error);

  // Factories
  /// Registers prototype for its class name; the registry takes a
  /// reference and gives back the one of an earlier prototype of the name.
  static int32_t addFactory(LiveObject* prototype, uint32_t flags);
  static void removeFactory(const String& className);
  /// Null when none; no reference is added.
  static LiveObject* findFactory(const String& className);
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
  void* fData = nullptr;
  std::vector<std::pair<uint32_t, Dynamic>> fDynamic;
  std::vector<LiveComponent*> fComponents;
};

/// A member table attached to the engine's global object: its members are
/// globals.
class LiveComponent : public LiveObject {
public:
  explicit LiveComponent(const String& name) : LiveObject(name, true) {}
};

/// A script-visible collection: length and entries by index.
class LiveCollection : public LiveObject {
public:
  LiveCollection(const String& name, int32_t unused, bool unused2) : LiveObject(name, unused2) {
    (void)unused;
  }
  virtual int32_t getLength(uint32_t& out) = 0;
  /// kErrRange at or beyond the length.
  virtual int32_t getByIndex(uint32_t index, Variant& result) = 0;
};

/// An array of values for scripts.
class LiveArray : public LiveCollection {
public:
  LiveArray() : LiveCollection("LiveArray", 0, true) {}
  void append(const Variant& v) { fItems.append(v); }
  int32_t getLength(uint32_t& out) override {
    out = fItems.length();
    return 0;
  }
  int32_t getByIndex(uint32_t index, Variant& result) override;

private:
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
