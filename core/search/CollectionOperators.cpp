//===- core/search/CollectionOperators.cpp - Adding and removing members --===//

#include "core/search/CollectionOperators.h"

#include <cstring>

#include "common/ZFileSpec.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ArbitraryCollection.h"
#include "framework/docking/CDrop.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore {

using Tarvo::CString;

// Adding --------------------------------------------------------------------------------------------

CollectionAddOperator::CollectionAddOperator(const ArbitraryCollectionRef& collection,
                                             const NodeList& nodes)
    : fCollection(collection), fAddNodes(nodes) {}

// Null, dead and container nodes are skipped. A URI is recorded only if AddMember reports success:
// with A already a member, adding A and B records B, and undo leaves A in place.
void CollectionAddOperator::AddOne(const KelvraNodeRef& node, bool record) {
  if (!node || !node->IsLive() || node->IsContainer())
    return;
  const CString uri = node->GetURI();
  if (fCollection->AddMember(uri, false) && record)
    fAdded.push_back(uri);
}

void CollectionAddOperator::AddNodes() {
  // Only the first run records: a redo adds the same nodes again.
  const bool record = fAdded.empty();
  for (const KelvraNodeRef& node : fAddNodes)
    AddOne(node, record);
  // One save is scheduled for the whole batch, not one per member.
  fCollection->ScheduleSave();
}

void CollectionAddOperator::AddURIs(const std::vector<CString>& uris) {
  const bool record = fAdded.empty();
  for (const CString& text : uris) {
    KelvraNodeRef node;
    // A text that makes GetNode throw costs just that item: the node is left null, AddOne ignores
    // it and the loop goes on.
    try {
      node = KelvraNode::GetNode(text);
    } catch (...) {
      node.reset();
    }
    AddOne(node, record);
  }
  fCollection->ScheduleSave();
}

// fAdded is kept after the undo. Being non-empty, it stops a redo from recording the same URIs
// twice, and the next undo uses it again.
bool CollectionAddOperator::Restart() {
  for (const CString& uri : fAdded)
    fCollection->RemoveMember(uri);
  fCollection->ScheduleSave();
  return true;
}

// Dropping ------------------------------------------------------------------------------------------

CString DecodeNodeUriFlavor(const std::vector<uint8_t>& data) {
  // Integer division drops an odd last byte: 7 bytes give 3 units. Copying with memcpy avoids
  // reading the bytes through a misaligned pointer.
  std::vector<unsigned short> units(data.size() / 2);
  if (!units.empty())
    std::memcpy(units.data(), data.data(), units.size() * 2);
  if (!units.empty() && units.back() == 0)
    units.pop_back();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const unsigned short u = units[i];
    // A high unit followed by a low one is a valid pair and both are stepped over: D83D DE00
    // stays. In D83D 0041 the first unit has no partner, so the result is FFFD 0041.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      units[i] = 0xFFFD;
    }
  }
  CString text;
  text.AssignUTF16(units.data(), static_cast<unsigned long>(units.size()));
  return text;
}

// The base gets an empty node list because Start works from URIs. The drag is borrowed, not owned,
// and must still exist when Start reads it.
CollectionDropOperator::CollectionDropOperator(const ArbitraryCollectionRef& collection,
                                               plat::Drag* drag)
    : CollectionAddOperator(collection, NodeList()), fDrag(drag) {}

void CollectionDropOperator::CollectDraggedItems() {
  if (fDrag == nullptr)
    return;
  const uint16_t count = plat::CountDragItems(fDrag);
  // Drag items are numbered from 1. The test against 0 ends the loop when the 16-bit index wraps,
  // which happens with a count of 65535.
  for (uint16_t index = 1; index <= count && index != 0; ++index) {
    uint32_t item = 0;
    if (plat::GetDragItemReferenceNumber(fDrag, index, &item) != 0)
      continue;
    uint32_t flags = 0;
    std::vector<uint8_t> data;
    // If the flavour is listed but its data cannot be read, the item falls through to the file
    // path below. An item with neither is skipped.
    if (plat::GetFlavorFlags(fDrag, item, plat::kDragFlavorTypeNodeURI, &flags) == 0 &&
        plat::GetFlavorData(fDrag, item, plat::kDragFlavorTypeNodeURI, &data) == 0) {
      fDropped.push_back(DecodeNodeUriFlavor(data));
      continue;
    }
    if (plat::GetFlavorFlags(fDrag, item, plat::kDragFlavorTypeHFS, &flags) == 0 &&
        plat::GetFlavorData(fDrag, item, plat::kDragFlavorTypeHFS, &data) == 0 && !data.empty()) {
      const CString path =
          CString::FromUTF8(std::string(reinterpret_cast<const char*>(data.data()), data.size()));
      ZFileSpec spec(path);
      // The path is taken only if both lookups return 0 and the cached and fresh texts are equal
      // byte for byte.
      CString cached, fresh;
      if (spec.IsValid() && spec.GetCachedFullPath(cached, true) == 0 &&
          spec.GetFullPath(fresh, true, false, true) == 0 && cached.UTF8String() == fresh.UTF8String())
        fDropped.push_back(fresh);
    }
  }
}

// Once items have been collected, a redo takes them from fDropped and does not read the drag
// again.
void CollectionDropOperator::Start() {
  if (fDropped.empty())
    CollectDraggedItems();
  AddURIs(std::vector<CString>(fDropped));
}

// Removing ------------------------------------------------------------------------------------------

CollectionRemoveOperator::CollectionRemoveOperator(const ArbitraryCollectionRef& collection,
                                                   const NodeList& nodes)
    : fCollection(collection), fRemoveNodes(nodes) {}

void CollectionRemoveOperator::RemoveNodes() {
  for (const KelvraNodeRef& node : fRemoveNodes) {
    if (!node)
      continue;
    const CString uri = node->GetURI();
    // Only URIs that RemoveMember reports as removed are recorded, so undo does not add a node
    // that was not a member.
    if (uri.NotEmpty() && fCollection->RemoveMember(uri))
      fRemoved.push_back(uri);
  }
  fCollection->ScheduleSave();
}

bool CollectionRemoveOperator::Restart() {
  for (const CString& uri : fRemoved)
    fCollection->AddMember(uri, false);
  // Unlike the add operator, RemoveNodes records on every run. Without this clear, a redo would
  // append the same URIs again and the list would grow with each cycle.
  fRemoved.clear();
  fCollection->ScheduleSave();
  return true;
}

// Makers ----------------------------------------------------------------------------------------------

OperatorRef NewCollectionAddOperator(const ArbitraryCollectionRef& collection, const NodeList& nodes) {
  return OperatorRef(new CollectionAddOperator(collection, nodes));
}

OperatorRef NewCollectionDropOperator(const ArbitraryCollectionRef& collection, Tarvo::CDrop& drop) {
  return OperatorRef(new CollectionDropOperator(collection, drop.DragReference()));
}

OperatorRef NewCollectionRemoveOperator(const ArbitraryCollectionRef& collection,
                                        const NodeList& nodes) {
  return OperatorRef(new CollectionRemoveOperator(collection, nodes));
}

} // namespace KelvraCore
