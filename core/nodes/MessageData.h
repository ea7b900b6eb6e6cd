//===- core/nodes/MessageData.h - Notice records and change lists ---------===//
//
// Every callback call carries a notice: a shared record of what happened.
// MessageData is the general one (a name, an untyped payload and the node
// that relayed it); CacheMessageData is what cache elements send when one
// of their infosets changes, adding the change kind, the infoset kind and,
// for a script-defined infoset, the extension name. A children notice
// carries a NodeChangeList as its payload.
//
// Notices are made on the thread that detects the change, passed by
// boost::shared_ptr to every listener and freed by the last holder. After
// it is made a notice changes only in its source node, which each node's
// relay overwrites just before calling that node's clients; a client that
// keeps the notice reads the source node during its call.
//
// Also known as: MakeCacheMessageData is CacheMessageData::Create (and
// CreateForCustomInfoset for a namespace and name), and its GetStatus (the
// notification code) is GetChangeKind; the "optional node" of a notice is
// its data.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_MESSAGEDATA_H
#define CORE_NODES_MESSAGEDATA_H

#include <cstdint>
#include <list>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;

class MessageData {
public:
  /// A notice with that name whose data is the node (may be empty).
  static boost::shared_ptr<MessageData> Create(const Tarvo::CString& name,
                                               const boost::shared_ptr<KelvraNode>& node);

  MessageData(const Tarvo::CString& name, const boost::shared_ptr<void>& data)
      : fName(name), fData(data) {}
  MessageData(const MessageData&) = delete;
  MessageData& operator=(const MessageData&) = delete;

  // In slot order
  /// For alerts the text shown to the user; for cache notices about a
  /// script-defined infoset its name; otherwise empty.
  virtual const Tarvo::CString& GetName() const { return fName; }
  /// The payload; the receiver casts it to what the notice kind implies.
  virtual boost::shared_ptr<void> GetData() const { return fData; }
  /// The node whose relay is delivering the notice; empty until relayed.
  virtual boost::shared_ptr<KelvraNode> GetSourceNode() const {
    return boost::atomic_load(&fSourceNode);
  }
  virtual ~MessageData();

  /// Called by a node's relay before it calls its clients. A notice once
  /// handed on may be read on other threads (kept for the main thread):
  /// a relay of another node relays a copy (CopyForRelay) instead.
  void SetSourceNode(const boost::shared_ptr<KelvraNode>& node) {
    boost::atomic_store(&fSourceNode, node);
  }
  /// A notice like this one, not yet relayed; empty for a kind that is not
  /// copied (a subclass of its own), which relays keep naming anew.
  virtual boost::shared_ptr<MessageData> CopyForRelay() const;

private:
  boost::shared_ptr<KelvraNode> fSourceNode;
  Tarvo::CString fName;
  boost::shared_ptr<void> fData;
};

/// What happened to a cache element's infoset. Not an infoset status: 4
/// means the children are complete.
enum CacheChangeKind : int32_t {
  kChangeBecameBad = 1,          // any kind; for children: could not be read
  kChangeUpdated = 2,            // became good or in progress (not children)
  kChangeChildrenBatch = 3,      // children added or removed while reading; a change list
  kChangeChildrenComplete = 4,   // reading finished; the remaining changes
  kChangeImageReloaded = 5,      // thumbnail or preview reloaded after a store write
  kChangeDetached = 6,           // the element was invalidated
  kChangeMoved = 7,              // renamed or moved; data: the new node
  kChangeChildrenReset = 8,      // after 9: rebuild the content
  kChangeChildrenResetBegun = 9, // a refresh of the children (or of all) began
};

class CacheMessageData : public MessageData {
public:
  /// A notice about a standard infoset; name and extension name empty.
  static boost::shared_ptr<CacheMessageData> Create(int32_t changeKind, int32_t infosetKind,
                                                    const boost::shared_ptr<void>& data);
  /// A notice about a script-defined infoset: kind 0, the extension name
  /// as the extra text and the infoset name as the name.
  static boost::shared_ptr<CacheMessageData>
  CreateForCustomInfoset(int32_t changeKind, const Tarvo::CString& extensionName,
                         const Tarvo::CString& infosetName, const boost::shared_ptr<void>& data);

  CacheMessageData(int32_t changeKind, const Tarvo::CString& extraText, int32_t infosetKind,
                   const Tarvo::CString& name, const boost::shared_ptr<void>& data)
      : MessageData(name, data), fChangeKind(changeKind), fExtraText(extraText),
        fInfosetKind(infosetKind) {}
  ~CacheMessageData() override;
  boost::shared_ptr<MessageData> CopyForRelay() const override;

  int32_t GetChangeKind() const { return fChangeKind; }
  int32_t GetInfosetKind() const { return fInfosetKind; }
  /// The extension name of a script-defined infoset; empty otherwise.
  const Tarvo::CString& GetExtraText() const { return fExtraText; }

private:
  int32_t fChangeKind;
  Tarvo::CString fExtraText;
  int32_t fInfosetKind;
};

/// One child added to or removed from a container.
struct NewNodeChangeInfo {
  enum : int32_t { kAdded = 1, kRemoved = 2 };
  int32_t change;
  boost::shared_ptr<KelvraNode> node;
};

/// The payload of children notices (change kinds 3 and 4), in the order
/// the changes were found; never changed once sent. A child whose earlier
/// node could not be kept is listed removed (old node), then added (new).
using NodeChangeList = std::list<NewNodeChangeInfo>;
using NodeChangeListRef = boost::shared_ptr<NodeChangeList>;

} // namespace KelvraCore

#endif
