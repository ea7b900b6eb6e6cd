//===- core/cachedb/StoreMessages.h - Messages the store sends the user ----===//
//
// The store reports what the user can act on as message data handed to
// the application's message callback. MakeMessageData wraps
// MessageData::Create: it holds its own reference on the node while the
// message is made, so a caller's last reference may go meanwhile, and a
// failed allocation leaves the node's count as it was.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_STOREMESSAGES_H
#define CORE_CACHEDB_STOREMESSAGES_H

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class MessageData;

/// A message with a copy of name about node (may be empty). Throws
/// std::bad_alloc when out of memory, with nothing leaked.
boost::shared_ptr<MessageData> MakeMessageData(const Tarvo::CString& name,
                                               const boost::shared_ptr<KelvraNode>& node);

/// Core application message kinds of the cache alerts.
enum : int { kCacheAlertMessage = 1, kCacheLocationMessage = 2 };

} // namespace KelvraCore

#endif
