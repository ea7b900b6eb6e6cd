//===- core/fileops/SetRatingsOperator.cpp - Star ratings of files -===//
#include "core/fileops/SetRatingsOperator.h"

#include <algorithm>
#include <string>

#include <boost/make_shared.hpp>

#include "core/fs/LabelsAndRatingsFile.h"
#include "core/metadata/MutableMetadata.h"
#include "core/cache/KelvraNode.h"
#include "framework/text/NumberConversion.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

namespace {

/// The file's rating as its packet holds it (0 for none).
int32_t PacketRating(const Metadata& metadata) {
  // A missing property and a stored "0" both come out as 0, so neither counts as a change when no
  // rating is asked for.
  const Tarvo::CString text = metadata.GetProperty(kXMP_NS_XMP, "Rating");
  return text.IsEmpty() ? 0 : static_cast<int32_t>(Tarvo::StringToInt32(text));
}

} // namespace

boost::shared_ptr<SetRatingsOperator>
SetRatingsOperator::Create(const std::vector<RatingEntry>& ratings, int32_t mode,
                           const CallbackRef& callback, int32_t option, bool noDialog,
                           const Tarvo::CString& progressMessage) {
  boost::shared_ptr<SetRatingsOperator> op(
      new SetRatingsOperator(ratings, mode, callback, option, noDialog, progressMessage));
  op->BindSelf(op);
  return op;
}

// The base receives an empty node list and would count no files, so the total is set again from
// the requests.
SetRatingsOperator::SetRatingsOperator(const std::vector<RatingEntry>& ratings, int32_t mode,
                                       const CallbackRef& callback, int32_t option, bool noDialog,
                                       const Tarvo::CString& progressMessage)
    : SetXMPOperator(NodeList(), callback, {}, option, noDialog, progressMessage),
      fRatingEntries(ratings), fRatingMode(mode) {
  SetType(kOperatorTypeProgressBackground);
  SetTotalNodeCount(static_cast<uint32_t>(ratings.size()));
}

// Relative requests are clamped: 2 on a current 4 gives 5, and -3 on 1 gives -1. Absolute ones
// pass unchanged, which is how kClearRatingAndLabel gets through; in relative mode -42 would just
// end at -1.
int32_t SetRatingsOperator::NewRating(int32_t requested, int32_t current, int32_t mode) {
  if (mode != kRatingRelative)
    return requested;
  return std::clamp(requested + current, -1, 5);
}

// An exact match on any entry wins over a match through a rename, hence two loops. With duplicates
// the first entry counts. The pointer points into fRatingEntries and holds only while that vector
// is unchanged.
const RatingEntry* SetRatingsOperator::Find(const KelvraNodeRef& node) const {
  for (const RatingEntry& entry : fRatingEntries)
    if (entry.node == node)
      return &entry;
  // A file renamed while its rating waited is asked for by its new node.
  for (const RatingEntry& entry : fRatingEntries)
    if (CurrentNodeOf(entry.node) == node)
      return &entry;
  return nullptr;
}

// Side-file ratings are settled here, against the node's current rating; those for XMP are only
// collected, and their new value is worked out in GetMetadataToWrite when the job reaches the
// file.
void SetRatingsOperator::Start() {
  BeginRun(kOperationIncomplete);
  std::vector<KelvraNodeRef> writes;
  bool changed = false;
  LabelsAndRatingsFile& side = LabelsAndRatingsFile::GetInstance();
  for (const RatingEntry& entry : fRatingEntries) {
    switch (GetLabelOrRatingTarget(entry.node)) {
    case kLabelInXmp: writes.push_back(entry.node); break;
    case kLabelInSideFile: {
      int32_t current = 0;
      // A rating that cannot be had counts as none, so a relative request then starts from 0.
      if (!entry.node->GetRating(&current, CallbackRef()))
        current = 0;
      const int32_t rating = NewRating(entry.rating, current, fRatingMode);
      if (rating != current) {
        side.SetRating(entry.node, rating);
        changed = true;
      }
      break;
    }
    default: break;
    }
    NotifyProgress(false);
  }
  // Saved once, before any packet is written.
  if (changed)
    side.Save();
  QueueOrComplete(writes);
}

boost::shared_ptr<MutableMetadata>
SetRatingsOperator::GetMetadataToWrite(const KelvraNodeRef& node) {
  if (GetLabelOrRatingTarget(node) != kLabelInXmp)
    return boost::shared_ptr<MutableMetadata>();
  const RatingEntry* entry = Find(node);
  if (!entry)
    return boost::shared_ptr<MutableMetadata>();
  if (!node->IsContainer())
    node->VerifyExternalChanges();
  // This throws instead of returning null, so the result can be dereferenced below without a
  // check.
  boost::shared_ptr<Metadata> metadata = FetchMetadataToChange(node);
  // The packet just read is the file's rating, whatever the cache holds.
  const int32_t current = PacketRating(*metadata);
  const int32_t rating = NewRating(entry->rating, current, fRatingMode);
  if (rating == current)
    return boost::shared_ptr<MutableMetadata>();
  auto packet = boost::make_shared<MutableMetadata>(metadata);
  // The clearing value has to be tested first, or the last branch would take it and leave the
  // label in place. That last branch deletes the rating for 0 and for every other value outside -1
  // and 1 to 5.
  if (rating == kClearRatingAndLabel) {
    packet->DeletePropertyQuietly(kXMP_NS_XMP, "Rating");
    packet->DeletePropertyQuietly(kXMP_NS_XMP, "Label");
  } else if (rating == -1 || (rating >= 1 && rating <= 5)) {
    packet->SetProperty(kXMP_NS_XMP, "Rating", Tarvo::CString::FromUTF8(std::to_string(rating)),
                        true);
  } else {
    packet->DeletePropertyQuietly(kXMP_NS_XMP, "Rating");
  }
  return packet;
}

} // namespace KelvraCore
