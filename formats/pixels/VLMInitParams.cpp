//===- formats/pixels/VLMInitParams.cpp - Velmira's start-up record --------===//
#include "formats/pixels/VLMInitParams.h"

#include <boost/shared_ptr.hpp>

#include <cstdlib>
#include <cstring>
#include <new>

namespace Velmira {

VLMInitParams* gVLMParamsPtr = nullptr;

namespace {

void FreeRecord(VLMInitParams* record) {
  if (!record)
    return;
  std::free(record->applicationFolder);
  std::free(record->applicationFolder2);
  std::free(record->cacheFile);
  std::free(record->processName);
  delete record;
}

/// Owns the record in use; released at exit.
boost::shared_ptr<VLMInitParams> gVLMParams;

} // namespace

void VLMTakeInitParams(VLMInitParams& params) {
  VLMInitParams taken = params;
  params.applicationFolder = nullptr;
  params.applicationFolder2 = nullptr;
  params.cacheFile = nullptr;
  params.processName = nullptr;
  VLMInitParams* record;
  try {
    record = new VLMInitParams(taken);
  } catch (...) {
    std::free(taken.applicationFolder);
    std::free(taken.applicationFolder2);
    std::free(taken.cacheFile);
    std::free(taken.processName);
    throw;
  }
  // On failure the shared pointer calls FreeRecord itself before throwing.
  boost::shared_ptr<VLMInitParams> kept(record, &FreeRecord);
  gVLMParamsPtr = record;
  gVLMParams.swap(kept); // the previous record goes with kept

}

void VLMReleaseInitParams() { gVLMParams.reset(); }

char* VLMCopyString(const char* text) {
  if (!text)
    return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (!copy)
    throw std::bad_alloc();
  std::memcpy(copy, text, n);
  return copy;
}

void InitializeTovikRasterExpress() {}

void VLMXMPAssertNotify(void*, const char*) {}

} // namespace Velmira
