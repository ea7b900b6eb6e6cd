//===- application/shell/PreviewViewChoice.h - Accelerated views ----------===//
//
// The graphics check and the accelerated view of the presentation
// surfaces (application/dialogs/VideoMemoryCheck.h implements it).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PREVIEWVIEWCHOICE_H
#define APPLICATION_SHELL_PREVIEWVIEWCHOICE_H

#include <cstdint>

namespace Tarvo {
class CObjID;
class CRectL;
class CView;
} // namespace Tarvo

namespace KelvraUI {

class CinemaView;

/// Which view the presentation surfaces draw with
/// (application/preview/CinemaViewEnvelope.h). The interface's own bodies
/// have no accelerated view, so the surfaces draw in software.
class PreviewViewChoice {
public:
  virtual ~PreviewViewChoice() = default;

  /// The graphics check, asked once per process.
  virtual bool PassesGraphicsCheck() = 0;
  /// Whether MakeAcceleratedView builds views at all. Without them the
  /// surfaces draw in software whatever the check answers, and they ask it
  /// only when the decision is read (IsSoftwareRendering).
  virtual bool HasAcceleratedView();
  /// Makes the accelerated view in the parent; null: none is built.
  virtual CinemaView* MakeAcceleratedView(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options,
                                          uint32_t binding, int32_t boundsWidth, int32_t boundsHeight,
                                          Tarvo::CObjID id);
};

} // namespace KelvraUI

#endif
