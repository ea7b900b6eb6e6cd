//===- core/cache/InfosetStatus.h - The status record of an infoset --===//
//
// Producers (models, extraction jobs, the legacy import, the element
// itself) report what they found about an infoset with a status record;
// the element's status setters copy it into the infoset.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_INFOSETSTATUS_H
#define CORE_NODES_CACHE_INFOSETSTATUS_H

#include <cstdint>

#include "core/nodes/Infoset.h"
#include "framework/text/CString.h"

namespace KelvraCore {

struct InfosetStatus {
  InfosetStatus(const Tarvo::CString& cookie_, InfosetStatusValue status_, int32_t statusLevel_)
      : cookie(cookie_), status(status_), statusLevel(statusLevel_) {}

  /// Validity stamp; empty when none.
  Tarvo::CString cookie;
  /// Unknown, bad, in progress or good.
  InfosetStatusValue status;
  /// The producer's own values, stored unchanged.
  int32_t statusLevel;
  bool statusFlag = false;
};

} // namespace KelvraCore

#endif
