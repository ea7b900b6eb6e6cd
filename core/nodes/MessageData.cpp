//===- core/nodes/MessageData.cpp - Notice records and change lists -------===//

#include "core/nodes/MessageData.h"

#include <typeinfo>

namespace KelvraCore {

using Tarvo::CString;

MessageData::~MessageData() = default;

boost::shared_ptr<MessageData> MessageData::Create(const CString& name,
                                                   const boost::shared_ptr<KelvraNode>& node) {
  // The node is stored as an untyped pointer, so the receiver has to cast the data back to
  // KelvraNode. The source node stays empty.
  return boost::shared_ptr<MessageData>(new MessageData(name, node));
}

boost::shared_ptr<MessageData> MessageData::CopyForRelay() const {
  // The exact dynamic type is compared, so a subclass without its own override gives an empty
  // pointer instead of a copy that has lost its added fields.
  if (typeid(*this) != typeid(MessageData))
    return boost::shared_ptr<MessageData>();
  return boost::shared_ptr<MessageData>(new MessageData(GetName(), GetData()));
}

CacheMessageData::~CacheMessageData() = default;

boost::shared_ptr<MessageData> CacheMessageData::CopyForRelay() const {
  // The test is repeated for this class, because a subclass of it would inherit this override.
  if (typeid(*this) != typeid(CacheMessageData))
    return boost::shared_ptr<MessageData>();
  // The payload is shared with the original, while the source node is left empty for the next
  // relay to set.
  return boost::shared_ptr<MessageData>(
      new CacheMessageData(fChangeKind, fExtraText, fInfosetKind, GetName(), GetData()));
}

boost::shared_ptr<CacheMessageData> CacheMessageData::Create(int32_t changeKind,
                                                             int32_t infosetKind,
                                                             const boost::shared_ptr<void>& data) {
  return boost::shared_ptr<CacheMessageData>(
      new CacheMessageData(changeKind, CString(), infosetKind, CString(), data));
}

boost::shared_ptr<CacheMessageData>
CacheMessageData::CreateForCustomInfoset(int32_t changeKind, const CString& extensionName,
                                         const CString& infosetName,
                                         const boost::shared_ptr<void>& data) {
  // The infoset name travels as the notice's name and the extension name as its extra text;
  // swapping them would still compile, as both are CString.
  return boost::shared_ptr<CacheMessageData>(
      new CacheMessageData(changeKind, extensionName, 0, infosetName, data));
}

} // namespace KelvraCore
