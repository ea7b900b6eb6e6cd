//===- platform/zib/PlatZIB.h - The in-process image-block host ----------===//
//
// The image-block library's services as this program offers them: a
// procedure lookup by (interface, method, procedure) names, the counter
// that moves whenever an interface is unregistered (the "generation"), and
// the interfaces the client glue needs:
//
//   "ZIB"                      the five core procedures
//   "ZIBMemoryInterface"       blocks through the host callbacks
//   "ZIBErrorInterface"        counted errors (message, component, numbers)
//   "ZIBStringInterface"       counted string atoms
//   "ZIBProgressInterface"     null and client progress objects
//   "ZIBStreamFactoryInterface" client streams and memory streams
//   "ZIBSharedBuffInterface"   counted byte buffers
//   "ZIBContainerInterface"    counted objects with a class signature and
//                              methods registered under it
//   "YCXInterface2"            the colour engine of plat::colour
//   "QRM...Interface"          the graphics manager (platform/zib/PlatQRM.h)
//   "TY...Interface"           the font engine (platform/zib/PlatTY.h)
//
// Core error 0 is the unknown error (component "ZIB", identifier 0); core
// error 1 is out of memory (component "KVV", identifier 1).
//
// The registry takes a lock; the generation counter is atomic. Start and
// stop run on the main thread; lookups may come from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_ZIB_PLATZIB_H
#define PLATFORM_ZIB_PLATZIB_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat::zib {

using ZIBProc = void (*)();
/// The procedure of (interface, method, procedure), or null.
using ZIBLookupProc = ZIBProc (*)(const char* interfaceName, const char* method, const char* procedure);

struct ZIBHostCallbacks {
  void* (*allocate)(size_t size) = nullptr;
  void* (*reallocate)(void* block, size_t size) = nullptr;
  void (*release)(void* block) = nullptr;
  size_t (*size)(const void* block) = nullptr;
  void (*report)(const char* line) = nullptr;
};

/// The library's version (major << 16 | minor << 8 | bug fix).
uint32_t ZIBGetVersion();
/// Starts the host; its lookup, or null when callbacks are missing. The
/// context is unused. startCount is the client's count of starts.
ZIBLookupProc ZIBInitialize3(void* context, const ZIBHostCallbacks& callbacks, int32_t startCount);
/// Stops the host: the lookup finds nothing until the next start. Answers
/// the start count to use next time.
int32_t ZIBTerminate3();
bool ZIBUtilsInitialize();
void ZIBUtilsTerminate();

// Handles the interfaces hand out.
struct ZIBErrorRec;
struct ZIBContainerRec;
using ZIBErrorRef = ZIBErrorRec*;
using ZIBContainer = ZIBContainerRec*;
using ZIBAtom = uint32_t;

/// A container's class signature: the first word of every container, so
/// that clients can read it at the primary-instance offset.
struct ZIBContainerHeader {
  uintptr_t signature;
};

// Procedure types ------------------------------------------------------------------------------
//
// Interfaces answer a null ZIBErrorRef for success and an error handle
// (one reference for the caller) for failure.

struct ZIBProgressRec;
struct ZIBSharedBuffRec;
using ZIBProgress = ZIBProgressRec*;
using ZIBSharedBuff = ZIBSharedBuffRec*;

namespace procs {
// "ZIB"
using RegisterProcAddress = bool (*)(const char* interfaceName, const char* method, const char* procedure,
                                     ZIBProc proc);
using ReportError = void (*)(const char* line);
using UnregisterInterface = void (*)(const char* interfaceName);
using GetUnregisterCountAddr = const std::atomic<uint32_t>* (*)();
using IsMultiThreaded = bool (*)();
// "ZIBMemoryInterface"
using Alloc = void* (*)(size_t size);
using Realloc = void* (*)(void* block, size_t size);
using Free = void (*)(void* block);
using GetBlockSize = size_t (*)(const void* block);
// "ZIBErrorInterface"
using NewError = ZIBErrorRef (*)(const char* message, const char* component, int32_t identifier, int32_t info1,
                                 int32_t info2);
using GetCoreError = ZIBErrorRef (*)(int32_t number);
using ErrorAddRef = void (*)(ZIBErrorRef error);
using ErrorRelease = void (*)(ZIBErrorRef error);
using ErrorText = const char* (*)(ZIBErrorRef error);
using ErrorIdentifier = int32_t (*)(ZIBErrorRef error);
using ErrorInfo = void (*)(ZIBErrorRef error, int32_t* identifier, int32_t* info1, int32_t* info2);
// "ZIBStringInterface"
using NewStringAtom = ZIBAtom (*)(const char* text);
using DeleteStringAtom = void (*)(ZIBAtom atom);
using GetAtomText = const char* (*)(ZIBAtom atom);
using AddRefStringAtom = void (*)(ZIBAtom atom);
// "ZIBProgressInterface"; a client's update answers true to ask the work to stop.
using ClientProgressUpdate = bool (*)(void* client, float fraction, const char* text, int32_t value);
using ClientProgressRelease = void (*)(void* client);
using NewNullProgress = ZIBProgress (*)();
using NewClientProgress = ZIBProgress (*)(void* client, ClientProgressUpdate update, ClientProgressRelease release);
using ProgressAddRef = void (*)(ZIBProgress progress);
using ProgressRelease = void (*)(ZIBProgress progress);
using ProgressUpdate = bool (*)(ZIBProgress progress, float fraction, const char* text, int32_t value);
// Stream methods, on a stream container (library side) or on a client
// object (program side, the first argument the client's own pointer).
using StreamRead = ZIBErrorRef (*)(void* stream, void* buffer, uint32_t count, uint32_t* read);
using StreamWrite = ZIBErrorRef (*)(void* stream, const void* buffer, uint32_t count);
using StreamCreate = ZIBErrorRef (*)(void* stream, ZIBContainer* created);
using StreamRewind = ZIBErrorRef (*)(void* stream);
using StreamMark = ZIBErrorRef (*)(void* stream, uint64_t* position);
using StreamSeek = ZIBErrorRef (*)(void* stream, int64_t offset, int32_t origin);
using ClientDelete = void (*)(void* client);
// "ZIBStreamFactoryInterface"
using NewPositionableMemoryStream = ZIBErrorRef (*)(ZIBContainer* created);
using NewBufferStream = ZIBErrorRef (*)(const void* bytes, size_t size, ZIBContainer* created);
using NewFileStream = ZIBErrorRef (*)(const char* path, ZIBContainer* created);
using NewClientSimpleStream = ZIBErrorRef (*)(void* client, StreamRead read, StreamWrite write, ClientDelete del,
                                              ZIBContainer* created);
using NewClientRewindableStream = ZIBErrorRef (*)(void* client, StreamRead read, StreamWrite write,
                                                  StreamCreate createRewindable, StreamRewind rewind,
                                                  ClientDelete del, ZIBContainer* created);
using NewClientPositionableStream = ZIBErrorRef (*)(void* client, StreamRead read, StreamWrite write,
                                                    StreamCreate createRewindable, StreamRewind rewind,
                                                    StreamCreate createPositionable, StreamMark mark,
                                                    StreamSeek seek, ClientDelete del, ZIBContainer* created);
// "ZIBSharedBuffInterface"
using NewBufferV3 = ZIBSharedBuff (*)(size_t size);
using BuffDelUnowned = void (*)(ZIBSharedBuff buffer);
using BuffAddRef = void (*)(ZIBSharedBuff buffer);
using BuffRelease = void (*)(ZIBSharedBuff buffer);
using BuffGetBuffer = void* (*)(ZIBSharedBuff buffer);
using BuffGetSize = size_t (*)(ZIBSharedBuff buffer);
// "ZIBContainerInterface"
using ContainerDelete = void (*)(void* instance);
using NewFullContainerV5 = ZIBContainer (*)(uintptr_t signature, void* instance, ContainerDelete del);
using NewContainerV2 = ZIBContainer (*)(uintptr_t signature);
using ContainerClone = ZIBContainer (*)(ZIBContainer container);
using ContainerAddRef = void (*)(ZIBContainer container);
using ContainerRelease = void (*)(ZIBContainer container);
using ContainerDecrement = void (*)(ZIBContainer container);
using ContainerDeleteUnowned = void (*)(ZIBContainer container);
using RegisterInterfaceV2 = bool (*)(uintptr_t signature, const char* method, const char* procedure, ZIBProc proc);
using RegisterInstanceV2 = void (*)(ZIBContainer container, void* instance);
using GetMethodV3 = ZIBProc (*)(ZIBContainer container, const char* method, const char* procedure, bool strict);
using GetParentMethodV2 = ZIBProc (*)(ZIBContainer container, const char* method, const char* procedure);
using GetInstance = void* (*)(ZIBContainer container);
using GetInstanceByNumber = void* (*)(ZIBContainer container, int32_t number);
using GetSignature = uintptr_t (*)(ZIBContainer container);
using GetRefCountAddr = std::atomic<int32_t>* (*)(ZIBContainer container);
using GetOffsetToPrimaryInstance = size_t (*)();
} // namespace procs

/// Signatures of the host's own stream classes.
constexpr uintptr_t kSimpleStreamSignature = 0x5A495353;       // 'ZISS'
constexpr uintptr_t kRewindableStreamSignature = 0x5A495253;   // 'ZIRS'
constexpr uintptr_t kPositionableStreamSignature = 0x5A495053; // 'ZIPS'
constexpr uintptr_t kMemoryStreamSignature = 0x5A494D53;       // 'ZIMS'

// Test seams ------------------------------------------------------------------------------------

/// The generation counter.
uint32_t Generation();
/// Live error records, string atoms and containers (leak checks).
size_t LiveErrors();
size_t LiveAtoms();
size_t LiveContainers();

} // namespace plat::zib

#endif
