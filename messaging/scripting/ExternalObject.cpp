//===- messaging/scripting/ExternalObject.cpp - Native libraries for scripts ===//

#include "messaging/scripting/ExternalObject.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "framework/runtime/KelvraLog.h"
#include "messaging/scripting/ExternalObjectTesting.h"
#include "platform/app/PlatLibraries.h"
#include "scriptruntime/engine/Engine.h"

namespace NbObjects {

// The bundle layout the tests set in place of the program's
// (ExternalObjectTesting.cpp).
const plat::app::BundleLayout* gExternalObjectLayout = nullptr;

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// Thread::entry uses the same two numbers: -28 when memory runs out, -29 when the called code
// throws anything else.
constexpr int32_t kErrMemory = -28;
constexpr int32_t kErrCallFailed = -29;

std::string TextOf(const String& s) { return s.encode(); }

// Copies the text and its final zero into memory from allocate, or from malloc when that is null.
// The block has to go back through the release function that matches. Null means there was no
// memory, which callers turn into kErrMemory.
char* CopyText(const std::string& text, CXMallocMemFn allocate) {
  void* memory = allocate ? allocate(text.size() + 1) : std::malloc(text.size() + 1);
  if (!memory) {
    return nullptr;
  }
  std::memcpy(memory, text.c_str(), text.size() + 1);
  return static_cast<char*>(memory);
}

// Stores x as the type the hint letter asks for. With 'u', -5 gives 0, 3.9 gives 3 and 5e9 gives
// 4294967295; with 'd', 3.9 gives 3, while 3e9 and NaN give 0; 'f' stores a double. Under any
// other hint the value picks the type: 7 becomes an integer, 7.5 and 3e9 stay doubles.
void SetNumber(CXValue& out, double x, char hint) {
  if (hint == 'u') {
    // NaN is tested for by itself because min and max would let it through, and C++ leaves the
    // cast of a double outside the target's range undefined.
    const double clamped = std::isnan(x) ? 0.0 : std::min(std::max(x, 0.0), 4294967295.0);
    out.type = kCXUnsigned;
    out.value.uintValue = static_cast<uint32_t>(clamped);
  } else if (hint == 'f') {
    out.type = kCXDouble;
    out.value.doubleValue = x;
  } else if (hint == 'd') {
    out.type = kCXInteger;
    out.value.intValue = std::isfinite(x) && std::fabs(x) < 2147483648.0 ? static_cast<int32_t>(x) : 0;
  } else if (std::isfinite(x) && std::floor(x) == x && std::fabs(x) < 2147483648.0) {
    out.type = kCXInteger;
    out.value.intValue = static_cast<int32_t>(x);
  } else {
    out.type = kCXDouble;
    out.value.doubleValue = x;
  }
}

/// Evaluates script text in the current engine (time-out 10 s).
Variant EvaluateInCurrent(const std::string& text, bool* ok = nullptr) {
  // With no current engine nothing is evaluated: ok is set to false and this default Variant is
  // answered.
  Variant result;
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  bool done = false;
  if (engine) {
    engine->setTimeout(10000);
    done = engine->evaluate(String(text.c_str()), &result, 0, 0, 0, nullptr, 0);
    // Set back to 0 after success and failure alike, so the limit does not stay on the engine for
    // whatever it runs next.
    engine->setTimeout(0);
    if (!done) {
      // The failure is reported through ok alone. An error left on the engine could be taken for
      // one of the script that is calling the library.
      engine->clearError();
    }
  }
  if (ok) {
    *ok = done;
  }
  return result;
}

} // namespace

// Value records --------------------------------------------------------------------------------

int32_t ToClientValue(const Variant& v, char hint, CXValue& out, CXMallocMemFn allocate) {
  // Reset first, so the record can be given to FreeClientValue even when the conversion fails for
  // want of memory.
  out = CXValue{};
  const Variant::Type type = v.getType();
  // The hint applies to these three types only. Undefined with hint 's', for example, is not
  // turned into text but leaves the record as just reset.
  const bool plain = type == Variant::kBoolean || type == Variant::kNumber || type == Variant::kString;
  if (plain && hint == 'b') {
    out.type = kCXBoolean;
    out.value.intValue = v.getBool() ? 1 : 0;
    return 0;
  }
  if (plain && (hint == 'd' || hint == 'f' || hint == 'u')) {
    SetNumber(out, v.doGetDouble(), hint);
    return 0;
  }
  // Hint 's' sends a boolean or a number past the switch to be written as text; with no matching
  // hint the value keeps its own type.
  if (!(plain && hint == 's')) {
    switch (type) {
    case Variant::kUndefined:
    case Variant::kNull: return 0;
    case Variant::kBoolean:
      out.type = kCXBoolean;
      out.value.intValue = v.getBool() ? 1 : 0;
      return 0;
    case Variant::kNumber: SetNumber(out, v.doGetDouble(), hint); return 0;
    case Variant::kLiveObject:
      out.type = kCXObject;
      // Only the pointer is passed: no reference is taken here, and FreeClientValue gives none
      // back.
      out.value.objectValue = v.getLiveObject();
      return 0;
    // The remaining types, strings among them, go on to be written as text.
    default: break;
    }
  }
  char* text = CopyText(TextOf(v.toString()), allocate);
  if (!text) {
    return kErrMemory;
  }
  out.type = kCXString;
  out.value.stringValue = text;
  return 0;
}

// Makes a script value from a record a library filled in. The record's text is not freed here, so
// callers that own it run FreeClientValue afterwards. A null text or object, or an unknown type,
// gives a default Variant.
Variant FromClientValue(const CXValue& v) {
  Variant out;
  switch (v.type) {
  case kCXBoolean: out.setBool(v.value.intValue != 0); break;
  case kCXDouble: out.setDouble(v.value.doubleValue); break;
  case kCXString:
    if (v.value.stringValue) {
      out.setString(String(v.value.stringValue));
    }
    break;
  case kCXObject:
  case kCXObjectPassed:
    if (auto* live = static_cast<LiveObject*>(v.value.objectValue)) {
      out.setLiveObject(live);
      if (v.type == kCXObjectPassed) {
        // The reference that came with a passed object is given up only after out has been set to
        // the object; released first, the object could be gone by then.
        live->release();
      }
    }
    break;
  case kCXInteger: out.setInteger(v.value.intValue); break;
  case kCXUnsigned: out.setInteger(v.value.uintValue); break;
  case kCXScript:
    if (v.value.stringValue) {
      // The text is run as a script, so converting a record of this type can enter script code
      // before it returns.
      out = EvaluateInCurrent(v.value.stringValue);
    }
    break;
  default: break;
  }
  return out;
}

// Splits a list such as "add_dd,log,add_ff" into names and argument letters. Here table ends with
// add = "ff" and log = "", because a later entry replaces the letters of an earlier one, while the
// answer is add, log: each name once, in order of first appearance. Empty items and items that
// begin with an underscore are passed over.
std::vector<std::string> ReadSignatures(const char* text, std::map<std::string, std::string>& table) {
  std::vector<std::string> names;
  std::string list = text ? text : "";
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string item = list.substr(0, comma);
    list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    if (item.empty()) {
      continue;
    }
    // The first underscore ends the name, so "get_size_s" is the name "get" with the letters
    // "size_s". CClientObject::addMethod splits at the last one instead.
    const std::size_t underscore = item.find('_');
    const std::string name = item.substr(0, underscore);
    if (name.empty()) {
      continue;
    }
    table[name] = underscore == std::string::npos ? std::string() : item.substr(underscore + 1);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  return names;
}

// Gives the text of a string or script record back through release, or through free when that is
// null, so release has to match the allocator that made the text. The record is reset afterwards,
// which makes a second call on it do nothing.
void FreeClientValue(CXValue& v, CXFreeMemFn release) {
  if ((v.type == kCXString || v.type == kCXScript) && v.value.stringValue) {
    if (release) {
      release(v.value.stringValue);
    } else {
      std::free(v.value.stringValue);
    }
  }
  v = CXValue{};
}

// Library-defined classes ----------------------------------------------------------------------

struct ClientRecord {
  // Identifies the client: registerClient refuses a second record with the same entry, and
  // unregisterClient finds the record by it.
  CXClientInterfaceFn entry = nullptr;
  // This and release may be null; malloc and free then take their place.
  CXMallocMemFn allocate = nullptr;
  CXFreeMemFn release = nullptr;
  // Class names with their constructor objects. unregisterClient walks this list and releases each
  // constructor once.
  std::vector<std::pair<std::string, CClientObject*>> classes;
};

namespace {

// The address of a record is the handle its library receives, so records sit behind unique_ptr:
// growing the vector moves the pointers but not the records.
std::vector<std::unique_ptr<ClientRecord>>& Clients() {
  static std::vector<std::unique_ptr<ClientRecord>> clients;
  return clients;
}

// Compares addresses without reading through client, so a foreign handle is turned down and never
// dereferenced. Host functions cast a handle to ClientRecord only after this test.
bool IsClient(void* client) {
  for (const auto& c : Clients()) {
    if (c.get() == client) {
      return true;
    }
  }
  return false;
}

// The pointer has to come from a LiveObject, since the static_cast cannot check that. The
// dynamic_cast then gives null for a live object of another class, and null for null, which
// callers answer with kErrBadArgument.
CClientObject* AsClientObject(void* object) {
  return dynamic_cast<CClientObject*>(static_cast<LiveObject*>(object));
}

void FreeArguments(std::vector<CXValue>& args, CXFreeMemFn release) {
  for (CXValue& v : args) {
    FreeClientValue(v, release);
  }
  args.clear();
}

int32_t HostDumpServer(void* client) {
  if (!IsClient(client)) {
    return NbCore::kErrBadArgument;
  }
  std::printf("DumpServer begin\n");
  int index = 0;
  for (const auto& [name, object] : static_cast<ClientRecord*>(client)->classes) {
    std::printf("  class %d = %s\n", index++, name.c_str());
  }
  std::printf("DumpServer end\n");
  std::fflush(stdout);
  return 0;
}

int32_t HostDumpObject(void* o) {
  CClientObject* object = AsClientObject(o);
  if (!object) {
    return NbCore::kErrBadArgument;
  }
  std::printf("CClientObject::dump begin\n");
  std::printf("  properties begin class = %s\n", TextOf(object->getClassName()).c_str());
  std::vector<uint32_t> ids;
  object->enumerateIDs(ids, 0);
  int index = 0;
  for (uint32_t id : ids) {
    String name;
    object->getNameForID(id, name, 0);
    uint32_t found = 0;
    int32_t kind = 0;
    object->getIDForName(name, found, kind, 0);
    // A kind with bit 1 or bit 4 prints as method even when bit 2 is set as well, so 3 is a method
    // and 2 is read-write.
    const char* word = (kind & 1) || (kind & 4) ? "method" : (kind & 2) ? "read-write" : "unknown";
    std::printf("    property %-4d = %-4d = %-20s type = %-2d = %s\n", index++, static_cast<int>(id),
                TextOf(name).c_str(), static_cast<int>(kind), word);
  }
  std::printf("  properties end\n");
  std::printf("CClientObject::dump end\n");
  std::fflush(stdout);
  return 0;
}

// Makes the constructor object for a new script class and registers it as the factory for that
// name. The name has to be new within this client, otherwise the answer is 45; other clients are
// not looked at. The object enters the client's list before addFactory, so unregisterClient can
// find it later.
int32_t HostAddClass(void* c, const char* className, const CXClassCallbacks* callbacks) {
  if (!IsClient(c) || !className) {
    return NbCore::kErrBadArgument;
  }
  auto* client = static_cast<ClientRecord*>(c);
  for (const auto& entry : client->classes) {
    if (entry.first == className) {
      return 45;
    }
  }
  // Declared outside the try so that the handler can delete it when the list could not grow. If
  // new itself threw, it is still null and the delete does nothing.
  CClientObject* constructor = nullptr;
  try {
    constructor = new CClientObject(String(className), client, callbacks);
    client->classes.emplace_back(className, constructor);
  } catch (const std::bad_alloc&) {
    delete constructor;
    return kErrMemory;
  }
  return LiveObject::addFactory(constructor, 0x10000);
}

int32_t HostAddMethod(void* object, const char* nameAndSignature, int32_t id) {
  CClientObject* o = AsClientObject(object);
  return o && nameAndSignature ? o->addMethod(nameAndSignature, id) : NbCore::kErrBadArgument;
}

// The list ends at the entry with a null name, and a null list counts as empty. The first failure
// stops the loop; methods added before it stay.
int32_t HostAddMethods(void* object, const CXEntry* list) {
  for (; list && list->name; ++list) {
    if (const int32_t code = HostAddMethod(object, list->name, list->id)) {
      return code;
    }
  }
  return 0;
}

int32_t HostAddProperty(void* object, const char* name, int32_t id) {
  CClientObject* o = AsClientObject(object);
  return o && name ? o->addProperty(name, id) : NbCore::kErrBadArgument;
}

int32_t HostAddProperties(void* object, const CXEntry* list) {
  for (; list && list->name; ++list) {
    HostAddProperty(object, list->name, list->id);
  }
  return 0;
}

int32_t HostGetClass(void* object, char* buffer, int32_t size) {
  CClientObject* o = AsClientObject(object);
  if (!o || !buffer || size <= 0) {
    return NbCore::kErrBadArgument;
  }
  const std::string name = TextOf(o->getClassName());
  // The final zero needs room too: a name of 5 bytes fits a size of 6, while a size of 5 answers
  // 228 and leaves the buffer untouched.
  if (static_cast<int64_t>(name.size()) >= size) {
    return 228;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 0;
}

int32_t HostGetClient(void* object, void** client, const CXHostTable** host) {
  CClientObject* o = AsClientObject(object);
  if (!o) {
    return NbCore::kErrBadArgument;
  }
  // Either output may be null when the library does not want it.
  if (client) {
    *client = o->client();
  }
  if (host) {
    *host = &ClientHostTable();
  }
  return 0;
}

int32_t HostSetClientData(void* object, int32_t data) {
  CClientObject* o = AsClientObject(object);
  if (!o) {
    return NbCore::kErrBadArgument;
  }
  o->clientData = data;
  return 0;
}

int32_t HostGetClientData(void* object, int32_t* data) {
  CClientObject* o = AsClientObject(object);
  if (!o || !data) {
    return NbCore::kErrBadArgument;
  }
  *data = o->clientData;
  return 0;
}

int32_t HostEval(void* c, const char* text, CXValue* result) {
  if (!text || !result) {
    return NbCore::kErrBadArgument;
  }
  // An unknown handle is no error here. It only means that text in the result comes from malloc
  // instead of the client's own allocator.
  auto* client = IsClient(c) ? static_cast<ClientRecord*>(c) : nullptr;
  bool ok = false;
  const Variant value = EvaluateInCurrent(text, &ok);
  if (!ok) {
    *result = CXValue{};
    return NbCore::kErrSyntax;
  }
  // The letter 'a' selects no conversion, so the value keeps its own type.
  return ToClientValue(value, 'a', *result, client ? client->allocate : nullptr);
}

int32_t HostInitValue(CXValue* value) {
  if (value) {
    // Only the type is written; the value part keeps whatever it held.
    value->type = kCXUndefined;
  }
  return 0;
}

// Calls a method of a live object for a library. The arguments go through FromClientValue, which
// releases objects of type kCXObjectPassed, and their text stays the library's to free. A non-zero
// engine error code becomes the answer, with result reset.
int32_t HostCallMethod(void* c, void* object, const char* name, int32_t argc, CXValue* args, CXValue* result) {
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  if (!object || !name || !result || !engine || argc < 0 || (argc > 0 && !args)) {
    return NbCore::kErrBadArgument;
  }
  auto* client = IsClient(c) ? static_cast<ClientRecord*>(c) : nullptr;
  Variant self;
  self.setLiveObject(static_cast<LiveObject*>(object));
  Array arguments;
  for (int32_t i = 0; i < argc; ++i) {
    arguments.append(FromClientValue(args[i]));
  }
  Variant value;
  // Cleared before the call so that the code read afterwards belongs to this call, and cleared
  // again after reading so that the error reaches the library as a number only.
  engine->clearError();
  engine->callMethod(self, String(name), arguments, &value, 0);
  const int32_t code = engine->getError().getCode();
  engine->clearError();
  if (code != 0) {
    *result = CXValue{};
    return code;
  }
  return ToClientValue(value, 'a', *result, client ? client->allocate : nullptr);
}

int32_t HostGetProperty(void* c, void* object, const char* name, CXValue* result) {
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  if (!object || !name || !result || !engine) {
    return NbCore::kErrBadArgument;
  }
  auto* client = IsClient(c) ? static_cast<ClientRecord*>(c) : nullptr;
  Variant self;
  self.setLiveObject(static_cast<LiveObject*>(object));
  Variant value;
  engine->clearError();
  engine->getProperty(self, Variant(String(name)), value, 0);
  const int32_t code = engine->getError().getCode();
  // The code has been read, so the error is taken off the engine and does not linger for the
  // script that called the library.
  engine->clearError();
  if (code != 0) {
    *result = CXValue{};
    return code;
  }
  return ToClientValue(value, 'a', *result, client ? client->allocate : nullptr);
}

int32_t HostPutProperty(void*, void* object, const char* name, CXValue* value) {
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  // This test comes before the others, so a null object is accepted and does nothing even without
  // a name, a value or an engine.
  if (!object) {
    return 0;
  }
  if (!name || !value || !engine) {
    return NbCore::kErrBadArgument;
  }
  Variant self;
  self.setLiveObject(static_cast<LiveObject*>(object));
  engine->clearError();
  engine->putProperty(self, Variant(String(name)), FromClientValue(*value), 0);
  const int32_t code = engine->getError().getCode();
  engine->clearError();
  return code;
}

int32_t HostFreeValue(CXValue* value) {
  if (value) {
    value->type = kCXUndefined;
  }
  return 0;
}

} // namespace

const CXHostTable& ClientHostTable() {
  // The functions are listed by position, so their order has to follow the fields of CXHostTable.
  // The table is static because libraries are given its address and may keep it.
  static const CXHostTable table = {HostDumpServer,    HostDumpObject,   HostAddClass,      HostAddMethod,
                                    HostAddMethods,    HostAddProperty,  HostAddProperties, HostGetClass,
                                    HostGetClient,     HostSetClientData, HostGetClientData, HostEval,
                                    HostInitValue,     HostFreeValue,    HostCallMethod,    HostGetProperty,
                                    HostPutProperty,   {}};
  return table;
}

// Records a library as a client and calls its entry point with 0 to let it set itself up. When
// that call fails or throws, the record stays in the list until unregisterClient is called with
// the same entry.
int32_t registerClient(CXClientInterfaceFn entry, CXMallocMemFn allocate, CXFreeMemFn release) {
  if (!entry) {
    return NbCore::kErrBadArgument;
  }
  for (const auto& c : Clients()) {
    if (c->entry == entry) {
      return kErrMemory;
    }
  }
  auto record = std::make_unique<ClientRecord>();
  record->entry = entry;
  record->allocate = allocate;
  record->release = release;
  ClientRecord* client = record.get();
  // Listed before entry runs, because entry may call straight back into the host table, where
  // HostAddClass turns down a handle that IsClient does not find.
  Clients().push_back(std::move(record));
  try {
    return entry(0, &ClientHostTable(), client);
  } catch (...) {
    return kErrCallFailed;
  }
}

// Takes a client's classes away, tells the library by calling its entry point with 1, and drops
// the record. An entry that was never registered is no error: the answer is 0 then too.
int32_t unregisterClient(CXClientInterfaceFn entry) {
  auto& clients = Clients();
  for (auto it = clients.begin(); it != clients.end(); ++it) {
    if ((*it)->entry != entry) {
      continue;
    }
    ClientRecord* client = it->get();
    for (auto& [name, constructor] : client->classes) {
      const String className(name.c_str());
      // Another object may have become the factory for this name since; that one is left in place.
      if (LiveObject::getFactory(className) == constructor) {
        LiveObject::removeFactory(className);
      }
      RiReravi::Engine::invalidateClassAll(className);
      constructor->release();
    }
    // Emptied before the library is told, so a call back to HostDumpServer or HostAddClass does
    // not meet constructors that have been released.
    client->classes.clear();
    try {
      entry(1, &ClientHostTable(), client);
    } catch (...) {
    }
    // Erased only after the last call to entry, which still receives the record's address. The
    // loop has to end here, since erase makes its iterator invalid.
    clients.erase(it);
    break;
  }
  return 0;
}

// The callback table is kept by pointer, not copied, so the library has to keep it in place for as
// long as objects of the class exist.
CClientObject::CClientObject(const String& className, ClientRecord* client, const CXClassCallbacks* callbacks)
    : LiveObject(className, true), fCallbacks(callbacks), fClient(client) {}

CClientObject::~CClientObject() = default;

int32_t CClientObject::release() {
  // The last reference is about to go. Invalidating now lets the finalize callback see a whole
  // object; inside a base destructor the overrides of this class would no longer be reached.
  if (refCount() == 1) {
    invalidate();
  }
  return LiveObject::release();
}

void CClientObject::invalidate() {
  if (isValid() && fCallbacks && fCallbacks->finalize) {
    const CXClassCallbacks* callbacks = fCallbacks;
    // Null while finalize runs, so that a release, get or call the library makes on this object
    // does not enter its callbacks again. The pointer is put back afterwards.
    fCallbacks = nullptr;
    try {
      callbacks->finalize(this);
    } catch (...) {
    }
    fCallbacks = callbacks;
  }
  LiveObject::invalidate();
}

// A new object starts with the same class name, client and callback table as this one.
int32_t CClientObject::clone(LiveObject*& out) {
  try {
    out = new CClientObject(getClassName(), fClient, fCallbacks);
  } catch (const std::bad_alloc&) {
    return kErrMemory;
  }
  return 0;
}

// Takes a name with optional argument letters after its last underscore: "get_size_s" defines
// get_size with the letters "s", and "size" has none. The letters are kept for call(), which uses
// them to convert arguments.
int32_t CClientObject::addMethod(const char* nameAndSignature, int32_t id) {
  const std::string text(nameAndSignature);
  const std::size_t cut = text.rfind('_');
  const std::string name = cut == std::string::npos ? text : text.substr(0, cut);
  const std::string letters = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  fSignatures[name] = letters;
  const String member(name.c_str());
  // An id of 0 asks for a generated one. The name is then defined a second time under that id, to
  // mark it as a method.
  if (id == 0) {
    uint32_t made = 0;
    createIDForName(member, made);
    return defineIDForName(member, made, NbCore::kMethod);
  }
  return defineIDForName(member, static_cast<uint32_t>(id), NbCore::kMethod);
}

int32_t CClientObject::addProperty(const char* name, int32_t id) {
  const String member(name);
  if (id == 0) {
    uint32_t made = 0;
    return createIDForName(member, made);
  }
  return defineIDForName(member, static_cast<uint32_t>(id), NbCore::kReadWrite);
}

int32_t CClientObject::initialize(const Array& arguments, NbCore::Error* error) {
  // The base class goes first and its code is the one answered in the end; the callback's outcome
  // and its exceptions do not change it.
  const int32_t result = LiveObject::initialize(arguments, error);
  if (fCallbacks && fCallbacks->initialize) {
    std::vector<CXValue> args(arguments.length());
    for (uint32_t i = 0; i < arguments.length(); ++i) {
      if (ToClientValue(arguments[i], 'a', args[i], fClient ? fClient->allocate : nullptr) != 0) {
        // Records not yet converted are still in their initial state, so the whole vector can be
        // freed at any point of the loop.
        FreeArguments(args, fClient ? fClient->release : nullptr);
        return setError(kErrMemory, 0, error, false);
      }
    }
    try {
      fCallbacks->initialize(this, static_cast<int32_t>(args.size()), args.data());
    } catch (...) {
    }
    FreeArguments(args, fClient ? fClient->release : nullptr);
  }
  return result;
}

// Reads a member through the library's get callback. The callback receives the name in memory from
// the library's own allocator and fills a record, which is turned into a script value and then
// freed.
int32_t CClientObject::get(uint32_t id, Variant& result, NbCore::Error* error) {
  String name;
  if (const int32_t code = getNameForID(id, name, 0)) {
    return setError(code, id, error, false);
  }
  // Without a get callback, reading a member answers its own name.
  result.setString(name);
  if (fCallbacks && fCallbacks->get) {
    const std::string text = TextOf(name);
    char* copy = CopyText(text, fClient ? fClient->allocate : nullptr);
    if (!copy) {
      return setError(kErrMemory, id, error, false);
    }
    CXMemberName member{copy, static_cast<int32_t>(id), 0};
    CXValue value{};
    int32_t code = 0;
    try {
      code = fCallbacks->get(this, &member, &value);
    } catch (...) {
      code = kErrCallFailed;
    }
    // Converted before the next line frees the text and resets the record. This happens ahead of
    // the test of code, so result is replaced even when the callback reports an error.
    result = FromClientValue(value);
    FreeClientValue(value, fClient ? fClient->release : nullptr);
    if (fClient && fClient->release) {
      fClient->release(copy);
    } else {
      std::free(copy);
    }
    if (code != 0) {
      return setError(code, id, error, false);
    }
  }
  return 0;
}

int32_t CClientObject::put(uint32_t id, const Variant& value, NbCore::Error* error) {
  String name;
  // A member without a name, or a class without a put callback, is stored by the base class
  // instead.
  if (getNameForID(id, name, 0) != 0 || !fCallbacks || !fCallbacks->put) {
    return LiveObject::put(id, value, error);
  }
  CXValue converted{};
  if (ToClientValue(value, 'a', converted, fClient ? fClient->allocate : nullptr) != 0) {
    return setError(kErrMemory, id, error, false);
  }
  // The member record points into this local string, so the name is valid for the callback only
  // until put() returns.
  const std::string text = TextOf(name);
  CXMemberName member{text.c_str(), static_cast<int32_t>(id), 0};
  int32_t code = 0;
  try {
    code = fCallbacks->put(this, &member, &converted);
  } catch (...) {
    code = kErrCallFailed;
  }
  FreeClientValue(converted, fClient ? fClient->release : nullptr);
  return code ? setError(code, id, error, false) : 0;
}

// Calls a method through the library's callback. The arguments are converted one by one with the
// letters addMethod stored, and the argument records, the name copy and the returned record are
// all given back before the answer, also when the callback fails or throws.
int32_t CClientObject::call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) {
  String name;
  if (const int32_t code = getNameForID(id, name, 0)) {
    return setError(code, id, error, false);
  }
  // A preset answer, such as "id = 7", which remains when there is no call callback or when the
  // callback fails without giving a value.
  result.setString(String(("id = " + std::to_string(id)).c_str()));
  if (!fCallbacks || !fCallbacks->call) {
    return 0;
  }
  const std::string text = TextOf(name);
  const auto found = fSignatures.find(text);
  const std::string letters = found == fSignatures.end() ? std::string() : found->second;
  CXMallocMemFn allocate = fClient ? fClient->allocate : nullptr;
  CXFreeMemFn release = fClient ? fClient->release : nullptr;
  std::vector<CXValue> args(arguments.length());
  for (uint32_t i = 0; i < arguments.length(); ++i) {
    // Arguments beyond the letters are converted as 'a'. With the letters "ds" and three
    // arguments, the first becomes an integer, the second text, and the third keeps its own type.
    const char hint = i < letters.size() ? letters[i] : 'a';
    if (ToClientValue(arguments[i], hint, args[i], allocate) != 0) {
      FreeArguments(args, release);
      return setError(kErrMemory, id, error, false);
    }
  }
  char* copy = CopyText(text, allocate);
  if (!copy) {
    FreeArguments(args, release);
    return setError(kErrMemory, id, error, false);
  }
  CXMemberName member{copy, static_cast<int32_t>(id), 0};
  CXValue value{};
  int32_t code = 0;
  try {
    code = fCallbacks->call(this, &member, static_cast<int32_t>(args.size()), args.data(), &value);
  } catch (...) {
    code = kErrCallFailed;
  }
  // An undefined record counts as an answer only when the call succeeded; a failed call may still
  // hand over a value of its own.
  if (value.type != kCXUndefined || code == 0) {
    result = FromClientValue(value);
  }
  FreeClientValue(value, release);
  FreeArguments(args, release);
  if (release) {
    release(copy);
  } else {
    std::free(copy);
  }
  return code ? setError(code, id, error, false) : 0;
}

int32_t CClientObject::valueOf(Variant& result) {
  if (!fCallbacks || !fCallbacks->valueOf) {
    return LiveObject::valueOf(result);
  }
  CXValue value{};
  int32_t code = 0;
  try {
    code = fCallbacks->valueOf(this, &value);
  } catch (...) {
    code = kErrCallFailed;
  }
  // The record is converted even when code is not zero. The code is answered as it is, without
  // going through setError.
  result = FromClientValue(value);
  FreeClientValue(value, fClient ? fClient->release : nullptr);
  return code;
}

int32_t CClientObject::toString(String& out) {
  if (!fCallbacks || !fCallbacks->toString) {
    return LiveObject::toString(out);
  }
  CXValue value{};
  int32_t code = 0;
  try {
    code = fCallbacks->toString(this, &value);
  } catch (...) {
    code = kErrCallFailed;
  }
  // The callback may fill in any type of record; it becomes a script value first and text from
  // there.
  out = FromClientValue(value).toString();
  FreeClientValue(value, fClient ? fClient->release : nullptr);
  return code;
}

// Libraries ------------------------------------------------------------------------------------

int32_t ExternalLibrary::load(const std::string& path) {
  // An instance that already holds a library gives it up first, so its clients and functions do
  // not mix with the new ones.
  unload();
  fHandle = plat::app::OpenLibrary(path);
  if (!fHandle) {
    return 52;
  }
  // An entry point the library lacks is stored as null, and its users test for that. The casts
  // rest on the library exporting each name with the expected signature, which nothing here can
  // check.
  initialize = reinterpret_cast<CXInitializeFn>(plat::app::LibraryFunction(fHandle, "CXInitialize"));
  terminate = reinterpret_cast<CXTerminateFn>(plat::app::LibraryFunction(fHandle, "CXTerminate"));
  freeMem = reinterpret_cast<CXFreeMemFn>(plat::app::LibraryFunction(fHandle, "CXFreeMem"));
  getVersion = reinterpret_cast<CXGetVersionFn>(plat::app::LibraryFunction(fHandle, "CXGetVersion"));
  clientInterface = reinterpret_cast<CXClientInterfaceFn>(plat::app::LibraryFunction(fHandle, "CXClientInterface"));
  mallocMem = reinterpret_cast<CXMallocMemFn>(plat::app::LibraryFunction(fHandle, "CXMallocMem"));
  return 0;
}

void* ExternalLibrary::getFunction(const std::string& name) const {
  return fHandle ? plat::app::LibraryFunction(fHandle, name.c_str()) : nullptr;
}

void ExternalLibrary::unload() {
  // Comes before the terminate call, because unregistering still runs library code: the entry
  // point with 1 and, through released constructors, finalize callbacks.
  if (clientInterface) {
    unregisterClient(clientInterface);
  }
  if (terminate) {
    CXTerminateFn end = terminate;
    // Cleared before the call, so that an unload reached from inside CXTerminate, or a later one,
    // does not run it again.
    terminate = nullptr;
    try {
      end();
    } catch (...) {
    }
  }
  signatures.clear();
  // The library stays mapped: objects it made may still be reachable.
  fHandle = nullptr;
  freeMem = nullptr;
  getVersion = nullptr;
  initialize = nullptr;
  clientInterface = nullptr;
  mallocMem = nullptr;
}

namespace {

constexpr NbCore::LivePropertyInfo kComponentRows[] = {{"unload", DynamicLibComponent::kUnload, 0x10045, "undefined"},
                                                       {"version", DynamicLibComponent::kVersion, 0x10041, "number"},
                                                       {"terminate", DynamicLibComponent::kTerminate, 0x10045,
                                                        "undefined"},
                                                       {nullptr, 0, 0, nullptr}};

/// Names and descriptions of added rows live as long as the program.
const char* Keep(const std::string& text) {
  // A deque does not move its elements when one is added at the end. In a vector, growth would
  // move short strings and leave the pointers already handed out dangling.
  static std::deque<std::string> kept;
  kept.push_back(text);
  return kept.back().c_str();
}

// Starts with "any" and adds one type word per letter, so "bfo" gives "any,boolean,number,object"
// and no letters give "any".
std::string Describe(const std::string& letters) {
  std::string out = "any";
  for (char c : letters) {
    switch (c) {
    case 'a': out += ",any"; break;
    case 'b': out += ",boolean"; break;
    case 'f':
    case 'i':
    case 'u': out += ",number"; break;
    case 'o': out += ",object"; break;
    default: out += ",string"; break;
    }
  }
  return out;
}

/// Converts the arguments of a library call by its letters (35.214's rules).
int32_t ToCallArguments(const Array& arguments, const std::string& letters, std::vector<CXValue>& out) {
  // One cleared record per argument up front, so that FreeCallArguments can take the vector after
  // a failure at any index.
  out.assign(arguments.length(), CXValue{});
  for (uint32_t i = 0; i < arguments.length(); ++i) {
    const Variant& v = arguments[i];
    CXValue& r = out[i];
    // An undefined argument ignores its letter and stays undefined instead of becoming 0, false or
    // text. Arguments beyond the letters are converted as 'a'.
    const char letter = i < letters.size() && !v.isUndefined() ? letters[i] : 'a';
    std::string text;
    bool isText = false;
    switch (letter) {
    case 'b':
      r.type = kCXBoolean;
      r.value.intValue = v.getBool() ? 1 : 0;
      break;
    case 'd':
      r.type = kCXInteger;
      r.value.intValue = v.getInteger();
      break;
    case 'f':
      r.type = kCXDouble;
      r.value.doubleValue = v.doGetDouble();
      break;
    case 'o':
      r.type = kCXObject;
      r.value.objectValue = v.getLiveObject();
      break;
    case 'u': {
      const double x = v.doGetDouble();
      r.type = kCXUnsigned;
      r.value.uintValue = std::isnan(x) ? 0u : static_cast<uint32_t>(std::min(std::max(x, 0.0), 4294967295.0));
      break;
    }
    case 'a':
      if (v.getType() == Variant::kBoolean) {
        r.type = kCXBoolean;
        r.value.intValue = v.getBool() ? 1 : 0;
      } else if (v.getType() == Variant::kNumber) {
        // A number without a letter is always passed as a double here, 7 included, whereas
        // ToClientValue would pass 7 as an integer.
        r.type = kCXDouble;
        r.value.doubleValue = v.doGetDouble();
      } else if (v.isUndefined()) {
        r.type = kCXUndefined;
      } else {
        // Without a letter an object goes over as its text; only 'o' passes the object itself.
        isText = true;
      }
      break;
    default: isText = true; break;
    }
    if (isText) {
      // Copied with malloc whatever allocator the library has, because FreeCallArguments gives the
      // text back with free.
      char* copy = CopyText(TextOf(v.toString()), nullptr);
      if (!copy) {
        return kErrMemory;
      }
      r.type = kCXString;
      r.value.stringValue = copy;
    }
  }
  return 0;
}

// Decides by the type left in each record, so a library function must not change the type or the
// text pointer of its arguments.
void FreeCallArguments(std::vector<CXValue>& args) {
  for (CXValue& v : args) {
    if (v.type == kCXString) {
      std::free(v.value.stringValue);
    }
  }
  args.clear();
}

/// The result record of a library call as a script value.
Variant FromCallResult(CXValue& r, CXFreeMemFn freeMem) {
  Variant out;
  switch (r.type) {
  case kCXUndefined: break;
  case kCXBoolean: out.setBool(r.value.intValue != 0); break;
  case kCXDouble: out.setDouble(r.value.doubleValue); break;
  case kCXObject:
  case kCXObjectPassed:
    if (auto* live = static_cast<LiveObject*>(r.value.objectValue)) {
      out.setLiveObject(live);
      // One reference is released for both object types here, whereas FromClientValue releases one
      // only for kCXObjectPassed.
      live->release();
    }
    break;
  case kCXInteger: out.setInteger(r.value.intValue); break;
  case kCXUnsigned: out.setInteger(r.value.uintValue); break;
  default: {
    // The text is copied first, because the library's own memory goes back to it before a script
    // in it is evaluated. A library without CXFreeMem keeps its text.
    const std::string text = r.value.stringValue ? r.value.stringValue : "";
    if (r.value.stringValue && freeMem) {
      freeMem(r.value.stringValue);
    }
    r.value.stringValue = nullptr;
    out = r.type == kCXScript ? EvaluateInCurrent(text) : Variant(String(text.c_str()));
    break;
  }
  }
  return out;
}

// Loaded libraries by resolved file path. An entry stays until
// ExternalObjectFactory::unregisterClass releases it, so objects made for the same file share one
// component.
std::map<std::string, DynamicLibComponent*>& LibraryCache() {
  static std::map<std::string, DynamicLibComponent*> cache;
  return cache;
}

// Set by registerClass and cleared by unregisterClass. While it is null,
// ExternalObject::initialize fails with kErrFailed.
ExternalObjectFactory* gFactory = nullptr;

const plat::app::BundleLayout& Layout() {
  return gExternalObjectLayout ? *gExternalObjectLayout : plat::app::MainBundle();
}

} // namespace

DynamicLibComponent::DynamicLibComponent(const String&)
    : LiveComponent(String("ExternalObject")), fTable(kComponentRows) {
  // Points at the object's own table, not a shared one, because each library adds rows for its
  // functions.
  fProperties = &fTable;
}

DynamicLibComponent::~DynamicLibComponent() {
  fLibrary.unload();
  // fTable is destroyed before the base class destructor runs, so the base must not be left with a
  // pointer to it.
  fProperties = nullptr;
}

// Finds a member by name: first the four names kept for the host, then the table, then the library
// itself. A function found only in the library gets a new id and a row, so the next lookup of that
// name ends at the table.
int32_t DynamicLibComponent::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  if (!isValid()) {
    return 45;
  }
  if (name.cmp("CXInitialize") == 0 || name.cmp("CXTerminate") == 0 || name.cmp("CXGetVersion") == 0 ||
      name.cmp("CXFreeMem") == 0) {
    // Reachable, but every call answers 24.
    id = kReserved;
    kind = NbCore::kMethod;
    return 0;
  }
  if (LiveComponent::getIDForName(name, id, kind, flags) == 0) {
    return 0;
  }
  const std::string text = TextOf(name);
  // Looks for an exported function of that name, so a library's functions can be called even when
  // CXInitialize did not list them.
  if (!fLibrary.getFunction(text)) {
    return NbCore::kErrNoSuchMember;
  }
  id = getNextID();
  fTable.registerProperty(Keep(text), id, 0x10005, "any");
  kind = NbCore::kMethod;
  return 0;
}

int32_t DynamicLibComponent::get(uint32_t id, Variant& result, NbCore::Error* error) {
  if (!isValid()) {
    return setError(45, id, error, false);
  }
  if (id == kVersion) {
    // Asked of the library on each read; nothing is stored.
    result.setInteger(getLibraryVersion());
    return 0;
  }
  return LiveComponent::get(id, result, error);
}

int32_t DynamicLibComponent::call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) {
  if (!isValid()) {
    return setError(45, id, error, false);
  }
  if (id == kUnload) {
    return 0;
  }
  if (id == kReserved) {
    return setError(NbCore::kErrNoSuchMember, id, error, false);
  }
  if (id == kTerminate) {
    // The rows of the table stay, but their functions can no longer be found, so later calls to
    // them answer kErrNoSuchMember.
    fLibrary.unload();
    return 0;
  }
  if (const NbCore::LivePropertyInfo* row = fTable.findByID(id)) {
    const int32_t code = callLibraryFunction(row->name, arguments, result);
    return code ? setError(code, id, error, false) : 0;
  }
  return LiveComponent::call(id, arguments, result, error);
}

// A library without CXGetVersion, or one whose CXGetVersion throws, counts as version 0.
int32_t DynamicLibComponent::getLibraryVersion() {
  if (!fLibrary.getVersion)
    return 0;
  try {
    return fLibrary.getVersion();
  } catch (...) {
    return 0;
  }
}

// Looks the function up by name on each call, converts the arguments by the letters from
// CXInitialize, and calls it. A non-zero answer of the function is passed on as the error code and
// leaves result alone.
int32_t DynamicLibComponent::callLibraryFunction(const std::string& name, const Array& arguments, Variant& result) {
  auto fn = reinterpret_cast<CXFunctionFn>(fLibrary.getFunction(name));
  if (!fn) {
    return NbCore::kErrNoSuchMember;
  }
  const auto found = fLibrary.signatures.find(name);
  std::vector<CXValue> args;
  int32_t status = 0;
  try {
    status = ToCallArguments(arguments, found == fLibrary.signatures.end() ? std::string() : found->second, args);
    if (status == 0) {
      CXValue value{};
      status = fn(args.data(), static_cast<int32_t>(args.size()), &value);
      if (status == 0) {
        result = FromCallResult(value, fLibrary.freeMem);
      } else if (value.type == kCXString || value.type == kCXScript) {
        FromCallResult(value, fLibrary.freeMem);
      }
    }
  } catch (const std::bad_alloc&) {
    status = kErrMemory;
  } catch (...) {
    status = kErrCallFailed;
  }
  // Outside the try, so the argument text is freed whether the call returned, failed or threw.
  FreeCallArguments(args);
  return status;
}

// Loads the file, runs CXInitialize with the given arguments, adds a row for each function it
// lists, and last registers the library as a client if it has that entry point. After a failure
// the caller releases the component, and its destructor unloads the library.
int32_t DynamicLibComponent::initializeLibrary(const std::string& path, const Array& arguments) {
  int32_t status = fLibrary.load(path);
  ExternalObjectFactory* factory = ExternalObjectFactory::get();
  if (status != 0) {
    if (factory) {
      factory->log("ExtObj: load error!");
    }
    return status;
  }
  if (factory) {
    std::string entries = "ExtObj: entries:";
    entries += fLibrary.initialize ? " initialize" : "";
    entries += fLibrary.terminate ? " terminate" : "";
    entries += fLibrary.getVersion ? " getversion" : "";
    entries += fLibrary.mallocMem ? " allocmem" : "";
    entries += fLibrary.freeMem ? " freemem" : "";
    entries += fLibrary.clientInterface ? " mClientInterface" : "";
    factory->log(entries);
  }
  std::vector<std::string> declared;
  if (fLibrary.initialize) {
    std::vector<CXValue> args;
    try {
      status = ToCallArguments(arguments, std::string(), args);
      // The answer is a list in the form ReadSignatures takes. Null is accepted and declares no
      // functions, which still counts as success.
      const char* text = status == 0 ? fLibrary.initialize(args.data(), static_cast<int32_t>(args.size())) : nullptr;
      declared = ReadSignatures(text, fLibrary.signatures);
    } catch (const std::bad_alloc&) {
      status = kErrMemory;
    } catch (...) {
      status = kErrCallFailed;
    }
    FreeCallArguments(args);
    if (status != 0) {
      return status;
    }
  }
  std::string functions = "ExtObj: functions:";
  for (const std::string& name : declared) {
    const auto& letters = fLibrary.signatures[name];
    // A declared name that already has a row, such as "version", does not replace it.
    if (!fTable.findByName(String(name.c_str()))) {
      fTable.registerProperty(Keep(name), getNextID(), 0x10045, Keep(Describe(letters)));
    }
    functions += " " + name;
  }
  if (factory && !declared.empty()) {
    factory->log(functions);
  }
  if (fLibrary.clientInterface) {
    // Comes after CXInitialize, so the library has set itself up before its client entry point is
    // called.
    status = registerClient(fLibrary.clientInterface, fLibrary.mallocMem, fLibrary.freeMem);
  }
  fLoaded = status == 0;
  return status;
}

// The constructor object ------------------------------------------------------------------------

namespace {

constexpr NbCore::LivePropertyInfo kFactoryRows[] = {
    {"searchFolders", ExternalObjectFactory::kSearchFolders, 0x10042,
     "string/tA semicolon-separated list of search folders."},
    {"log", ExternalObjectFactory::kLog, 0x10042, "boolean/tSet to true for logging to the debug output."},
    {"search", ExternalObjectFactory::kSearch, 0x5, "search for an externalobject/tAn externalobject spec."},
    {nullptr, 0, 0, nullptr}};

NbCore::LivePropertyManager& FactoryTable() {
  static NbCore::LivePropertyManager table(kFactoryRows);
  return table;
}

/// The folder a search folder entry stands for.
std::filesystem::path FolderOf(const std::string& entry) {
  const plat::app::BundleLayout& layout = Layout();
  const std::filesystem::path path(entry);
  if (path.is_absolute()) {
    return path;
  }
  const std::string last = path.filename().string();
  // Only the last part of a relative entry counts here: "../Plug-Ins" means the bundle's plug-in
  // folder wherever that lies. An entry such as "libs" is taken from the executable's folder.
  if (last == "Plugins" || last == "Plug-Ins") {
    return layout.plugins;
  }
  if (last == "Frameworks") {
    return layout.frameworks;
  }
  return (std::filesystem::path(layout.executable) / path).lexically_normal();
}

bool Exists(const std::filesystem::path& p) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts, while a folder or a dangling
  // link does not.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

ExternalObjectFactory::ExternalObjectFactory() : LiveObject(String("ExternalObject"), true) {
  fProperties = &FactoryTable();
}

// A second call does nothing while the class is registered, so the process has one factory at a
// time.
void ExternalObjectFactory::registerClass() {
  if (gFactory) {
    return;
  }
  gFactory = new ExternalObjectFactory();
  LiveObject::addFactory(gFactory, 0x10000);
}

void ExternalObjectFactory::unregisterClass() {
  if (!gFactory) {
    return;
  }
  // Components are invalidated before their release, so one that a script still holds answers 45
  // from then on instead of reaching into its library.
  for (auto& [path, component] : LibraryCache()) {
    component->invalidate();
    component->release();
  }
  LibraryCache().clear();
  // Removed only if this object is still the registered factory; another one under the same name
  // is left alone.
  if (LiveObject::getFactory(String("ExternalObject")) == gFactory) {
    LiveObject::removeFactory(String("ExternalObject"));
  }
  RiReravi::Engine::invalidateClassAll(String("ExternalObject"));
  gFactory->release();
  gFactory = nullptr;
}

ExternalObjectFactory* ExternalObjectFactory::get() { return gFactory; }

// Prints to the debugger of the current engine. Without logging switched on, an engine or a
// debugger, the text is dropped.
void ExternalObjectFactory::log(const std::string& text) const {
  if (!logging) {
    return;
  }
  RiReravi::Engine* engine = RiReravi::Engine::getCurrent();
  if (engine && engine->getDebugger()) {
    engine->getDebugger()->print(*engine, String((text + "\n").c_str()));
  }
}

int32_t ExternalObjectFactory::get(uint32_t id, Variant& result, NbCore::Error* error) {
  switch (id) {
  case kLog: result.setBool(logging); return 0;
  case kSearchFolders: result.setString(searchFolders); return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t ExternalObjectFactory::put(uint32_t id, const Variant& value, NbCore::Error* error) {
  switch (id) {
  case kLog: logging = value.getBool(); return 0;
  case kSearchFolders: searchFolders = value.toString(); return 0;
  default: return LiveObject::put(id, value, error);
  }
}

// Handles search, which only finds the file for a spec and answers it; nothing is loaded.
int32_t ExternalObjectFactory::call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) {
  if (id != kSearch) {
    return LiveObject::call(id, arguments, result, error);
  }
  if (arguments.length() == 0) {
    return setError(NbCore::kErrBadArguments, id, error, false);
  }
  std::string file;
  const int32_t code = find(arguments[0].toString(), searchFolders, file);
  if (code == 0) {
    result.setFile(String(file.c_str()));
  }
  return code ? setError(code, id, error, false) : 0;
}

// Makes the object a script receives, an ExternalObject rather than another factory, and hands it
// the search folders set at this moment.
int32_t ExternalObjectFactory::clone(LiveObject*& out) {
  try {
    out = new ExternalObject(searchFolders);
  } catch (const std::bad_alloc&) {
    return kErrMemory;
  }
  return 0;
}

// Turns a spec such as "lib:foo" into a file path. It tries the executable's folder first, then
// each folder of the semicolon-separated list in order, and the first acceptable file wins. A
// missing prefix answers 8; an empty or refused name, or no match, answers 48.
int32_t ExternalObjectFactory::find(const String& spec, const String& folders, std::string& file) {
  const std::string text = TextOf(spec);
  if (text.compare(0, 4, "lib:") != 0) {
    log("ExtObj: lib: prefix missing");
    return 8;
  }
  const std::string name = text.substr(4);
  if (name.empty()) {
    return 48;
  }
  // A library is named within the folders searched: never by an absolute
  // path, and never by a path that climbs out of them.
  const std::filesystem::path named(name);
  // A zero byte is refused as well, since functions that take a C string would stop there and see
  // another path than the one checked.
  bool climbs = named.is_absolute() || name.find('\0') != std::string::npos;
  for (const std::filesystem::path& part : named) {
    // Whole parts are compared, so "a/../b" is refused while "..foo" is an ordinary name.
    climbs = climbs || part == "..";
  }
  if (climbs) {
    log("ExtObj: refusing " + name + ": a library is named inside its folders");
    return 48;
  }
  // A candidate that exists: loadable, or skipped with a log line.
  const auto take = [&](const std::filesystem::path& candidate) {
    if (!Exists(candidate)) {
      return false;
    }
    std::string real;
    if (!plat::app::IsAcceptableLibrary(candidate.string(), &real)) {
      KelvraCommon::LogString("ExtObj: skipping %s: not a library this user may load", candidate.string().c_str());
      log("ExtObj: skipping " + candidate.string());
      return false;
    }
    // The path as it was built, not the resolved one; ExternalObject::initialize resolves it again
    // for its cache key.
    file = candidate.string();
    return true;
  };
  const std::filesystem::path bare(name);
  // The name is tried here exactly as written, with no extension added.
  if (take((std::filesystem::path(Layout().executable) / bare).lexically_normal())) {
    return 0;
  }
  const std::string fileName = bare.filename().string();
  // The search starts at index 1, so a leading dot does not count: ".foo" still gets the
  // platform's extension, while "foo.1" is taken to have one already.
  const bool explicitExtension = fileName.size() > 1 && fileName.find('.', 1) != std::string::npos;
  std::string rest = TextOf(folders);
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string entry = rest.substr(0, semicolon);
    rest = semicolon == std::string::npos ? std::string() : rest.substr(semicolon + 1);
    if (entry.empty()) {
      continue;
    }
    const std::filesystem::path folder = FolderOf(entry);
    const std::filesystem::path candidate =
        (folder / (explicitExtension ? name : name + "." + ExternalLibrary::libraryExtensions())).lexically_normal();
    log("ExtObj: trying " + candidate.string());
    if (take(candidate)) {
      return 0;
    }
  }
  return 48;
}

ExternalObject::ExternalObject(const String& folders) : LiveObject(String("ExternalObject"), true), fFolders(folders) {}

int32_t ExternalObject::initialize(const Array& arguments, NbCore::Error* error) {
  const String spec = arguments.length() > 0 ? arguments[0].toString() : String();
  // Only "lib" is tested here and find() asks for the full "lib:", so "library" passes this line
  // and is turned down there, with 8 as well.
  if (TextOf(spec).compare(0, 3, "lib") != 0) {
    return setError(8, 0, error, false);
  }
  ExternalObjectFactory* factory = ExternalObjectFactory::get();
  if (!factory) {
    return setError(NbCore::kErrFailed, 0, error, false);
  }
  std::string file;
  if (const int32_t code = factory->find(spec, fFolders, file)) {
    return setError(code, 0, error, false);
  }
  std::string key = file;
  std::string real;
  if (plat::app::IsAcceptableLibrary(file, &real)) {
    // The resolved path is the key, so two spellings of one file, or a link to it, lead to the
    // same component and the library is loaded once.
    key = real;
  }
  auto& cache = LibraryCache();
  DynamicLibComponent* component = nullptr;
  if (auto it = cache.find(key); it != cache.end()) {
    // The library has been initialized already, so the arguments after the spec have no effect in
    // this case.
    component = it->second;
  } else {
    auto* made = new DynamicLibComponent(fFolders);
    Array rest;
    for (uint32_t i = 1; i < arguments.length(); ++i) {
      // CXInitialize receives the arguments without the spec, which was for this class only.
      rest.append(arguments[i]);
    }
    if (const int32_t code = made->initializeLibrary(file, rest)) {
      // Not yet in the cache, so this release lets the failed component go and a later attempt
      // starts afresh.
      made->release();
      return setError(code, 0, error, false);
    }
    cache[key] = made;
    component = made;
  }
  addComponent(component);
  fComponent = component;
  return 0;
}

int32_t ExternalObject::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  if (fComponent) {
    const int32_t code = fComponent->getIDForName(name, id, kind, flags);
    // 45 means the component is no longer valid and is passed on. After any other failure the name
    // may still be a member of this object itself.
    if (code == 0 || code == 45) {
      return code;
    }
  }
  return LiveObject::getIDForName(name, id, kind, flags);
}

} // namespace NbObjects
