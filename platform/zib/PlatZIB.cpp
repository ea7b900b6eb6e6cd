//===- platform/zib/PlatZIB.cpp - The in-process image-block host --------===//
#include "platform/zib/PlatZIB.h"

#include "platform/colour/PlatColour.h"
#include "platform/zib/PlatZIBInternal.h"
#include "platform/zib/PlatZIBTesting.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace plat::zib {

struct ZIBErrorRec {
  std::atomic<int32_t> refs{1};
  bool core = false; // core errors live until the stop
  std::string message, component;
  int32_t identifier = 0, info1 = 0, info2 = 0;
};

struct ZIBContainerRec {
  ZIBContainerHeader header; // first: clients read the signature at offset 0
  std::atomic<int32_t> refs{1};
  void* instance = nullptr;
  procs::ContainerDelete del = nullptr;
};

struct ZIBProgressRec {
  std::atomic<int32_t> refs{1};
  void* client = nullptr;
  procs::ClientProgressUpdate update = nullptr;
  procs::ClientProgressRelease release = nullptr;
};

struct ZIBSharedBuffRec {
  std::atomic<int32_t> refs{0};
  std::vector<unsigned char> bytes;
};

HostRecord& TheHost() {
  static HostRecord* host = new HostRecord; // outlives the statics that stop the client
  return *host;
}

namespace {

std::atomic<uint32_t> gGeneration{0};
std::atomic<size_t> gLiveErrors{0}, gLiveContainers{0};

template <class F> ZIBProc P(F f) { return reinterpret_cast<ZIBProc>(f); }

// Core ------------------------------------------------------------------------------------------

bool RegisterProcAddress(const char* interfaceName, const char* method, const char* procedure, ZIBProc proc) {
  if (!interfaceName || !method || !procedure || !proc)
    return false;
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  h.procedures[{interfaceName, method, procedure}] = proc;
  return true;
}

void ReportError(const char* line) {
  HostRecord& h = TheHost();
  if (h.callbacks.report && line)
    h.callbacks.report(line);
}

void UnregisterInterface(const char* interfaceName) {
  if (!interfaceName)
    return;
  HostRecord& h = TheHost();
  {
    std::lock_guard hold(h.lock);
    for (auto it = h.procedures.begin(); it != h.procedures.end();)
      it = std::get<0>(it->first) == interfaceName ? h.procedures.erase(it) : std::next(it);
  }
  gGeneration.fetch_add(1, std::memory_order_acq_rel);
}

const std::atomic<uint32_t>* GetUnregisterCountAddr() { return &gGeneration; }
bool IsMultiThreaded() { return true; }

// Memory ----------------------------------------------------------------------------------------

void* Alloc(size_t size) { return TheHost().callbacks.allocate(size); }
void* Realloc(void* block, size_t size) { return TheHost().callbacks.reallocate(block, size); }
void Free(void* block) {
  if (block)
    TheHost().callbacks.release(block);
}
size_t GetBlockSize(const void* block) { return block ? TheHost().callbacks.size(block) : 0; }

// Errors ----------------------------------------------------------------------------------------

ZIBErrorRef NewError(const char* message, const char* component, int32_t identifier, int32_t info1, int32_t info2) {
  auto* e = new (std::nothrow) ZIBErrorRec;
  if (!e)
    return nullptr;
  e->message = message ? message : "";
  e->component = component ? component : "";
  e->identifier = identifier;
  e->info1 = info1;
  e->info2 = info2;
  gLiveErrors.fetch_add(1);
  return e;
}

void ErrorAddRef(ZIBErrorRef e) {
  if (e)
    e->refs.fetch_add(1, std::memory_order_relaxed);
}

void ErrorRelease(ZIBErrorRef e) {
  if (e && e->refs.fetch_sub(1, std::memory_order_acq_rel) == 1 && !e->core) {
    gLiveErrors.fetch_sub(1);
    delete e;
  }
}

ZIBErrorRef GetCoreError(int32_t number) {
  HostRecord& h = TheHost();
  if (number < 0 || number > 1)
    return nullptr;
  ZIBErrorRec* e = h.coreErrors[number];
  ErrorAddRef(e);
  return e;
}

const char* ErrorMessage(ZIBErrorRef e) { return e ? e->message.c_str() : ""; }
const char* ErrorComponent(ZIBErrorRef e) { return e ? e->component.c_str() : ""; }
int32_t ErrorIdentifier(ZIBErrorRef e) { return e ? e->identifier : 0; }
void ErrorInfo(ZIBErrorRef e, int32_t* identifier, int32_t* info1, int32_t* info2) {
  if (identifier)
    *identifier = e ? e->identifier : 0;
  if (info1)
    *info1 = e ? e->info1 : 0;
  if (info2)
    *info2 = e ? e->info2 : 0;
}

ZIBErrorRef Fail(const char* message) { return NewError(message, "ZIB", 0, 0, 0); }

// String atoms ----------------------------------------------------------------------------------

ZIBAtom NewStringAtom(const char* text) {
  if (!text)
    return 0;
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  ZIBAtom atom = h.nextAtom++;
  if (atom == 0)
    atom = h.nextAtom++;
  h.atoms[atom] = {text, 1};
  return atom;
}

void DeleteStringAtom(ZIBAtom atom) {
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  auto it = h.atoms.find(atom);
  if (it != h.atoms.end() && --it->second.refs <= 0)
    h.atoms.erase(it);
}

const char* GetAtomText(ZIBAtom atom) {
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  auto it = h.atoms.find(atom);
  return it == h.atoms.end() ? nullptr : it->second.text.c_str(); // map nodes stay put
}

void AddRefStringAtom(ZIBAtom atom) {
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  auto it = h.atoms.find(atom);
  if (it != h.atoms.end())
    ++it->second.refs;
}

// Progress --------------------------------------------------------------------------------------

ZIBProgress NewNullProgress() { return new (std::nothrow) ZIBProgressRec; }
ZIBProgress NewClientProgress(void* client, procs::ClientProgressUpdate update,
                              procs::ClientProgressRelease release) {
  auto* p = new (std::nothrow) ZIBProgressRec;
  if (p) {
    p->client = client;
    p->update = update;
    p->release = release;
  }
  return p;
}
void ProgressAddRef(ZIBProgress p) {
  if (p)
    p->refs.fetch_add(1);
}
void ProgressRelease(ZIBProgress p) {
  if (p && p->refs.fetch_sub(1) == 1) {
    if (p->release)
      p->release(p->client);
    delete p;
  }
}
bool ProgressUpdate(ZIBProgress p, float fraction, const char* text, int32_t value) {
  return p && p->update && p->update(p->client, fraction, text, value);
}

// Containers ------------------------------------------------------------------------------------

ZIBContainer NewFullContainerV5(uintptr_t signature, void* instance, procs::ContainerDelete del) {
  auto* c = new (std::nothrow) ZIBContainerRec;
  if (!c)
    return nullptr;
  c->header.signature = signature;
  c->instance = instance;
  c->del = del;
  gLiveContainers.fetch_add(1);
  return c;
}
ZIBContainer NewContainerV2(uintptr_t signature) { return NewFullContainerV5(signature, nullptr, nullptr); }
ZIBContainer ContainerClone(ZIBContainer c) {
  return c ? NewFullContainerV5(c->header.signature, nullptr, nullptr) : nullptr;
}
void ContainerAddRef(ZIBContainer c) {
  if (c)
    c->refs.fetch_add(1);
}
void Destroy(ZIBContainer c) {
  if (c->del)
    c->del(c->instance);
  gLiveContainers.fetch_sub(1);
  delete c;
}
void ContainerRelease(ZIBContainer c) {
  if (c && c->refs.fetch_sub(1) == 1)
    Destroy(c);
}
void ContainerDecrement(ZIBContainer c) {
  if (c)
    c->refs.fetch_sub(1);
}
void ContainerDeleteUnowned(ZIBContainer c) {
  if (c && c->refs.load() <= 0)
    Destroy(c);
}
bool RegisterInterfaceV2(uintptr_t signature, const char* method, const char* procedure, ZIBProc proc) {
  if (!method || !procedure)
    return false;
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  if (proc)
    h.methods[{signature, method, procedure}] = proc;
  else
    h.methods.erase({signature, method, procedure});
  return true;
}
void RegisterInstanceV2(ZIBContainer c, void* instance) {
  if (c)
    c->instance = instance;
}
ZIBProc GetMethodV3(ZIBContainer c, const char* method, const char* procedure, bool) {
  if (!c || !method || !procedure)
    return nullptr;
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  auto it = h.methods.find({c->header.signature, method, procedure});
  return it == h.methods.end() ? nullptr : it->second;
}
ZIBProc GetParentMethodV2(ZIBContainer, const char*, const char*) { return nullptr; }
void* GetInstance(ZIBContainer c) { return c ? c->instance : nullptr; }
void* GetInstanceByNumber(ZIBContainer c, int32_t number) { return c && number == 0 ? c->instance : nullptr; }
uintptr_t GetSignature(ZIBContainer c) { return c ? c->header.signature : 0; }
std::atomic<int32_t>* GetRefCountAddr(ZIBContainer c) { return c ? &c->refs : nullptr; }
size_t GetOffsetToPrimaryInstance() { return offsetof(ZIBContainerRec, header); }

// Shared buffers --------------------------------------------------------------------------------

ZIBSharedBuff NewBufferV3(size_t size) {
  try {
    auto* b = new ZIBSharedBuffRec;
    b->bytes.resize(size);
    return b;
  } catch (...) {
    return nullptr;
  }
}
void BuffDelUnowned(ZIBSharedBuff b) {
  if (b && b->refs.load() <= 0)
    delete b;
}
void BuffAddRef(ZIBSharedBuff b) {
  if (b)
    b->refs.fetch_add(1);
}
void BuffRelease(ZIBSharedBuff b) {
  if (b && b->refs.fetch_sub(1) == 1)
    delete b;
}
void* BuffGetBuffer(ZIBSharedBuff b) { return b ? b->bytes.data() : nullptr; }
size_t BuffGetSize(ZIBSharedBuff b) { return b ? b->bytes.size() : 0; }

// Streams ---------------------------------------------------------------------------------------

/// A client stream: the program object and its entries.
struct ClientStream {
  void* client = nullptr;
  procs::StreamRead read = nullptr;
  procs::StreamWrite write = nullptr;
  procs::StreamCreate createRewindable = nullptr;
  procs::StreamRewind rewind = nullptr;
  procs::StreamCreate createPositionable = nullptr;
  procs::StreamMark mark = nullptr;
  procs::StreamSeek seek = nullptr;
  procs::ClientDelete del = nullptr;
};

void DeleteClientStream(void* instance) {
  auto* s = static_cast<ClientStream*>(instance);
  if (s->del)
    s->del(s->client);
  delete s;
}

ClientStream* Client(void* container) {
  return static_cast<ClientStream*>(GetInstance(static_cast<ZIBContainer>(container)));
}

ZIBErrorRef ClientRead(void* c, void* buffer, uint32_t count, uint32_t* read) {
  ClientStream* s = Client(c);
  return s && s->read ? s->read(s->client, buffer, count, read) : Fail("no read");
}
ZIBErrorRef ClientWrite(void* c, const void* buffer, uint32_t count) {
  ClientStream* s = Client(c);
  return s && s->write ? s->write(s->client, buffer, count) : Fail("no write");
}
ZIBErrorRef ClientCreateRewindable(void* c, ZIBContainer* created) {
  ClientStream* s = Client(c);
  return s && s->createRewindable ? s->createRewindable(s->client, created) : Fail("no rewindable stream");
}
ZIBErrorRef ClientRewind(void* c) {
  ClientStream* s = Client(c);
  return s && s->rewind ? s->rewind(s->client) : Fail("no rewind");
}
ZIBErrorRef ClientCreatePositionable(void* c, ZIBContainer* created) {
  ClientStream* s = Client(c);
  return s && s->createPositionable ? s->createPositionable(s->client, created) : Fail("no positionable stream");
}
ZIBErrorRef ClientMark(void* c, uint64_t* position) {
  ClientStream* s = Client(c);
  return s && s->mark ? s->mark(s->client, position) : Fail("no mark");
}
ZIBErrorRef ClientSeek(void* c, int64_t offset, int32_t origin) {
  ClientStream* s = Client(c);
  return s && s->seek ? s->seek(s->client, offset, origin) : Fail("no seek");
}

ZIBErrorRef MakeClientStream(uintptr_t signature, const ClientStream& entries, ZIBContainer* created) {
  if (!created)
    return Fail("no result");
  *created = nullptr;
  auto* s = new (std::nothrow) ClientStream(entries);
  if (!s)
    return GetCoreError(1);
  *created = NewFullContainerV5(signature, s, &DeleteClientStream);
  if (!*created) {
    delete s;
    return GetCoreError(1);
  }
  return nullptr;
}

ZIBErrorRef NewClientSimpleStream(void* client, procs::StreamRead read, procs::StreamWrite write,
                                  procs::ClientDelete del, ZIBContainer* created) {
  ClientStream e;
  e.client = client, e.read = read, e.write = write, e.del = del;
  return MakeClientStream(kSimpleStreamSignature, e, created);
}
ZIBErrorRef NewClientRewindableStream(void* client, procs::StreamRead read, procs::StreamWrite write,
                                      procs::StreamCreate createRewindable, procs::StreamRewind rewind,
                                      procs::ClientDelete del, ZIBContainer* created) {
  ClientStream e;
  e.client = client, e.read = read, e.write = write, e.createRewindable = createRewindable, e.rewind = rewind;
  e.del = del;
  return MakeClientStream(kRewindableStreamSignature, e, created);
}
ZIBErrorRef NewClientPositionableStream(void* client, procs::StreamRead read, procs::StreamWrite write,
                                        procs::StreamCreate createRewindable, procs::StreamRewind rewind,
                                        procs::StreamCreate createPositionable, procs::StreamMark mark,
                                        procs::StreamSeek seek, procs::ClientDelete del, ZIBContainer* created) {
  ClientStream e{client, read, write, createRewindable, rewind, createPositionable, mark, seek, del};
  return MakeClientStream(kPositionableStreamSignature, e, created);
}

/// A memory stream: bytes and a position.
struct MemoryStream {
  std::vector<unsigned char> bytes;
  uint64_t position = 0;
};
void DeleteMemoryStream(void* instance) { delete static_cast<MemoryStream*>(instance); }
MemoryStream* Memory(void* c) { return static_cast<MemoryStream*>(GetInstance(static_cast<ZIBContainer>(c))); }

ZIBErrorRef MemoryRead(void* c, void* buffer, uint32_t count, uint32_t* read) {
  MemoryStream* m = Memory(c);
  if (read)
    *read = 0;
  if (!m || (!buffer && count))
    return Fail("bad read");
  const uint64_t left = m->position < m->bytes.size() ? m->bytes.size() - m->position : 0;
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, count));
  if (n)
    std::memcpy(buffer, m->bytes.data() + m->position, n);
  m->position += n;
  if (read)
    *read = n;
  return nullptr;
}
ZIBErrorRef MemoryWrite(void* c, const void* buffer, uint32_t count) {
  MemoryStream* m = Memory(c);
  if (!m || (!buffer && count))
    return Fail("bad write");
  try {
    if (m->bytes.size() < m->position + count)
      m->bytes.resize(m->position + count);
  } catch (const std::bad_alloc&) {
    return GetCoreError(1);
  }
  if (count)
    std::memcpy(m->bytes.data() + m->position, buffer, count);
  m->position += count;
  return nullptr;
}
ZIBErrorRef MemoryRewind(void* c) {
  MemoryStream* m = Memory(c);
  if (m)
    m->position = 0;
  return m ? nullptr : Fail("bad rewind");
}
ZIBErrorRef MemoryMark(void* c, uint64_t* position) {
  MemoryStream* m = Memory(c);
  if (position)
    *position = m ? m->position : 0;
  return m ? nullptr : Fail("bad mark");
}
ZIBErrorRef MemorySeek(void* c, int64_t offset, int32_t origin) {
  MemoryStream* m = Memory(c);
  if (!m)
    return Fail("bad seek");
  const int64_t base = origin == 1 ? static_cast<int64_t>(m->position)
                       : origin == 2 ? static_cast<int64_t>(m->bytes.size())
                                     : 0;
  if (base + offset < 0)
    return Fail("seek before the start");
  m->position = static_cast<uint64_t>(base + offset);
  return nullptr;
}

ZIBErrorRef NewMemoryStream(const void* bytes, size_t size, ZIBContainer* created) {
  if (!created)
    return Fail("no result");
  *created = nullptr;
  try {
    auto* m = new MemoryStream;
    if (size)
      m->bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
    *created = NewFullContainerV5(kMemoryStreamSignature, m, &DeleteMemoryStream);
    if (!*created) {
      delete m;
      return GetCoreError(1);
    }
    return nullptr;
  } catch (const std::bad_alloc&) {
    return GetCoreError(1);
  }
}
/// An independent memory stream holds a copy of the bytes.
ZIBErrorRef MemoryCreate(void* c, ZIBContainer* created) {
  MemoryStream* m = Memory(c);
  if (!m) {
    if (created)
      *created = nullptr;
    return Fail("bad stream");
  }
  return NewMemoryStream(m->bytes.data(), m->bytes.size(), created);
}

ZIBErrorRef NewPositionableMemoryStream(ZIBContainer* created) { return NewMemoryStream(nullptr, 0, created); }
ZIBErrorRef NewBufferStream(const void* bytes, size_t size, ZIBContainer* created) {
  if (!bytes && size)
    return Fail("no bytes");
  return NewMemoryStream(bytes, size, created);
}
ZIBErrorRef NoFileStream(const char*, ZIBContainer* created) {
  if (created)
    *created = nullptr;
  return Fail("file streams are made by the program");
}

// The colour engine -----------------------------------------------------------------------------

void RegisterColourEngine(HostRecord& h) {
  using namespace plat::colour;
#define YCX(name) h.procedures[{"YCXInterface2", #name, "YCX_" #name "Proc2"}] = P(&YCX_##name##Proc2)
  YCX(ApplyGeneral);
  YCX(BuildDatabase);
  YCX(GetSettingsProfile);
  YCX(GetSettingsUnsigned32);
  YCX(LoadSettings);
  YCX(MakeBufferProfile);
  YCX(MakeCalCMYK);
  YCX(MakeColorTransform);
  YCX(MakePresetList);
  YCX(MakeProfileList);
  YCX(MakeSettings);
  YCX(MakeString);
  YCX(MonitorProfile);
  YCX(OptimizeTransform);
  YCX(PresetListCount);
  YCX(PresetListItemFile);
  YCX(ProfileColorSpace);
  YCX(ProfileData);
  YCX(ProfileDescription);
  YCX(ProfileFromCode);
  YCX(ProfileFromDescription);
  YCX(ProfileListCount);
  YCX(ProfileListItemDescription);
  YCX(ProfileSize);
  YCX(ProfilesEqual);
  YCX(QueryProfile);
  YCX(ReferenceProfile);
  YCX(StringUnicode);
  YCX(UnReferencePresetList);
  YCX(UnReferenceProfileList);
  YCX(UnReferenceProfile);
  YCX(UnReferenceSettings);
  YCX(UnReferenceString);
  YCX(UnReferenceTransform);
#undef YCX
  h.procedures[{"YCXInterface2", "GetColorWorkflow", "YCX_GetColorWorkflowProc"}] = P(&YCX_GetColorWorkflowProc);
  h.procedures[{"YCXInterface2", "SetColorWorkflow", "YCX_SetColorWorkflowProc"}] = P(&YCX_SetColorWorkflowProc);
  h.procedures[{"YCXInterface2", "RegisterApplication", "YCX_RegisterApplicationProc"}] =
      P(&YCX_RegisterApplicationProc);
}

void Register(HostRecord& h) {
  auto add = [&](const char* interfaceName, const char* name, ZIBProc proc) {
    h.procedures[{interfaceName, name, name}] = proc;
  };
  add("ZIB", "ZIBRegisterProcAddress", P(&RegisterProcAddress));
  add("ZIB", "ZIBReportError", P(&ReportError));
  add("ZIB", "ZIBUnregisterInterface", P(&UnregisterInterface));
  add("ZIB", "ZIBGetUnregisterCountAddr", P(&GetUnregisterCountAddr));
  add("ZIB", "ZIBIsMultiThreaded", P(&IsMultiThreaded));

  auto with = [&](const char* interfaceName, std::initializer_list<std::pair<const char*, ZIBProc>> list) {
    for (const auto& [method, proc] : list)
      h.procedures[{interfaceName, method, std::string("ZIB") + method + "Proc"}] = proc;
  };
  with("ZIBMemoryInterface",
       {{"Alloc", P(&Alloc)}, {"Realloc", P(&Realloc)}, {"Free", P(&Free)}, {"GetBlockSize", P(&GetBlockSize)}});
  with("ZIBErrorInterface", {{"NewError", P(&NewError)},
                             {"GetCoreError", P(&GetCoreError)},
                             {"AddRefV2", P(&ErrorAddRef)},
                             {"Release", P(&ErrorRelease)},
                             {"GetMessage", P(&ErrorMessage)},
                             {"GetComponent", P(&ErrorComponent)},
                             {"GetIdentifier", P(&ErrorIdentifier)},
                             {"GetErrorInfo", P(&ErrorInfo)}});
  with("ZIBStringInterface", {{"NewStringAtom", P(&NewStringAtom)},
                              {"DeleteStringAtom", P(&DeleteStringAtom)},
                              {"GetText", P(&GetAtomText)},
                              {"AddRefStringAtom", P(&AddRefStringAtom)}});
  with("ZIBProgressInterface", {{"NewNullProgress", P(&NewNullProgress)},
                                {"NewClientProgress", P(&NewClientProgress)},
                                {"AddRef", P(&ProgressAddRef)},
                                {"Release", P(&ProgressRelease)},
                                {"Update", P(&ProgressUpdate)}});
  with("ZIBStreamFactoryInterface", {{"NewPositionableMemoryStream", P(&NewPositionableMemoryStream)},
                                     {"NewBufferStream", P(&NewBufferStream)},
                                     {"NewFileStream", P(&NoFileStream)},
                                     {"NewClientSimpleStream", P(&NewClientSimpleStream)},
                                     {"NewClientRewindableStream", P(&NewClientRewindableStream)},
                                     {"NewClientPositionableStream", P(&NewClientPositionableStream)},
                                     {"NewPositionableMacFileStream", P(&NoFileStream)}});
  with("ZIBSharedBuffInterface", {{"NewBufferV3", P(&NewBufferV3)},
                                  {"DelUnowned", P(&BuffDelUnowned)},
                                  {"AddRef", P(&BuffAddRef)},
                                  {"Release", P(&BuffRelease)},
                                  {"GetBuffer", P(&BuffGetBuffer)},
                                  {"GetSize", P(&BuffGetSize)}});
  with("ZIBContainerInterface", {{"NewFullContainerV5", P(&NewFullContainerV5)},
                                 {"NewContainerV2", P(&NewContainerV2)},
                                 {"Clone", P(&ContainerClone)},
                                 {"AddRefV2", P(&ContainerAddRef)},
                                 {"Release", P(&ContainerRelease)},
                                 {"DecrementWithoutDelete", P(&ContainerDecrement)},
                                 {"DeleteUnowned", P(&ContainerDeleteUnowned)},
                                 {"RegisterInterfaceV2", P(&RegisterInterfaceV2)},
                                 {"RegisterInstanceV2", P(&RegisterInstanceV2)},
                                 {"GetMethodV3", P(&GetMethodV3)},
                                 {"GetParentMethodV2", P(&GetParentMethodV2)},
                                 {"GetInstance", P(&GetInstance)},
                                 {"GetInstanceByNumber", P(&GetInstanceByNumber)},
                                 {"GetSignature", P(&GetSignature)},
                                 {"GetRefCountAddr", P(&GetRefCountAddr)},
                                 {"GetOffsetToPrimaryInstance", P(&GetOffsetToPrimaryInstance)}});
  RegisterColourEngine(h);
  for (const std::vector<EngineProc>& engine : {GraphicsManagerProcs(), FontEngineProcs()})
    for (const EngineProc& e : engine)
      h.procedures[{e.interfaceName, e.method, e.procedure}] = e.proc;

  // The methods of the host's stream classes.
  auto methods = [&](uintptr_t signature, std::initializer_list<std::tuple<const char*, const char*, ZIBProc>> list) {
    for (const auto& [method, procedure, proc] : list)
      h.methods[{signature, method, procedure}] = proc;
  };
  const std::initializer_list<std::tuple<const char*, const char*, ZIBProc>> simple = {
      {"Read", "ZIBSimpleStreamReadProc", P(&ClientRead)}, {"Write", "ZIBSimpleStreamWriteProc", P(&ClientWrite)}};
  const std::initializer_list<std::tuple<const char*, const char*, ZIBProc>> rewindable = {
      {"CreateIndependentlyRewindableStream", "ZIBRewindableStreamCreateIndependentlyRewindableStreamProc",
       P(&ClientCreateRewindable)},
      {"Rewind", "ZIBRewindableStreamRewindProc", P(&ClientRewind)}};
  const std::initializer_list<std::tuple<const char*, const char*, ZIBProc>> positionable = {
      {"CreateIndependentlyPositionableStream", "ZIBPositionableStreamCreateIndependentlyPositionableStreamProc",
       P(&ClientCreatePositionable)},
      {"Mark", "ZIBPositionableStreamMarkProc", P(&ClientMark)},
      {"Seek", "ZIBPositionableStreamSeekProc", P(&ClientSeek)}};
  methods(kSimpleStreamSignature, simple);
  methods(kRewindableStreamSignature, simple);
  methods(kRewindableStreamSignature, rewindable);
  for (auto list : {simple, rewindable, positionable})
    methods(kPositionableStreamSignature, list);
  methods(kMemoryStreamSignature, {{"Read", "ZIBSimpleStreamReadProc", P(&MemoryRead)},
                                   {"Write", "ZIBSimpleStreamWriteProc", P(&MemoryWrite)},
                                   {"CreateIndependentlyRewindableStream",
                                    "ZIBRewindableStreamCreateIndependentlyRewindableStreamProc", P(&MemoryCreate)},
                                   {"CreateIndependentlyPositionableStream",
                                    "ZIBPositionableStreamCreateIndependentlyPositionableStreamProc",
                                    P(&MemoryCreate)},
                                   {"Rewind", "ZIBRewindableStreamRewindProc", P(&MemoryRewind)},
                                   {"Mark", "ZIBPositionableStreamMarkProc", P(&MemoryMark)},
                                   {"Seek", "ZIBPositionableStreamSeekProc", P(&MemorySeek)}});
}

ZIBProc Lookup(const char* interfaceName, const char* method, const char* procedure) {
  if (!interfaceName || !method || !procedure)
    return nullptr;
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  if (!h.running)
    return nullptr;
  auto it = h.procedures.find({interfaceName, method, procedure});
  return it == h.procedures.end() ? nullptr : it->second;
}

} // namespace

// The host's own calls on its streams ------------------------------------------------------

namespace host {

namespace {
template <class F> F Method(ZIBContainer c, const char* method, const char* procedure) {
  return reinterpret_cast<F>(GetMethodV3(c, method, procedure, true));
}
bool Answer(ZIBErrorRef e) {
  if (!e)
    return true;
  ErrorRelease(e);
  return false;
}
} // namespace

bool IsPositionableStream(ZIBContainer stream) {
  return stream && Method<procs::StreamRead>(stream, "Read", "ZIBSimpleStreamReadProc") &&
         Method<procs::StreamWrite>(stream, "Write", "ZIBSimpleStreamWriteProc") &&
         Method<procs::StreamSeek>(stream, "Seek", "ZIBPositionableStreamSeekProc");
}
bool Read(ZIBContainer stream, void* buffer, uint32_t count, uint32_t* read) {
  auto f = Method<procs::StreamRead>(stream, "Read", "ZIBSimpleStreamReadProc");
  if (read)
    *read = 0;
  return f && Answer(f(stream, buffer, count, read));
}
bool Write(ZIBContainer stream, const void* buffer, uint32_t count) {
  auto f = Method<procs::StreamWrite>(stream, "Write", "ZIBSimpleStreamWriteProc");
  return f && Answer(f(stream, buffer, count));
}
bool Seek(ZIBContainer stream, int64_t offset, int32_t origin) {
  auto f = Method<procs::StreamSeek>(stream, "Seek", "ZIBPositionableStreamSeekProc");
  return f && Answer(f(stream, offset, origin));
}
void AddRef(ZIBContainer container) { ContainerAddRef(container); }
void Release(ZIBContainer container) { ContainerRelease(container); }
bool ShouldStop(ZIBProgress progress, float fraction) { return ProgressUpdate(progress, fraction, nullptr, 0); }

} // namespace host

uint32_t ZIBGetVersion() { return 0x00030000; }

ZIBLookupProc ZIBInitialize3(void*, const ZIBHostCallbacks& callbacks, int32_t startCount) {
  if (!callbacks.allocate || !callbacks.reallocate || !callbacks.release || !callbacks.size)
    return nullptr;
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  if (!h.running) {
    h.callbacks = callbacks;
    h.procedures.clear();
    h.methods.clear();
    Register(h);
    h.coreErrors[0] = new ZIBErrorRec{};
    h.coreErrors[0]->core = true;
    h.coreErrors[0]->message = "unknown error";
    h.coreErrors[0]->component = "ZIB";
    h.coreErrors[1] = new ZIBErrorRec{};
    h.coreErrors[1]->core = true;
    h.coreErrors[1]->message = "out of memory";
    h.coreErrors[1]->component = "KVV";
    h.coreErrors[1]->identifier = 1;
    h.running = true;
  }
  h.startCount = startCount;
  return &Lookup;
}

int32_t ZIBTerminate3() {
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  if (h.running) {
    h.running = false;
    h.procedures.clear();
    h.methods.clear();
    for (ZIBErrorRec*& e : h.coreErrors) {
      delete e;
      e = nullptr;
    }
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
  }
  return h.startCount;
}

bool ZIBUtilsInitialize() { return true; }
void ZIBUtilsTerminate() {}

uint32_t Generation() { return gGeneration.load(std::memory_order_acquire); }
size_t LiveErrors() { return gLiveErrors.load(); }
size_t LiveAtoms() {
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  return h.atoms.size();
}
size_t LiveContainers() { return gLiveContainers.load(); }

} // namespace plat::zib
