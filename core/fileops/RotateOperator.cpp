//===- core/fileops/RotateOperator.cpp - Turning files -------------===//
#include "core/fileops/RotateOperator.h"

#include <string>

#include <boost/make_shared.hpp>

#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionModel.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/MutableMetadata.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

namespace {

/// An angle as 0 to 359 degrees.
int32_t NormalAngle(int32_t angle) { return ((angle % 360) + 360) % 360; }

} // namespace

// The constructor is protected, which rules out boost::make_shared, so the object is created with
// new inside this member. BindSelf must come before Start: the base's QueueJob takes its owning
// pointer from Self() and returns without queueing when there is none.
boost::shared_ptr<RotateOperator> RotateOperator::Create(const NodeList& nodes,
                                                         const CallbackRef& callback, int32_t angle,
                                                         int32_t option, bool noDialog,
                                                         const Tarvo::CString& progressMessage) {
  boost::shared_ptr<RotateOperator> op(
      new RotateOperator(nodes, callback, angle, option, noDialog, progressMessage));
  op->BindSelf(op);
  return op;
}

// The angle is brought into 0 to 359 before it is narrowed, so it fits 16 bits whatever the caller
// passes: -90 becomes 270 and 450 becomes 90.
RotateOperator::RotateOperator(const NodeList& nodes, const CallbackRef& callback, int32_t angle,
                               int32_t option, bool noDialog, const Tarvo::CString& progressMessage)
    : SetXMPOperator(nodes, callback, {}, option, noDialog, progressMessage),
      fAngle(static_cast<int16_t>(NormalAngle(angle))) {
  SetTotalBytesTransferred(0);
}

// Splits the code into a mirror flag and a clockwise turn, adds the angle and maps the sum back;
// the mirror flag is never changed by turning. Code 6 (turn 90) turned by 90 gives 180, thus 3;
// code 5 (mirrored, 270) turned by 90 wraps to 0, thus 2.
int32_t RotateOperator::TurnedOrientation(int32_t current, int32_t angle) {
  bool mirrored = false;
  int32_t turn = 0;
  switch (current) {
  case 2: mirrored = true; break;
  case 3: turn = 180; break;
  case 4:
    mirrored = true;
    turn = 180;
    break;
  case 5:
    mirrored = true;
    turn = 270;
    break;
  case 6: turn = 90; break;
  case 7:
    mirrored = true;
    turn = 90;
    break;
  case 8: turn = 270; break;
  default:
    // Absent, upright and unknown codes are upright; a value of 90 and
    // above (or below 0) is taken as degrees.
    if (current < 0 || current >= 90)
      turn = current;
    break;
  }
  switch (NormalAngle(turn + NormalAngle(angle))) {
  case 90: return mirrored ? 7 : 6;
  case 180: return mirrored ? 4 : 3;
  case 270: return mirrored ? 5 : 8;
  default: return mirrored ? 2 : 1;
  }
}

// Write protection is tested before the lossless way, so the pixels of a protected file are never
// touched. A null node counts as not rotatable.
int32_t RotateOperator::GetRotateMethod(const KelvraNodeRef& node) {
  if (!node || !HasContentCapability(node, KelvraCore::kContentCanRotate))
    return kNotRotatable;
  // A locked or read-only file is turned by its orientation, whose writer
  // refuses it and names it to the user.
  if (IsWriteProtected(node))
    return TakesXmp(node) ? kByOrientation : kNotRotatable;
  ExtensionModelRef model = node->GetModel();
  if (model && model->SupportsLosslessRotate(fAngle))
    return kLossless;
  return TakesXmp(node) ? kByOrientation : kNotRotatable;
}

// Sorts the files in one walk. With two lossless files, one that allows neither way and two for
// orientation, fHandledCount ends at 3 and two nodes go to the write job.
void RotateOperator::Start() {
  BeginRun(kOperationInvalid);
  fHandledCount = 0;
  std::vector<KelvraNodeRef> writes;
  for (const KelvraNodeRef& node : fNodes) {
    switch (GetRotateMethod(node)) {
    case kLossless: {
      ExtensionModelRef model = node->GetModel();
      if (!model->DoLosslessRotate(fAngle)) {
        const ZFileSpec spec(node->GetFilePath());
        ReportError(kConflictFatalErrorUnknown, &spec);
      }
      // A failed turn counts too, since no later step handles this file again.
      ++fHandledCount;
      break;
    }
    case kByOrientation: writes.push_back(node); break;
    default: ++fHandledCount; break;
    }
  }
  QueueOrComplete(writes);
}

boost::shared_ptr<MutableMetadata> RotateOperator::GetMetadataToWrite(const KelvraNodeRef& node) {
  // The method is worked out again when the job asks, because the file may have changed since
  // Start. A null packet means there is nothing to write for this node.
  if (GetRotateMethod(node) != kByOrientation)
    return boost::shared_ptr<MutableMetadata>();
  boost::shared_ptr<Metadata> metadata = FetchMetadataToChange(node);
  auto packet = boost::make_shared<MutableMetadata>(metadata);
  const int32_t current = static_cast<int16_t>(GetOrientationFromMetadata(metadata));
  packet->SetProperty(kXMP_NS_TIFF, "Orientation",
                      Tarvo::CString::FromUTF8(std::to_string(TurnedOrientation(current, fAngle))),
                      true);
  return packet;
}

// Blocks the calling thread until the client answers or the run stops, so the job is never parked
// as in the base. The result is 0 after a stop, otherwise the answer's bits with kAnswerSkip
// added.
uint32_t RotateOperator::RaiseConflict(int32_t type, const ZFileSpec& spec,
                                       const KelvraNodeRef& node) {
  if (!GetCallback()) {
    NoteUnasked(type, spec);
    return kAnswerSkip;
  }
  if (!AskClient(type, spec, node))
    WaitForAnswer(); // on the writing thread; the job stays out of the queue
  return fStop.load() ? 0 : CurrentAnswer() | kAnswerSkip;
}

} // namespace KelvraCore
