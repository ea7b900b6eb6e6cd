//===- framework/docking/CTabEnclosurePane.h - A pane that holds a stack --===//
//
// The framework's one concrete tab enclosure: an ordinary pane, built from
// a layout description, that holds one stack of tab docks as its child and
// carries the enclosure interface as its second base. Applications derive
// from it: a subclass's constructor stores the hub, makes the stack on the
// enclosure (SetStack), fills and arranges its docks and calls
// SnapToStack; if that work throws, it deletes the half-built stack
// (SetStack(nullptr)) and rethrows.
//
//   ownership   the pane owns its stack and deletes it before its other
//               children are torn down; it does not own the hub
//   geometry    the stack lives in the pane itself, so the enclosure's
//               size is the pane's; every resize re-snaps the docks, since
//               no enclosure pane snaps to its stack
//   drawing     the workspace brush; the docks draw themselves
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABENCLOSUREPANE_H
#define FRAMEWORK_DOCKING_CTABENCLOSUREPANE_H

#include "framework/docking/CTabEnclosure.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CExpressView;
class CTabHub;
class CTabStack;

class CTabEnclosurePane : public CPane, public CTabEnclosure {
public:
  /// From a layout: the standard pane properties (the target option always
  /// set) and "enclosure_index" (default 0); no hub and no stack yet.
  CTabEnclosurePane(CView& parent, CExpressView& view);
  CTabEnclosurePane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                    CObjID id, long enclosureIndex);
  ~CTabEnclosurePane() override;

  /// The builder registered under "CTabEnclosurePane".
  static CViewBuilderBase* GetBuilder();
  /// The width a layout that gives none measures.
  static constexpr int32_t kDefaultWidth = 206;

  // CTabEnclosure
  CTabHub* GetHub() const override { return fHub; }
  CTabStack* GetStack() const override { return fStack; }
  /// The pane itself.
  CView* GetStackParent() const override { return const_cast<CTabEnclosurePane*>(this); }
  long EnclosureIndex() const override { return fEnclosureIndex; }
  /// Redraws at once what is invalid in the pane.
  void UpdateStack() override;

  // CView
  /// The view's own adjustment, then the stack re-snaps its docks.
  void AdjustView(const CRectL& delta) override;
  void Draw(const CRegion& region) override;
  void InitializeView() override;

protected:
  /// Deletes the stack, then tears the pane down.
  void DestructPane() override;
  void SetHub(CTabHub* hub) { fHub = hub; }
  /// Takes stack (null: none); a stack held before is deleted.
  void SetStack(CTabStack* stack);

private:
  CTabHub* fHub = nullptr;
  CTabStack* fStack = nullptr;
  long fEnclosureIndex = 0;
  bool fTorn = false;
};

} // namespace Tarvo

#endif
