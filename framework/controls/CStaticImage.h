//===- framework/controls/CStaticImage.h - A framed icon -------------------===//
//
// A frame pane that shows one icon set's icon centred in its interior, in
// the look of the pane's state (enabled and active, never pressed or
// rolled over). The icon set is held by value (shared, reference-counted).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSTATICIMAGE_H
#define FRAMEWORK_CONTROLS_CSTATICIMAGE_H

#include "framework/drawing/CIcon.h"
#include "framework/views/CFramePane.h"

namespace Tarvo {

class CStaticImage : public CFramePane {
public:
  /// From a layout: the frame pane's properties, then the icon set named
  /// by "icon" (none when absent).
  CStaticImage(CView& parent, CExpressView& layout);
  ~CStaticImage() override;

  /// The builder registered under "CStaticImage": an unset width is
  /// "interior_width" (32) plus the frame, an unset height likewise.
  static CViewBuilderBase* GetBuilder();

  /// The icon's size plus the interior's distances from the bounds.
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void DrawInterior(const CRegion& region) override;

  virtual void SetIcon(const CIconSet& icon, bool redrawNow);
  const CIconSet& Icon() const { return fIcon; }

private:
  CIconSet fIcon;
};

} // namespace Tarvo

#endif
