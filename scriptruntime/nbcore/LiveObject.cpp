//===- scriptruntime/nbcore/LiveObject.cpp - The base of script classes ---===//

#include "scriptruntime/nbcore/LiveObject.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

namespace NbCore {

namespace {

// Implements the reference-counted base of script objects, whose members are reached by id. A
// caller turns a name into an id with getIDForName or createIDForName, then passes it to get, put
// or call. Members come from three places: the class's property table, the tables of added
// components, and dynamic entries in the object itself, which also hold values put for declared
// members. LivePropertyManager does the table lookups, a program-wide registry holds one prototype
// for each class name, and LiveArray adds a list of items with a length. Messages tell listeners
// when an object is invalidated or deleted.
std::size_t gLiveBlocks = 0;

// Each slot of factories owns one reference to its prototype. Observer keys count up from 1 and
// are not reused after a removal, so an old key does not remove a newer observer.
struct FactoryRegistry {
  std::map<String, LiveObject*> factories;
  std::vector<std::pair<int32_t, LiveObject::FactoryObserver>> observers;
  int32_t nextKey = 1;
};

FactoryRegistry& Factories() {
  static FactoryRegistry registry;
  return registry;
}

// Bit 4 makes a method whatever the lower bits say; otherwise the two lowest bits are the kind.
// Higher flags drop out: 5 gives kMethod, and 9 gives 9 & 7 = 1.
int32_t KindOf(uint32_t flags) {
  const int32_t kind = static_cast<int32_t>(flags & 7);
  return (kind & 4) ? kMethod : (kind & 3);
}

} // namespace

// Heap --------------------------------------------------------------------------------------

void* Heap::operator new(std::size_t size) {
  // malloc may answer null for a size of 0, which would be taken for exhausted memory.
  void* p = std::malloc(size ? size : 1);
  if (!p) {
    throw std::bad_alloc();
  }
  ++gLiveBlocks;
  return p;
}

void Heap::operator delete(void* p) noexcept {
  if (p) {
    --gLiveBlocks;
    std::free(p);
  }
}

std::size_t Heap::liveBlocks() {
  return gLiveBlocks;
}

// LivePropertyManager ------------------------------------------------------------------------

LivePropertyManager::LivePropertyManager(const LivePropertyInfo* table) : fRows(std::make_shared<Rows>()) {
  registerProperties(table);
}

// The key is the table's address, not its content: a table must stay in place and unchanged while
// the program runs, otherwise managers made later would get the rows of the old one.
LivePropertyManager::LivePropertyManager(const LivePropertyInfo* table, ConstantTable) {
  // The rows of each constant table, made once and never changed: a
  // manager keeps the rows it adds apart (fAdded). Each thread remembers
  // the tables it has met, so that an instance made costs no lock and no
  // search of the map.
  thread_local std::vector<std::pair<const LivePropertyInfo*, std::shared_ptr<Rows>>> met;
  for (const auto& [known, rows] : met) {
    if (known == table) {
      fRows = rows;
      fShared = true;
      return;
    }
  }
  // Reached only when a thread meets a table for the first time. The lock covers the map and the
  // building, so two threads cannot build the same rows.
  static std::mutex lock;
  static std::map<const LivePropertyInfo*, std::shared_ptr<Rows>> made;
  const std::lock_guard<std::mutex> guard(lock);
  std::shared_ptr<Rows>& rows = made[table];
  if (!rows) {
    LivePropertyManager built(table);
    rows = built.fRows;
  }
  fRows = rows;
  // From here on registerProperty puts new rows into fAdded, since other managers and threads read
  // these rows without a lock.
  fShared = true;
  met.emplace_back(table, rows);
}

// byID and byName are sorted and hold indexes into rows, because pointers would break when the
// vector grows. The first row of an id or name answers. After a with id 5, b with 3 and another b
// with 5, byID is (3, 1), (5, 0) and byName is 0, 1, 2: b finds row 1, and id 5 finds row 0.
void LivePropertyManager::Rows::Add(const char* name, uint32_t id, uint32_t flags, const char* type) {
  const auto at = std::lower_bound(byID.begin(), byID.end(), id,
                                   [](const std::pair<uint32_t, uint32_t>& e, uint32_t key) { return e.first < key; });
  if (at == byID.end() || at->first != id) {
    byID.emplace(at, id, static_cast<uint32_t>(rows.size()));
  }
  rows.push_back(Row{LivePropertyInfo{name, id, flags, type}, String(name)});
  // After the rows of the same name: the first of a name answers.
  const std::u16string& units = rows.back().name.units();
  const auto place = std::upper_bound(byName.begin(), byName.end(), units,
                                      [&](const std::u16string& key, uint32_t i) { return key < rows[i].name.units(); });
  byName.insert(place, static_cast<uint32_t>(rows.size() - 1));
}

const LivePropertyManager::Row* LivePropertyManager::Rows::FindName(const String& name) const {
  const std::u16string& units = name.units();
  const auto at = std::lower_bound(byName.begin(), byName.end(), units,
                                   [&](uint32_t i, const std::u16string& key) { return rows[i].name.units() < key; });
  return at != byName.end() && rows[*at].name.units() == units ? &rows[*at] : nullptr;
}

const LivePropertyManager::Row* LivePropertyManager::Rows::FindID(uint32_t id) const {
  const auto at = std::lower_bound(byID.begin(), byID.end(), id,
                                   [](const std::pair<uint32_t, uint32_t>& e, uint32_t key) { return e.first < key; });
  return at != byID.end() && at->first == id ? &rows[at->second] : nullptr;
}

void LivePropertyManager::registerProperty(const char* name, uint32_t id, uint32_t flags,
                                           const char* type) {
  if (!fShared) {
    // A copied manager shares the rows of its original until it adds one.
    if (fRows.use_count() != 1) {
      fRows = std::make_shared<Rows>(*fRows);
    }
    fRows->Add(name, id, flags, type);
    return;
  }
  // Copied managers can share fAdded too, so it is copied before a row goes in.
  if (!fAdded) {
    fAdded = std::make_shared<Rows>();
  } else if (fAdded.use_count() != 1) {
    fAdded = std::make_shared<Rows>(*fAdded);
  }
  fAdded->Add(name, id, flags, type);
}

// A null name ends the table, and a null table adds nothing. An empty name does not end it: that
// row is registered and can be found by its id.
void LivePropertyManager::registerProperties(const LivePropertyInfo* table) {
  for (; table && table->name; ++table) {
    registerProperty(table->name, table->id, table->flags, table->type);
  }
}

// The answer points into the rows, so it can become invalid with the next registerProperty on this
// manager.
const LivePropertyInfo* LivePropertyManager::findByName(const String& name) const {
  // The table's rows come before the added ones: the first of a name
  // answers.
  if (const Row* row = fRows->FindName(name)) {
    return &row->info;
  }
  const Row* added = fAdded ? fAdded->FindName(name) : nullptr;
  return added ? &added->info : nullptr;
}

const LivePropertyManager::Row* LivePropertyManager::FindRowByID(uint32_t id) const {
  if (const Row* row = fRows->FindID(id)) {
    return row;
  }
  return fAdded ? fAdded->FindID(id) : nullptr;
}

const LivePropertyInfo* LivePropertyManager::findByID(uint32_t id) const {
  const Row* row = FindRowByID(id);
  return row ? &row->info : nullptr;
}

const String* LivePropertyManager::findNameByID(uint32_t id) const {
  const Row* row = FindRowByID(id);
  return row ? &row->name : nullptr;
}

// LiveBase ----------------------------------------------------------------------------------

LiveBase::~LiveBase() = default;

// The last release deletes the object, so after an answer of 0 the caller must not touch it.
int32_t LiveBase::release() {
  const int32_t left = --fRefCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

// A code of 0 passes straight through, which lets callers wrap any result, as LiveArray::put does.
// An Error that already holds an error keeps it, while fLastCode and fLastID take the latest one.
int32_t LiveBase::setError(int32_t code, uint32_t id, Error* error, bool) {
  if (code != 0) {
    fLastCode = code;
    fLastID = id;
    if (error && !error->isError()) {
      error->push(code, String(), nullptr, false);
    }
  }
  return code;
}

// One counter serves the whole program, so the same new name on two objects gets two ids, such as
// 0x10000 and 0x10001. An id must not be carried from one object to another by name alone.
uint32_t LiveBase::getNextID() {
  // Below 0x20000000 no four printable characters make an id.
  static uint32_t next = 0x00010000;
  return next++;
}

// LiveObject --------------------------------------------------------------------------------

LiveObject::LiveObject(const String& className, bool) : fClassName(className) {}

// The message goes out while the components are still there, and it is the listeners' cue to drop
// their pointers to this object. The derived parts are already destroyed, so a virtual call made
// from a listener reaches LiveObject's version, not an override.
LiveObject::~LiveObject() {
  broadcast(kMsgDeleted);
  for (LiveComponent* c : fComponents) {
    c->release();
  }
}

void* LiveObject::getAs(uint32_t) {
  return nullptr;
}

const void* LiveObject::getAs(uint32_t) const {
  return nullptr;
}

void LiveObject::invalidate() {
  if (!fValid) {
    return;
  }
  // Cleared before the broadcast, so that a second invalidate from inside a listener returns at
  // once.
  fValid = false;
  broadcast(kMsgInvalidated);
}

bool LiveObject::notify(const Message& message) {
  // setAutostore takes no reference to the owner, so this message is what keeps invokeAutostore
  // from using a deleted object. The sender is compared as a Broadcaster because that part can lie
  // at another address than the LiveObject.
  if (fAutostoreOwner && message.sender == static_cast<Broadcaster*>(fAutostoreOwner) &&
      (message.id == kMsgDeleted || message.id == kMsgInvalidated)) {
    stopListening(fAutostoreOwner);
    fAutostoreOwner = nullptr;
    fAutostoreID = 0;
    return true;
  }
  return false;
}

void LiveObject::setAutostore(LiveObject* owner, uint32_t id) {
  if (fAutostoreOwner && fAutostoreOwner != owner) {
    stopListening(fAutostoreOwner);
  }
  fAutostoreOwner = owner;
  fAutostoreID = owner ? id : 0;
  if (owner) {
    listenTo(owner);
  }
}

// Puts this object into the owner's member that setAutostore named. Without a valid owner nothing
// is stored and the answer is still 0.
int32_t LiveObject::invokeAutostore(Error* error) {
  LiveObject* owner = fAutostoreOwner;
  if (!owner || !owner->isValid()) {
    return 0;
  }
  Variant self;
  self.setLiveObject(this);
  return owner->put(fAutostoreID, self, error);
}

// When several components know an id, the one added first answers. get, put and call all choose
// through here, so they agree on the component.
LiveComponent* LiveObject::lookupComponent(uint32_t id) const {
  for (LiveComponent* c : fComponents) {
    const LivePropertyManager* table = c->getClassInfo();
    if (table && table->findByID(id)) {
      return c;
    }
  }
  return nullptr;
}

namespace {

/// The ids met so far, one probe each: an element's tables name a hundred
/// members, most of them once, so that a scan of the list for each would
/// cost more than all the rest of the enumeration.
class IdSet {
public:
  // count is the most ids that will be inserted. The slots are a power of two and at least twice
  // count, so a free one remains and the search in insert ends. For a count of 100 the capacity
  // becomes 256, fMask 255 and fShift 24. fSlots can point into the set itself, so a set must not
  // be copied.
  explicit IdSet(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) {
      capacity *= 2;
    }
    fMask = capacity - 1;
    fShift = 32;
    for (std::size_t c = capacity; c > 1; c >>= 1) {
      --fShift;
    }
    if (capacity <= kInline) {
      fSlots = fInline;
    } else {
      fHeap.resize(capacity);
      fSlots = fHeap.data();
    }
    std::fill(fSlots, fSlots + capacity, 0u);
  }
  /// True when id was not there yet.
  bool insert(uint32_t id) {
    // A slot of 0 means free, so the id 0 needs a flag of its own.
    if (id == 0) {
      const bool fresh = !fZero;
      fZero = true;
      return fresh;
    }
    // The product wraps at 32 bits and the shift keeps its top bits, so the start lies below the
    // capacity. A slot taken by another id sends the search to the next one, and fMask leads it
    // round the end.
    for (std::size_t i = (id * 0x9E3779B1u) >> fShift;; i = (i + 1) & fMask) {
      if (fSlots[i] == id) {
        return false;
      }
      if (fSlots[i] == 0) {
        fSlots[i] = id;
        return true;
      }
    }
  }

private:
  static constexpr std::size_t kInline = 512;
  uint32_t fInline[kInline];
  std::vector<uint32_t> fHeap;
  uint32_t* fSlots;
  std::size_t fMask;
  int fShift;
  bool fZero = false;
};

} // namespace

void LiveObject::enumerateIDs(std::vector<uint32_t>& out, uint32_t selector) const {
  const bool noMethods = (selector & 0x01000000u) != 0;
  // An upper bound for what goes into seen, which relies on it for its free slots; ids that occur
  // twice only make it larger than needed.
  std::size_t count = out.size() + fDynamic.size() + (fProperties ? fProperties->size() : 0);
  for (LiveComponent* c : fComponents) {
    if (const LivePropertyManager* table = c->getClassInfo()) {
      count += table->size();
    }
  }
  IdSet seen(count);
  for (uint32_t id : out) {
    seen.insert(id);
  }
  // Ids that out held on entry stay and are not added again. A method left out by the selector is
  // not noted in seen, so the same id can still come in from a later place with another kind.
  auto add = [&](uint32_t id, int32_t kind) {
    if (noMethods && kind == kMethod) {
      return;
    }
    if (seen.insert(id)) {
      out.push_back(id);
    }
  };
  auto addTable = [&](const LivePropertyManager* table) {
    for (std::size_t i = 0; table && i < table->size(); ++i) {
      add(table->row(i).id, KindOf(table->row(i).flags));
    }
  };
  addTable(fProperties);
  for (LiveComponent* c : fComponents) {
    addTable(c->getClassInfo());
  }
  for (const auto& [key, d] : fDynamic) {
    add(key, d.kind);
  }
}

int32_t LiveObject::release() {
  return LiveBase::release();
}

void* LiveObject::getAs(const String& className) {
  return className == fClassName ? this : nullptr;
}

const void* LiveObject::getAs(const String& className) const {
  return className == fClassName ? this : nullptr;
}

void LiveObject::getErrorText(int32_t code, String& out) const {
  out = Error::textOfCode(code);
}

void LiveObject::getErrorText(const Error& error, String& out) const {
  error.getFullText(out);
}

int32_t LiveObject::createProperty(const String& name, const Variant& value) {
  uint32_t id = 0;
  const int32_t code = createIDForName(name, id);
  if (code != 0) {
    return code;
  }
  for (auto& [key, d] : fDynamic) {
    if (key == id) {
      d.value = value;
      return 0;
    }
  }
  // The name belongs to the class table or a component, and no value is kept for it here. A new
  // name does not get this far, because createIDForName has just added its entry.
  return kErrReadOnly;
}

// The class name and id are ignored here, so a literal such as Foo {x: 1} becomes a plain object
// unless an override makes a Foo. The caller owns the reference it gets and must release it.
int32_t LiveObject::createLocal(LiveObject** out, const String&, uint32_t) {
  *out = new LiveObject(String(), true);
  return 0;
}

int32_t LiveObject::createLocal(const String& name, uint32_t& id) {
  return createIDForName(name, id);
}

int32_t LiveObject::clone(LiveObject*& out) {
  out = nullptr;
  return kErrFailed;
}

int32_t LiveObject::initialize(const Array&, Error*) {
  return 0;
}

// The list holds a reference. A component added twice is held twice and has to be removed twice.
int32_t LiveObject::addComponent(LiveComponent* component) {
  if (!component) {
    return kErrBadArgument;
  }
  component->addRef();
  fComponents.push_back(component);
  return 0;
}

int32_t LiveObject::removeComponent(LiveComponent* component) {
  for (auto it = fComponents.begin(); it != fComponents.end(); ++it) {
    if (*it == component) {
      // Taken out of the list before the release, which may delete the component.
      fComponents.erase(it);
      component->release();
      return 0;
    }
  }
  return kErrBadArgument;
}

// The class table is asked first, then the components, then the dynamic members, so a dynamic name
// cannot hide a declared one.
int32_t LiveObject::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t) const {
  if (name.empty()) {
    // Rows without a name are internal: no script reaches them by name.
    return kErrNoSuchMember;
  }
  if (fProperties) {
    if (const LivePropertyInfo* row = fProperties->findByName(name)) {
      id = row->id;
      kind = KindOf(row->flags);
      return 0;
    }
  }
  for (LiveComponent* c : fComponents) {
    const LivePropertyManager* table = c->getClassInfo();
    if (const LivePropertyInfo* row = table ? table->findByName(name) : nullptr) {
      id = row->id;
      kind = KindOf(row->flags);
      return 0;
    }
  }
  for (const auto& [key, d] : fDynamic) {
    if (d.name == name) {
      id = key;
      kind = d.kind;
      return 0;
    }
  }
  return kErrNoSuchMember;
}

// A known name gives its present id, wherever it is declared. Only an unknown one makes a new
// read-write member, which then exists before anything is put.
int32_t LiveObject::createIDForName(const String& name, uint32_t& id) {
  int32_t kind = 0;
  if (getIDForName(name, id, kind, 0) == 0) {
    return 0;
  }
  id = getNextID();
  fDynamic.push_back({id, Dynamic{name, kReadWrite, Variant()}});
  return 0;
}

// A known dynamic name moves to the new id and keeps its value; the id it had before no longer
// finds it.
int32_t LiveObject::defineIDForName(const String& name, uint32_t id, int32_t kind) {
  for (auto& [key, d] : fDynamic) {
    if (d.name == name) {
      key = id;
      d.kind = kind;
      return 0;
    }
  }
  fDynamic.push_back({id, Dynamic{name, kind, Variant()}});
  return 0;
}

int32_t LiveObject::getNameForID(uint32_t id, String& name, uint32_t) const {
  if (fProperties) {
    if (const String* text = fProperties->findNameByID(id)) {
      name = *text;
      return 0;
    }
  }
  if (LiveComponent* c = lookupComponent(id)) {
    name = String(c->getClassInfo()->findByID(id)->name);
    return 0;
  }
  if (const Dynamic* d = findDynamic(id)) {
    name = d->name;
    return 0;
  }
  return kErrNoSuchMember;
}

void LiveObject::deleteDynamicProperties() {
  fDynamic.clear();
}

bool LiveObject::hasOperators() const {
  return fProperties && fProperties->findByName("==") != nullptr;
}

// Only dynamic entries can go. For a declared member whose value put has kept here, the value is
// dropped and the member stays in its table.
int32_t LiveObject::deleteID(uint32_t id) {
  for (auto it = fDynamic.begin(); it != fDynamic.end(); ++it) {
    if (it->first == id) {
      fDynamic.erase(it);
      return 0;
    }
  }
  return kErrNoSuchMember;
}

// Makes an invalidated object valid again without telling the listeners; components and the
// autostore owner stay.
void LiveObject::reset() {
  deleteDynamicProperties();
  fValid = true;
}

void LiveObject::enumerate(std::vector<String>& names) const {
  auto addTable = [&](const LivePropertyManager* table) {
    for (std::size_t i = 0; table && i < table->size(); ++i) {
      const String& name = table->rowName(i);
      if ((table->row(i).flags & kHiddenMember) == 0 && !name.empty() &&
          std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
  };
  addTable(fProperties);
  for (LiveComponent* c : fComponents) {
    addTable(c->getClassInfo());
  }
  for (const auto& [key, d] : fDynamic) {
    names.push_back(d.name);
  }
}

int32_t LiveObject::getType(uint32_t id, String& type) const {
  if (fProperties) {
    if (const LivePropertyInfo* row = fProperties->findByID(id)) {
      type = String(row->type);
      return 0;
    }
  }
  if (findDynamic(id)) {
    type = String("any");
    return 0;
  }
  return kErrNoSuchMember;
}

const LiveObject::Dynamic* LiveObject::findDynamic(uint32_t id) const {
  for (const auto& [key, d] : fDynamic) {
    if (key == id) {
      return &d;
    }
  }
  return nullptr;
}

// Dynamic entries come first because put keeps values of declared members there. An id that
// nothing answers for gives undefined and 0, so a declared member without a value and an unknown
// id look alike here.
int32_t LiveObject::get(uint32_t id, Variant& result, Error* error) {
  if (const Dynamic* d = findDynamic(id)) {
    result = d->value;
    return 0;
  }
  if (LiveComponent* c = lookupComponent(id)) {
    return c->get(this, id, result, error);
  }
  result.doErase();
  return 0;
}

// Follows the order of get, so that a value put is the value read. For a read-write row with id 7
// that no component has, the first put falls through to the table and adds an entry; the next one
// finds that entry in the loop.
int32_t LiveObject::put(uint32_t id, const Variant& value, Error* error) {
  for (auto& [key, d] : fDynamic) {
    if (key == id) {
      if (d.kind != kReadWrite) {
        return setError(kErrReadOnly, id, error, false);
      }
      d.value = value;
      return 0;
    }
  }
  if (LiveComponent* c = lookupComponent(id)) {
    return c->put(this, id, value, error);
  }
  if (fProperties) {
    if (const LivePropertyInfo* row = fProperties->findByID(id)) {
      if (KindOf(row->flags) != kReadWrite) {
        return setError(kErrReadOnly, id, error, false);
      }
      // A read-write member the class does not keep: the value stays here.
      fDynamic.push_back({id, Dynamic{String(row->name), kReadWrite, value}});
      return 0;
    }
  }
  return setError(kErrNoSuchMember, id, error, false);
}

// Only components are asked, so a method in the class's own table needs an override that handles
// it and comes here for the rest. Functions kept as dynamic values are reached through invoke.
int32_t LiveObject::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  if (LiveComponent* c = lookupComponent(id)) {
    return c->call(this, id, arguments, result, error);
  }
  return setError(kErrNoSuchMember, id, error, false);
}

int32_t LiveObject::apply(const Array&, Variant&, Error* error) {
  return setError(kErrNotAFunction, 0, error, false);
}

int32_t LiveObject::valueOf(Variant& result) {
  result.setLiveObject(this);
  return 0;
}

int32_t LiveObject::toString(String& out) {
  out = String("[object ") + fClassName + String("]");
  return 0;
}


// Looks among the dynamic members only and hands this object to the function as self. A missing
// name is reported with id 0, as there is no id to give.
int32_t LiveObject::invoke(const String& name, const Array& arguments, Variant& result, Error* error) {
  for (const auto& [key, d] : fDynamic) {
    if (d.name == name) {
      const ScriptObject* fn = d.value.getScriptObject();
      if (!fn || !fn->isFunction()) {
        return setError(kErrNotAFunction, key, error, false);
      }
      Variant self;
      self.setLiveObject(this);
      return fn->invoke(self, arguments, result, error);
    }
  }
  return setError(kErrNoSuchMember, 0, error, false);
}

int32_t LiveObject::addFactory(LiveObject* prototype, uint32_t) {
  if (!prototype) {
    return kErrBadArgument;
  }
  FactoryRegistry& r = Factories();
  // The new reference is taken before the earlier one is released, so registering a prototype
  // again cannot delete it: if only the registry holds it, the count goes 1, 2, 1. In that case
  // the order of the two flag changes matters too, as the last one must leave it true.
  prototype->addRef();
  LiveObject*& slot = r.factories[prototype->getClassName()];
  LiveObject* earlier = slot;
  slot = prototype;
  if (earlier) {
    earlier->fRegisteredFactory = false;
  }
  prototype->fRegisteredFactory = true;
  if (earlier) {
    earlier->release();
  }
  // The loop runs over a copy, so an observer may add or remove observers while it is called. One
  // removed during the round is still told.
  const auto observers = r.observers;
  for (const auto& [key, observer] : observers) {
    observer(prototype->getClassName(), prototype);
  }
  return 0;
}

void LiveObject::removeFactory(const String& className) {
  FactoryRegistry& r = Factories();
  auto it = r.factories.find(className);
  if (it == r.factories.end()) {
    return;
  }
  LiveObject* prototype = it->second;
  r.factories.erase(it);
  prototype->fRegisteredFactory = false;
  const auto observers = r.observers;
  for (const auto& [key, observer] : observers) {
    observer(className, nullptr);
  }
  // The registry's reference goes last, after the observers have heard, since it may be the one
  // that keeps the prototype alive.
  prototype->release();
}

// Adds no reference: a caller that keeps the prototype beyond its removal or replacement must take
// one.
LiveObject* LiveObject::getFactory(const String& className) {
  FactoryRegistry& r = Factories();
  auto it = r.factories.find(className);
  return it == r.factories.end() ? nullptr : it->second;
}

void LiveObject::getFactoryNames(std::vector<String>& out) {
  for (const auto& [name, prototype] : Factories().factories) {
    out.push_back(name);
  }
}

int32_t LiveObject::addFactoryObserver(FactoryObserver observer) {
  FactoryRegistry& r = Factories();
  const int32_t key = r.nextKey++;
  r.observers.emplace_back(key, std::move(observer));
  return key;
}

void LiveObject::removeFactoryObserver(int32_t key) {
  auto& observers = Factories().observers;
  for (auto it = observers.begin(); it != observers.end(); ++it) {
    if (it->first == key) {
      observers.erase(it);
      return;
    }
  }
}

// LiveComponent -----------------------------------------------------------------------------

int32_t LiveComponent::get(LiveObject*, uint32_t id, Variant& result, Error* error) {
  // LiveObject calls the versions with an owner. By default these drop it and go on to the plain
  // ones, so a component overrides them when it must know which object it serves.
  return get(id, result, error);
}

int32_t LiveComponent::put(LiveObject*, uint32_t id, const Variant& value, Error* error) {
  return put(id, value, error);
}

int32_t LiveComponent::call(LiveObject*, uint32_t id, const Array& arguments, Variant& result, Error* error) {
  return call(id, arguments, result, error);
}

// LiveCollection, LiveArray -----------------------------------------------------------------

void* LiveCollection::getAs(uint32_t id) {
  // The pointer is that of the LiveCollection part, so a caller must cast the result back to
  // LiveCollection and to no other class.
  return id == kCollectionID ? this : LiveObject::getAs(id);
}

const void* LiveCollection::getAs(uint32_t id) const {
  return id == kCollectionID ? this : LiveObject::getAs(id);
}

// With a lengthID of 0 each array gets its own id for the length, so callers must ask getIDForName
// instead of reusing the id of another array.
LiveArray::LiveArray(const String& className, uint32_t lengthID, bool unused)
    : LiveCollection(className, 0, unused), fLengthID(lengthID ? lengthID : getNextID()) {}

int32_t LiveArray::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  if (name.cmp("length") == 0) {
    id = fLengthID;
    kind = kReadOnly;
    return 0;
  }
  return LiveCollection::getIDForName(name, id, kind, flags);
}

int32_t LiveArray::getNameForID(uint32_t id, String& name, uint32_t flags) const {
  if (id == fLengthID) {
    name = String("length");
    return 0;
  }
  return LiveCollection::getNameForID(id, name, flags);
}

int32_t LiveArray::get(uint32_t id, Variant& result, Error* error) {
  if (id == fLengthID) {
    uint32_t n = 0;
    const int32_t code = getLength(n);
    if (code == 0) {
      result.setInteger(n);
    }
    return setError(code, id, error, false);
  }
  return LiveCollection::get(id, result, error);
}

int32_t LiveArray::put(uint32_t id, const Variant& value, Error* error) {
  if (id == fLengthID) {
    return setError(putLength(value.getUnsigned()), id, error, false);
  }
  return LiveCollection::put(id, value, error);
}

int32_t LiveArray::toString(String& out) {
  out = String();
  for (uint32_t i = 0; i < fItems.length(); ++i) {
    if (i > 0) {
      out += u',';
    }
    const Variant& v = fItems[i];
    // Undefined and null items leave their place empty but keep the comma: 1, null, 3 gives
    // "1,,3".
    if (!v.isUndefined() && !v.isNull()) {
      out += v.toString();
    }
  }
  return 0;
}

int32_t LiveArray::getLength(uint32_t& out) {
  out = fItems.length();
  return 0;
}

int32_t LiveArray::putLength(uint32_t length) {
  // A script's length of -1 arrives as 4294967295: refuse what no script
  // array could hold rather than allocate it.
  if (length > kMaxLiveArrayLength) {
    return kErrRange;
  }
  fItems.resize(length);
  return 0;
}

int32_t LiveArray::getByIndex(uint32_t index, Variant& result) {
  if (index >= fItems.length()) {
    return kErrRange;
  }
  result = fItems[index];
  return 0;
}

int32_t LiveArray::putByIndex(uint32_t index, const Variant& value) {
  // An index equal to the length is let through and a larger one refused, so no gaps arise: with 3
  // items, 3 passes and 4 gives kErrRange. The second test keeps the length within the limit of
  // putLength.
  if (index > fItems.length() || index >= kMaxLiveArrayLength) {
    return kErrRange;
  }
  fItems[index] = value;
  return 0;
}

} // namespace NbCore
