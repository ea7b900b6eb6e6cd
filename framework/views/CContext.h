//===- framework/views/CContext.h - The root of a view tree ---------------===//
//
// A context is the view that owns the drawing port of its tree: it is its
// own context, and every pane below draws into its port. Invalidation from
// the whole tree collects in the context's one invalid region (in port
// coordinates) and UpdateContext repaints it through the paint chain. The
// window is the context of each window; here a context draws into the port
// it is given (not owned), such as an off-screen CImage.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CCONTEXT_H
#define FRAMEWORK_VIEWS_CCONTEXT_H

#include "framework/views/CView.h"

namespace Tarvo {

class CContext : public CView {
public:
  /// Binding is always sizeable and pinned top-left; bounds 0 x 0.
  CContext(CMessenger* supervisor, CSystemPort& port, const CRectL& frame, uint32_t options,
           CObjID id);
  ~CContext() override;

  /// The builder registered under "CContext" (it builds nothing).
  static CViewBuilderBase* GetBuilder();

  CPointL LocalToPortOffset() const override;
  void GetEnclosureBounds(CRectL& rect) const override;
  void GetVisibleView(CRegion& r) const override;

  virtual void OrientAndClipAll();
  virtual void GetContextInvalid(CRegion& region) const;
  virtual void ValidateContext(const CRegion& region);
  virtual void InvalidateContext(const CRegion& region);
  /// Paints at once whatever of region (port coordinates) is invalid.
  virtual void UpdateContext(const CRegion& region);
  void UpdateAll() override { UpdateView(); }
  void UpdateView() override;
  void SetVacant() override;
  virtual void CaptureMouse() {}
  virtual void ReleaseMouse() {}

  const CRegion& InvalidRegion() const { return fInvalid; }

private:
  CRegion fInvalid;
};

} // namespace Tarvo

#endif
