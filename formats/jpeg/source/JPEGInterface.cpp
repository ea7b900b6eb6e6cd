// JPEGInterface.cpp - the flat interface: library state, handles, the content adapter and error codes at the edge.
#include "formats/jpeg/DexJPEG.h"

#include "formats/jpeg/source/JPEGAllocator.h"
#include "formats/jpeg/source/JPEGColor.h"
#include "formats/jpeg/source/JPEGDecoder.h"
#include "formats/jpeg/source/JPEGException.h"
#include "formats/jpeg/source/JPEGIDCT.h"
#include "formats/jpeg/source/JPEGLibrary.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

using namespace DexJPEG::Impl;

namespace {

// Images whose content was decoded, for the program's statistics.
std::atomic<uint64_t> gDecodeCount{0};
// Headers read on each thread: what shows which thread reads image files.
thread_local uint64_t tHeaderCount = 0;

void* DefaultAllocate(void*, uint32_t size, uint8_t) { return std::malloc(size ? size : 1); }
void DefaultRelease(void*, void* pointer, uint8_t) { std::free(pointer); }

int DefaultInit(void*) { return 1; }
void DefaultTerminate(void*) {}
int DefaultRun(void*, void* task, DexJPEGTaskEntry entry) { return entry(task); }
int DefaultWait(void*) { return 1; }
int DefaultThreadCount(void*) { return 1; }

// The records of the last DexJPEGLibInit. They change only while no codec
// object exists (the callers' contract); the lock keeps overlapping init and
// terminate calls from tearing them.
struct LibraryState {
  std::mutex lock;
  bool initialised = false;
  DexJPEGMemoryManager memory;
  DexJPEGTaskManager tasks;
};

LibraryState& State() {
  static LibraryState state{{}, false, defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager};
  return state;
}

// The content adapter: turns the caller's image record into the callbacks the
// decoder calls. The record lives in a scratch block for the call.
bool AdapterBegin(void*, uint32_t, uint32_t) { return true; }

bool AdapterPointers(void* user, uint32_t position, uint32_t, DexJPEGImageContent* out) {
  const DexJPEGImageContent& content = *static_cast<const DexJPEGImageContent*>(user);
  *out = content;
  const int64_t y = position & 0xFFFF, x = position >> 16;
  for (uint8_t i = 0; i < content.channelCount && i < 4; ++i) {
    if (content.channels[i]) out->channels[i] = content.channels[i] + y * content.rowStride + x * content.pixelStride;
  }
  return true;
}

bool AdapterRowsDone(void*, uint32_t, uint32_t, const DexJPEGImageContent*) { return true; }

void AdapterEnd(void*) {}

}  // namespace

// A decoder handle: owns its decoder.
struct DexJPEGDecoder final : public JPEGAllocator {
  explicit DexJPEGDecoder(JPEGDecoder* d) : decoder(d) {}
  ~DexJPEGDecoder() override { delete decoder; }
  JPEGDecoder* decoder;
};

namespace DexJPEG::Impl {

const DexJPEGMemoryManager& LibraryMemory() { return State().memory; }
const DexJPEGTaskManager& LibraryTasks() { return State().tasks; }

}  // namespace DexJPEG::Impl

extern "C" {

const DexJPEGMemoryManager defaultDexJPEGMemoryManager = {nullptr, &DefaultAllocate, &DefaultRelease};
const DexJPEGTaskManager defaultDexJPEGTaskManager = {nullptr,      &DefaultInit, &DefaultTerminate,
                                                      &DefaultRun,  &DefaultWait, &DefaultThreadCount};

DexJPEGResult DexJPEGLibInit(DexJPEGMemoryManager memory, DexJPEGTaskManager tasks) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.initialised) return 0;
  s.memory = memory;
  s.tasks = tasks;
  if (s.tasks.init) s.tasks.init(s.tasks.context);
  BuildColorTables();
  s.initialised = true;
  return 0;
}

void DexJPEGLibTerminate(void) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.initialised) return;
  if (s.tasks.terminate) s.tasks.terminate(s.tasks.context);
  s.initialised = false;
}

DexJPEGResult DexJPEGDecodeOptionsInitDefault(DexJPEGDecodeOptions* options) {
  if (!options) return kDexJPEGErrBadArgument;
  options->scaleX = 1;
  options->scaleY = 1;
  return 0;
}

DexJPEGResult DexJPEGEncodeOptionsInitDefault(DexJPEGEncodeOptions* options) {
  if (!options) return kDexJPEGErrBadArgument;
  options->quality = 8;
  options->frameMode = 0;
  options->entropyMode = 0;
  return 0;
}

DexJPEGResult DexJPEGDecoderCreate(DexJPEGReader reader, DexJPEGDecodeOptions options, uint8_t lenient,
                                   const DexJPEGWarningHandler* warnings, DexJPEGDecoder** out) {
  if (!out) return kDexJPEGErrBadArgument;
  BuildColorTables();
  JPEGDecoder* decoder = nullptr;
  try {
    decoder = new JPEGDecoder(reader, options, lenient == 0, warnings);
    DexJPEGDecoder* handle = new DexJPEGDecoder(decoder);
    *out = handle;
    return 0;
  } catch (const std::bad_alloc&) {
    delete decoder;
    return kDexJPEGErrOutOfMemory;
  } catch (const DexJPEG::Impl::Exception& e) {
    delete decoder;
    return e.Code();
  }
}

DexJPEGResult DexJPEGDecoderReadHeader(DexJPEGDecoder* decoder, const DexJPEGMetaDataHandler* handler,
                                       DexJPEGHeader* header) {
  if (!decoder || !header) return kDexJPEGErrBadArgument;
  ++tHeaderCount;
  try {
    return decoder->decoder->ReadHeader(handler, header);
  } catch (const DexJPEG::Impl::Exception& e) {
    return e.Code();
  }
}

DexJPEGResult DexJPEGDecoderReadContent(DexJPEGDecoder* decoder, DexJPEGColorSpace space,
                                        DexJPEGImageContent content) {
  if (!decoder) return kDexJPEGErrBadArgument;
  gDecodeCount.fetch_add(1, std::memory_order_relaxed);
  auto* block = static_cast<DexJPEGImageContent*>(HostTryAllocate(sizeof(DexJPEGImageContent), true));
  if (!block) return kDexJPEGErrOutOfMemory;
  *block = content;
  const ContentCallbacks callbacks{block, &AdapterBegin, &AdapterPointers, &AdapterRowsDone, &AdapterEnd};
  DexJPEGResult result;
  try {
    result = decoder->decoder->ReadContent(space, callbacks);
  } catch (const std::bad_alloc&) {
    result = kDexJPEGErrOutOfMemory;
  } catch (const DexJPEG::Impl::Exception& e) {
    result = e.Code();
  }
  HostRelease(block, true);
  return result;
}

void DexJPEGDecoderRelease(DexJPEGDecoder* decoder) { delete decoder; }

uint64_t DexJPEGDecodeCount(void) { return gDecodeCount.load(std::memory_order_relaxed); }

uint64_t DexJPEGThreadHeaderCount(void) { return tHeaderCount; }

}  // extern "C"
