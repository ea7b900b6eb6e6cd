//===- framework/windows/CLiveResizer.h - Resizing a window as it drags ---===//
//
// The tracker that resizes a window continuously while its size box is
// dragged: Track it with the click in global coordinates. The new size is
// the start size plus the pointer's travel, held between the window's
// minimum and maximum sizes (the minimum wins), and everything is redrawn
// at each change.
//
//   Shift+Option   only the width changes
//   Shift+Command  only the height changes
//   Shift          only the axis the pointer travelled further along (the
//                  height on a tie)
//
// On the main monitor the pointer counts as lying below its menu bar. The
// window hears SetResizing(true) when tracking begins and SetResizing(false)
// when it ends, also when it is cancelled or a step throws.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CLIVERESIZER_H
#define FRAMEWORK_WINDOWS_CLIVERESIZER_H

#include <cstdint>

#include "framework/runtime/CRect.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

class CWindow;

class CLiveResizer : public CTracker {
public:
  explicit CLiveResizer(CWindow& window);
  ~CLiveResizer() override;

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

  CWindow& Window() const { return *fWindow; }

private:
  CWindow* fWindow;
  int32_t fCurWidth = 0;
  int32_t fCurHeight = 0;
  int32_t fStartWidth = 0;
  int32_t fStartHeight = 0;
  int32_t fMinWidth = 0;
  int32_t fMinHeight = 0;
  int32_t fMaxWidth = 0;
  int32_t fMaxHeight = 0;
  CRectL fMainBounds;
  CRectL fMainMenuFreeBounds;
};

} // namespace Tarvo

#endif
