//===- core/cachedb/StoreMessages.cpp - Messages the store sends the user --===//

#include "core/cachedb/StoreMessages.h"

#include "core/nodes/MessageData.h"

namespace KelvraCore {

boost::shared_ptr<MessageData> MakeMessageData(const Tarvo::CString& name,
                                               const boost::shared_ptr<KelvraNode>& node) {
  boost::shared_ptr<KelvraNode> held = node;
  return MessageData::Create(name, held);
}

} // namespace KelvraCore
