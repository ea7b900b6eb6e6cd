//===- formats/pluginhost/ZIBClient.h - Image-block library client glue --===//
//
// The image-block library (plat::zib) hands out its services as named
// interfaces: tables of procedures found at run time by (interface,
// method, procedure) names. This glue starts and stops the library, finds
// and caches those tables, fetches them again when the library's
// generation counter moves (it does whenever an interface is
// unregistered, and at every stop), turns library errors into exceptions
// and back, wraps the program's streams and progress objects so that the
// library can call them, and tears down its registered objects in order.
//
// Cached tables carry a stamp (start epoch and generation). A table is
// filled under its own lock, its entries are atomic and its stamp is
// stored last (release) and read first (acquire): any thread may use a
// table while another refills it. Start and stop run on the main thread.
//
// Before the start has finished a missing procedure only makes the start
// fail; afterwards it throws CZIBError (empty message, component "ZIB").
// A library error of component "KVV" with identifier 1 is thrown as
// std::bad_alloc. Addresses named by string atoms are written "0x" and
// sixteen lower-case hexadecimal digits; method tables have pointer-wide
// slots.
//
// The graphics manager's and the font engine's tables are fetched the same
// way; their procedures answer error codes (0 for none), which the makers
// below throw as CZIBError of component "QRM" with the code as identifier.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_ZIBCLIENT_H
#define FORMATS_PLUGINHOST_ZIBCLIENT_H

#include "platform/zib/PlatQRM.h"
#include "platform/zib/PlatTY.h"
#include "platform/zib/PlatZIB.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>
#include <string>

/// The glue's exception for components that cannot start; what() is the
/// literal it was made with.
class KVVException : public std::exception {
public:
  explicit KVVException(const char* message) noexcept : fMessage(message) {}
  const char* what() const noexcept override { return fMessage; }

private:
  const char* fMessage;
};

namespace ZIB_T_MT {

using plat::zib::ZIBAtom;
using plat::zib::ZIBContainer;
using plat::zib::ZIBErrorRef;
using plat::zib::ZIBLookupProc;
using plat::zib::ZIBProc;
using plat::zib::ZIBProgress;

// Interfaces ------------------------------------------------------------------------------------

struct ZIBProcPair {
  const char* method;
  const char* procedure;
};

/// Fills table[count - 1] down to table[0] through the lookup; false at the
/// first procedure not found (the entries below it keep their values).
bool GetInterfaceProcs(const ZIBProcPair* pairs, size_t count, const char* interfaceName, ZIBProc* table);

/// A procedure through the lookup: null when stopped; after the start a
/// missing procedure throws.
ZIBProc LookupProc(const char* interfaceName, const char* method, const char* procedure);

/// The stamp cached tables compare with: 0 while stopped.
uint64_t CurrentStamp();

/// One interface's cached table.
class CZIBInterface {
public:
  static constexpr size_t kMaxProcs = 48;
  constexpr CZIBInterface(const char* name, const ZIBProcPair* pairs, size_t count)
      : fName(name), fPairs(pairs), fCount(count) {}

  /// True when the table is current, fetching it when the stamp moved.
  /// On failure clears the first entry and answers false.
  bool Fetch();
  /// Fetch, throwing "Missing Interface" (component "ZIB") on failure.
  void Require();
  ZIBProc Proc(size_t index) const { return fProcs[index].load(std::memory_order_relaxed); }
  template <class T> T Get(size_t index) const { return reinterpret_cast<T>(Proc(index)); }
  const char* Name() const { return fName; }
  size_t Count() const { return fCount; }
  /// Times the table was fetched (tests).
  uint32_t Fetches() const { return fFetches.load(); }

private:
  const char* fName;
  const ZIBProcPair* fPairs;
  size_t fCount;
  std::mutex fLock;
  std::atomic<uint64_t> fStamp{0};
  std::atomic<ZIBProc> fProcs[kMaxProcs] = {};
  std::atomic<uint32_t> fFetches{0};
};

CZIBInterface& ProgressInterface();
CZIBInterface& StreamFactoryInterface();
CZIBInterface& SharedBuffInterface();
CZIBInterface& ContainerInterface();
CZIBInterface& MemoryInterface();
CZIBInterface& ErrorInterface();
CZIBInterface& StringInterface();

// Start and stop --------------------------------------------------------------------------------

/// Starts the library with the program's block callbacks and the glue;
/// the lookup, or null when either does not start.
ZIBLookupProc StartClient(void* (*allocate)(size_t), void* (*reallocate)(void*, size_t), void (*release)(void*),
                          size_t (*size)(const void*), void (*report)(const char*));
/// Stops the glue, then the library.
void StopClient();
/// Starts the glue over a running library (see the steps in the source).
bool InitializeClient(ZIBLookupProc lookup);
void TerminateClient();
bool IsClientStarted();

// Errors ----------------------------------------------------------------------------------------

/// A library error. Without a running library it keeps its texts itself.
class CZIBError : public std::exception {
public:
  CZIBError() = default;
  /// Adopts the handle's reference.
  explicit CZIBError(ZIBErrorRef handle) noexcept : fHandle(handle) {}
  /// The library's core error: 0 unknown, 1 out of memory.
  explicit CZIBError(int32_t coreNumber);
  CZIBError(const char* message, const char* component, int32_t identifier = 0, int32_t info1 = 0,
            int32_t info2 = 0);
  CZIBError(const CZIBError& other);
  CZIBError& operator=(const CZIBError& other);
  ~CZIBError() override;

  const char* what() const noexcept override;
  std::string Component() const;
  int32_t Identifier() const;
  bool IsEmpty() const { return !fHandle && !fLocal; }
  /// A handle with one more reference, for the library (unknown error when
  /// this one has none).
  ZIBErrorRef Retain() const;
  ZIBErrorRef Handle() const { return fHandle; }

private:
  ZIBErrorRef fHandle = nullptr;
  bool fLocal = false;
  std::string fMessage, fComponent;
  int32_t fIdentifier = 0;
};

/// The presets made at start: core errors 0 and 1 (empty while stopped).
const CZIBError& UnknownError();
const CZIBError& OutOfMemoryError();

/// Throws the handle's error (std::bad_alloc for "KVV" identifier 1).
[[noreturn]] void ThrowZIBError(ZIBErrorRef handle);
[[noreturn]] void ThrowBadAlloc();
[[noreturn]] void ThrowMissingInterface();
[[noreturn]] void ThrowNoSignatureError();
[[noreturn]] void ThrowInvalidContainer();

// Lazy termination ------------------------------------------------------------------------------

/// A process-wide object started with every start of the glue and
/// terminated with every stop. Construction links it at the head of the
/// registry; destruction unlinks it.
class LazyTerminate {
public:
  LazyTerminate();
  virtual ~LazyTerminate();
  LazyTerminate(const LazyTerminate&) = delete;
  LazyTerminate& operator=(const LazyTerminate&) = delete;

  virtual bool Start() { return true; }
  virtual void Terminate() {}
  virtual void Detach() {}

private:
  friend bool InitializeClient(ZIBLookupProc);
  friend void TerminateClient();
  LazyTerminate* fPrev = nullptr;
  LazyTerminate* fNext = nullptr;
};

// String atoms ----------------------------------------------------------------------------------

/// A counted string atom with its text.
class ZIBObjectPair {
public:
  ZIBObjectPair() = default;
  /// Throws std::bad_alloc when the atom cannot be made.
  explicit ZIBObjectPair(const char* text);
  /// The atom of an address: "0x" and sixteen hexadecimal digits.
  static ZIBObjectPair ForAddress(const void* address);
  static std::string AddressText(const void* address);
  ZIBObjectPair(const ZIBObjectPair& other);
  ZIBObjectPair& operator=(const ZIBObjectPair& other);
  ~ZIBObjectPair();

  ZIBAtom Atom() const { return fAtom; }
  const char* Text() const { return fText; }
  void Reset();

private:
  ZIBAtom fAtom = 0;
  const char* fText = nullptr;
};

// Method tables of library classes --------------------------------------------------------------

/// One class's cached methods: header and pointer-wide slots.
struct ZIBVTabGeneric {
  ZIBVTabGeneric* next;
  uintptr_t signature;
  uint64_t stamp;
  bool valid;
  std::atomic<ZIBProc> methods[1]; // count slots follow
};

/// The cached method tables of one kind of library object, by class
/// signature, under a spin lock.
class DelVTabListGeneric : public LazyTerminate {
public:
  DelVTabListGeneric(int32_t kind, const ZIBProcPair* pairs, size_t count, bool strict)
      : fKind(kind), fPairs(pairs), fCount(count), fStrict(strict) {}
  ~DelVTabListGeneric() override;

  /// The object's table, filled when new or stale; null when invalid.
  /// Throws "couldn't get signature" for an object without one.
  const ZIBVTabGeneric* Get(ZIBContainer object);
  /// As Get, throwing "invalid container" for an invalid table.
  const ZIBVTabGeneric& Require(ZIBContainer object);
  int32_t Kind() const { return fKind; }
  size_t TableCount() const { return fTables; }

  void Terminate() override;
  void Detach() override;

private:
  bool Fill(ZIBVTabGeneric& table, ZIBContainer object);

  int32_t fKind;
  const ZIBProcPair* fPairs;
  size_t fCount;
  bool fStrict;
  std::atomic_flag fSpin = ATOMIC_FLAG_INIT;
  ZIBVTabGeneric* fHead = nullptr;
  size_t fTables = 0;
};

/// The typed lists: data store (kind 1), sized data store, data-block
/// stream and the three stream classes.
DelVTabListGeneric& DataStoreMethods();
DelVTabListGeneric& SizedDataStoreMethods();
DelVTabListGeneric& DataBlockStreamMethods();
DelVTabListGeneric& SimpleStreamMethods();
DelVTabListGeneric& RewindableStreamMethods();
DelVTabListGeneric& PositionableStreamMethods();

/// Calls on library streams through their method tables; errors throw.
uint32_t StreamRead(ZIBContainer stream, void* buffer, uint32_t count);
void StreamWrite(ZIBContainer stream, const void* buffer, uint32_t count);
void StreamRewind(ZIBContainer stream);
uint64_t StreamMark(ZIBContainer stream);
void StreamSeek(ZIBContainer stream, int64_t offset, int32_t origin);

/// Registers a program procedure under an atom made of this object's
/// address for one (method, procedure) at every start; unregisters it at
/// every stop.
class TZIBAutoRegister : public LazyTerminate {
public:
  TZIBAutoRegister(const char* method, const char* procedure, ZIBProc proc)
      : fMethod(method), fProcedure(procedure), fProc(proc) {}
  bool Start() override;
  void Terminate() override;
  void Detach() override { fAtom = nullptr; }
  /// The interface name (the atom's text), null while stopped.
  const char* InterfaceName() const { return fAtom ? fAtom->Text() : nullptr; }

private:
  const char* fMethod;
  const char* fProcedure;
  ZIBProc fProc;
  ZIBObjectPair* fAtom = nullptr;
};

/// The 21 colour-conversion option names as atoms, made at start.
class QRM_CCO_keys : public LazyTerminate {
public:
  static constexpr size_t kCount = 21;
  static const char* const kNames[kCount];
  bool Start() override;
  void Terminate() override;
  void Detach() override;
  ZIBAtom Atom(size_t index) const { return fAtoms[index].Atom(); }

private:
  ZIBObjectPair fAtoms[kCount];
};
QRM_CCO_keys& CCOKeys();

// Program objects the library calls -------------------------------------------------------------

class CZIBVirtualClientBase {
public:
  virtual ~CZIBVirtualClientBase() = default;
  /// Counted use by program code; the last Release deletes.
  void AddRef() { ++fRefs; }
  void Release() {
    if (--fRefs <= 0)
      delete this;
  }

private:
  std::atomic<int32_t> fRefs{0};
};

class ZIBClientSimpleStream : public CZIBVirtualClientBase {
public:
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual void Write(const void* buffer, uint32_t count) = 0;
};

class ZIBClientRewindableStream : public ZIBClientSimpleStream {
public:
  virtual ZIBClientRewindableStream* CreateIndependentlyRewindableStream() = 0;
  virtual void Rewind() = 0;
};

class ZIBClientPositionableStream : public ZIBClientRewindableStream {
public:
  /// Throws the unknown-error preset unless a stream overrides it.
  virtual ZIBClientPositionableStream* CreateIndependentlyPositionableStream();
  virtual uint64_t Mark() = 0;
  virtual void Seek(int64_t offset, int32_t origin) = 0;
  ZIBClientRewindableStream* CreateIndependentlyRewindableStream() override {
    return CreateIndependentlyPositionableStream();
  }
  void Rewind() override { Seek(0, 0); }
};

class ZIBClientProgress {
public:
  virtual ~ZIBClientProgress() = default;
  /// True asks the work to stop.
  virtual bool Update(float fraction, const char* text, int32_t value) = 0;
};

/// The wrapped program objects of one class still alive in the library;
/// terminate deletes them, detach forgets them.
class CZIBStreamTerminate : public LazyTerminate {
public:
  explicit CZIBStreamTerminate(int32_t kind) : fKind(kind) {}
  void Add(CZIBVirtualClientBase* object);
  /// False when the object was not in the list.
  bool Remove(CZIBVirtualClientBase* object);
  size_t Live();
  int32_t Kind() const { return fKind; }
  void Terminate() override;
  void Detach() override;

private:
  int32_t fKind;
  std::mutex fLock;
  std::set<CZIBVirtualClientBase*> fLive;
};
CZIBStreamTerminate& SimpleStreamTerminate();       // kind 2
CZIBStreamTerminate& RewindableStreamTerminate();   // kind 2
CZIBStreamTerminate& PositionableStreamTerminate(); // kind 3

/// Hands a program stream to the library, which owns it from then on (its
/// delete entry deletes it). Null when the factory is missing (the object
/// is deleted); a library error is thrown after the object is deleted.
ZIBContainer WrapPositionableStream(ZIBClientPositionableStream* stream);
/// Adds and drops a reference on a library object; null does nothing, as
/// does a stopped library.
void AddRefContainer(ZIBContainer container);
void ReleaseContainer(ZIBContainer container);
/// Releases a library progress object (as ReleaseContainer).
void ReleaseProgress(ZIBProgress progress);
/// A library progress object calling the program's; throws "couldn't
/// construct CZIBProgress" when none can be made.
ZIBProgress WrapProgress(ZIBClientProgress* progress);

// The colour engine -----------------------------------------------------------------------------

class CYCX {
public:
  /// True once the engine's table is current; throws KVVException
  /// "couldn't init CYCX" when it cannot be had.
  static bool EnsureInitialized();
  /// The engine procedure of a method name ("ProfileFromCode"), or null.
  static ZIBProc Proc(const char* method);
  template <class T> static T Get(const char* method) { return reinterpret_cast<T>(Proc(method)); }
};

// The graphics manager and the font engine ------------------------------------------------------

using plat::zib::QRMColorProfile;
using plat::zib::QRMColorSpace;
using plat::zib::QRMImage;
using plat::zib::QRMObject;
using plat::zib::QRMPort;
using plat::zib::TYFontSet;

/// Slots of the tables, in the order of platform/zib/PlatQRM.h.
namespace QRMDisplayListSlot {
enum : size_t { kNew, kOptions, kBytes, kPlay, kStream, kRecords, kCount };
}
namespace QRMPortSlot {
enum : size_t {
  kSetColor,
  kMoveTo,
  kLineTo,
  kCurveTo,
  kClosePath,
  kFill,
  kStroke,
  kClip,
  kSave,
  kRestore,
  kDrawImage,
  kDrawText,
  kSetMatrix,
  kError,
  kFlags,
  kCount
};
}
namespace QRMRasterSlot {
enum : size_t { kImage, kSetOutputProfile, kSetDefaultProfile, kGetDefaultProfile, kCount };
}
namespace QRMImageSlot {
enum : size_t { kRowBytes, kBaseAddress, kBounds, kBitsPerPixel, kCount };
}
namespace TYFontSetSlot {
enum : size_t { kNewFontSet, kFontCount, kHasFamily, kCount };
}
namespace TYBaseSlot {
enum : size_t { kCheck, kRelease, kAddRef, kCount };
}

CZIBInterface& QRMObjectInterface();
CZIBInterface& QRMDisplayListPortInterface();
CZIBInterface& QRMPortInterface();
CZIBInterface& QRMRasterPortInterface();
CZIBInterface& QRMImageInterface();
CZIBInterface& TYFontSetInterface();
CZIBInterface& TYBaseInterface();

/// The tables for the current generation, or null when they cannot be had.
CZIBInterface* GetQRMDisplayListPortProcs();
CZIBInterface* GetQRMPortProcs();
CZIBInterface* GetQRMRasterPortProcs();
CZIBInterface* GetQRMImageProcs();
CZIBInterface* GetTYFontSetProcs();
CZIBInterface* GetTYBaseProcs();

/// Throws a graphics-manager error code (nothing for 0).
void ThrowIfQRMError(int32_t code);

/// Holds one graphics-manager object and releases it through the object
/// interface (also when the library has stopped since: then it forgets it).
class CQRMObjectBase {
public:
  /// Adopts the caller's reference.
  explicit CQRMObjectBase(QRMObject adopted = nullptr) : fObject(adopted) {}
  ~CQRMObjectBase() { ReleaseObject(); }
  CQRMObjectBase(CQRMObjectBase&& other) noexcept : fObject(other.Detach()) {}
  CQRMObjectBase& operator=(CQRMObjectBase&& other) noexcept;
  CQRMObjectBase(const CQRMObjectBase&) = delete;
  CQRMObjectBase& operator=(const CQRMObjectBase&) = delete;

  QRMObject Get() const { return fObject; }
  QRMObject Detach() {
    QRMObject o = fObject;
    fObject = nullptr;
    return o;
  }
  void ReleaseObject() noexcept;

private:
  QRMObject fObject;
};

/// The makers; errors and missing interfaces throw.
CQRMObjectBase NewQRMColorSpace(int32_t family, uint32_t flags);
CQRMObjectBase NewQRMImage(QRMColorSpace space, const int32_t* bounds, int32_t bitsPerPixel,
                           QRMColorProfile profile);
CQRMObjectBase NewQRMRasterPort(QRMImage image);
/// A display-list port on a stream: kQRMRecord records, kQRMPlayback plays.
CQRMObjectBase NewQRMDisplayListPort(ZIBContainer stream, uint32_t options);
CQRMObjectBase NewQRMColorProfile(int32_t intent, plat::colour::YCX_Profile profile, int32_t blackPoint, bool flag);

/// A font set of the kind from the font engine (its error codes throw),
/// checked: null when the engine gives none or the check refuses it.
TYFontSet NewTYFontSet(int32_t kind);
/// Releases a font set through the font engine; null does nothing.
void ReleaseTYFontSet(TYFontSet set) noexcept;

} // namespace ZIB_T_MT

#endif
