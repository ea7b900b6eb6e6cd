//===- core/fileops/RotateOperator.h - Turning files ---------------===//
//
// RotateOperator turns each file of a node list by an angle (degrees,
// clockwise; taken modulo 360). A file whose model can turn its pixels
// without loss is turned at once on the thread that calls Start; any other
// file that can take XMP gets a new tiff "Orientation" through a metadata
// write job, its pixels untouched; files that allow neither are passed
// over and count as handled. A lossless turn that fails is reported
// (fatalErrorUnknown) and the file stays as it was.
//
// Unlike its base, a conflict of an orientation write is waited for on the
// writing thread. Without a callback a failed write is skipped as in the
// base, so the run completes.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_ROTATEOPERATOR_H
#define CORE_OPERATORS_FILES_ROTATEOPERATOR_H

#include <cstdint>

#include "core/fileops/SetXMPOperator.h"

namespace KelvraCore {

class RotateOperator : public SetXMPOperator {
public:
  /// Ways of turning one file.
  enum : int32_t { kLossless = 0, kByOrientation = 1, kNotRotatable = 2 };

  static boost::shared_ptr<RotateOperator> Create(const NodeList& nodes,
                                                  const CallbackRef& callback, int32_t angle,
                                                  int32_t option, bool noDialog,
                                                  const Tarvo::CString& progressMessage);

  void Start() override;
  uint32_t GetInitialProcessedCount() override { return fHandledCount; }
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef& node) override;
  uint32_t RaiseConflict(int32_t type, const ZFileSpec& spec, const KelvraNodeRef& node) override;

  /// Files turned losslessly or passed over by Start.
  uint32_t GetHandledCount() const { return fHandledCount; }
  int32_t GetAngle() const { return fAngle; }
  int32_t GetRotateMethod(const KelvraNodeRef& node);
  /// The EXIF orientation of an image of orientation current (0 absent)
  /// turned by angle degrees clockwise.
  static int32_t TurnedOrientation(int32_t current, int32_t angle);

protected:
  RotateOperator(const NodeList& nodes, const CallbackRef& callback, int32_t angle, int32_t option,
                 bool noDialog, const Tarvo::CString& progressMessage);

private:
  uint32_t fHandledCount = 0;
  int16_t fAngle;
};

} // namespace KelvraCore

#endif
