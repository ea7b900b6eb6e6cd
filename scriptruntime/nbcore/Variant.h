//===- scriptruntime/nbcore/Variant.h - One script value ------------------===//
//
// NbCore::Variant holds one value that crosses between the program and a
// script: undefined, null, a boolean, a number, a text, a script object (an
// object of the script language, held in the engine that made it), a live
// object (an instance of a script class, reference-counted), an array of
// values, or a file.
//
// A script object value keeps its object alive in its engine for as long as
// any copy of the value lives; once that engine is gone the value reads as
// an object that answers nothing. Arrays are values: the variant keeps its
// own copy. Main thread only, like the engines.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_VARIANT_H
#define SCRIPTRUNTIME_NBCORE_VARIANT_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "scriptruntime/nbcore/String.h"

namespace NbCore {

class Array;
class Error;
class FileSpec;
class LiveObject;
class Variant;

/// A script object as the engine that holds it offers it to the library.
class ScriptObject {
public:
  virtual ~ScriptObject() = default;
  /// The object's own text form (its toString).
  virtual String toString() const = 0;
  virtual bool isFunction() const = 0;
  /// The names of the object's own properties; flags as for
  /// Variant::getObjectProperties.
  virtual void getPropertyNames(std::vector<String>& out, uint32_t flags) const = 0;
  /// Calls the object (a function) with self as "this"; 0 on success,
  /// otherwise an error code with error filled when given.
  virtual int32_t invoke(const Variant& self, const Array& arguments, Variant& result,
                         Error* error) const = 0;
  /// The value of the object's own property name; false (out untouched)
  /// when the engine cannot read it.
  virtual bool getProperty(const String& name, Variant& out) const {
    (void)name;
    (void)out;
    return false;
  }
  /// The same pointer for every value of one object in one engine.
  virtual const void* identity() const = 0;
};

/// Text-keyed table of values.
class HashTable {
public:
  /// The value stored under name; null when absent. Letter case counts
  /// unless ignoreCase.
  const Variant* find(const String& name, bool ignoreCase) const;
  Variant& operator[](const String& name);
  void getKeys(std::vector<String>& out) const;
  std::size_t size() const { return fEntries.size(); }
  void clear() { fEntries.clear(); }

private:
  std::map<String, Variant> fEntries;
};

class Variant {
public:
  enum Type : int32_t {
    kUndefined = 0,
    kNull = 1,
    kBoolean = 2,
    kNumber = 3,
    kString = 4,
    kScriptObject = 5,
    kLiveObject = 6,
    kFile = 8,
    kArray = 9,
  };

  // Construction
  Variant() = default;
  explicit Variant(bool b) { setBool(b); }
  explicit Variant(double d) { setDouble(d); }
  explicit Variant(const String& s) { setString(s); }
  /// A new instance of the class registered under className, made from
  /// the arguments (none when null) as a script's constructor call makes
  /// it; for a class without a factory ("Object"), an undefined value that
  /// remembers the name as the seed of a new script object (Engine's
  /// object creation).
  Variant(int32_t unused, const String& className, const Array* arguments);
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  // Queries
  Type getType() const { return fType; }
  bool isUndefined() const { return fType == kUndefined; }
  bool isNull() const { return fType == kNull; }
  bool isObject() const { return fType == kScriptObject || fType == kLiveObject; }
  /// The class name a seed value was made with; empty otherwise.
  const String& getSeedClass() const { return fText; }

  bool getBool() const;
  /// The number converted as the script language converts to a signed
  /// 32-bit integer (truncated, taken modulo 2^32; NaN gives 0).
  int32_t getInteger() const;
  uint32_t getUnsigned() const { return static_cast<uint32_t>(getInteger()); }
  double doGetDouble() const;
  /// The text of a string value; empty for other kinds.
  const String& getString() const;
  /// Copies the array out; false (out untouched) when this is no array.
  bool getArray(Array& out) const;
  /// The array itself, shared by every copy of the value and never changed;
  /// null for other kinds and for an empty array.
  const Array* peekArray() const { return fType == kArray ? fArray.get() : nullptr; }
  /// Null for other kinds; no reference is added.
  LiveObject* getLiveObject() const { return fType == kLiveObject ? fLive : nullptr; }
  const ScriptObject* getScriptObject() const { return fType == kScriptObject ? fObject.get() : nullptr; }
  std::shared_ptr<ScriptObject> shareScriptObject() const { return fType == kScriptObject ? fObject : nullptr; }
  /// The path of a file value; empty for other kinds.
  const String& getFilePath() const;

  /// The value's text form; an object's own toString for objects.
  String toString() const;
  /// Makes the value its text form in place (radix 10 only).
  void doToString(int32_t radix = 10);
  /// The own properties of a script object as entries of table (with their
  /// values where the engine can read them, undefined otherwise); false for
  /// other kinds. flags: 0x80000000 includes properties that do not
  /// enumerate.
  bool getObjectProperties(HashTable& table, uint32_t flags, void* unused) const;

  // Setters
  void doErase();
  void setNull();
  void setBool(bool b);
  void setDouble(double d);
  void setInteger(int32_t n) { setDouble(static_cast<double>(n)); }
  void setInteger(uint32_t n) { setDouble(static_cast<double>(n)); }
  void setString(const String& s);
  /// Takes the text over without copying it.
  void setString(String&& s);
  /// Takes its own reference; null gives null.
  void setLiveObject(LiveObject* object, int32_t unused = 0);
  void setScriptObject(std::shared_ptr<ScriptObject> object);
  void setArray(const Array& array);
  /// Takes the entries over without copying them.
  void setArray(Array&& array);
  void setFile(const String& path);

  /// Same kind and same value (objects: the same object).
  bool operator==(const Variant& other) const;

private:
  void release();

  Type fType = kUndefined;
  bool fBool = false;
  double fNumber = 0.0;
  String fText;
  LiveObject* fLive = nullptr;
  std::shared_ptr<ScriptObject> fObject;
  std::shared_ptr<const Array> fArray;
};

/// Indexed values. Writing at the index equal to the length appends; a
/// write further out fills the gap with undefined values.
class Array {
public:
  Array() = default;
  uint32_t length() const { return static_cast<uint32_t>(fItems.size()); }
  Variant& operator[](uint32_t index);
  /// An undefined value beyond the end.
  const Variant& operator[](uint32_t index) const;
  void append(const Variant& value) { fItems.push_back(value); }
  void clear() { fItems.clear(); }
  void resize(uint32_t n) { fItems.resize(n); }
  /// Same length and equal entries.
  bool operator==(const Array& other) const;
  bool operator!=(const Array& other) const { return !(*this == other); }

  /// Reads array-literal text ([value, ...], values as for
  /// LiveObject::parse) into this array, replacing its entries. kErrSyntax
  /// on failure, with the line (from 0) and offset of the error.
  int32_t parse(const String& text, uint32_t flags, int32_t* line = nullptr, int32_t* offset = nullptr);

private:
  std::vector<Variant> fItems;
};

} // namespace NbCore

#endif
