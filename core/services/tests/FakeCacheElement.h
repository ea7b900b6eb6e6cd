//===- core/services/tests/FakeCacheElement.h - A cache element double ----===//
#ifndef CORE_SERVICES_TESTS_FAKECACHEELEMENT_H
#define CORE_SERVICES_TESTS_FAKECACHEELEMENT_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/services/ManagedJob.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore {

/// The least of a cache element the core services ask for: its name and
/// parent path, its renditions, and its store-update fields.
class CacheElement {
public:
  CacheElement(std::string parent, std::string name) : parent(std::move(parent)), name(std::move(name)) {}
  std::string parent;
  std::string name;
  Velmira::PixelsPtr pixels[4];
  mutable int hashCalls = 0;

  std::mutex mutex;
  uint32_t pending = 0;
  ManagedJobRef job;
  std::atomic<int> persists{0};

  // Per infoset kind (7 to 9): load job, status and cookie.
  ManagedJobRef loadJob[10];
  int32_t status[10] = {};
  std::string cookie[10];
};

} // namespace KelvraCore

#endif
