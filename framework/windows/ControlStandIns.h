//===- framework/windows/ControlStandIns.h - Push buttons and the size box -===//
//
// STAND-IN until the controls exist (their own headers replace this file):
// the least the windows ask of the two controls that live in them.
//
//   CPushButton  registers with its window while it lives; is or is not the
//                OK (default) and the cancel button; shows or hides the
//                default look; SimulatePress sends the button's identifier
//                as a command when it is visible and able.
//   CSizeBox     the grip pane in a window's bottom-right corner, 15 x 15;
//                it draws its ridges and keeps the live-resize and filler
//                flags. Resizing by dragging it comes with the controls.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CONTROLSTANDINS_H
#define FRAMEWORK_WINDOWS_CONTROLSTANDINS_H

#include "framework/views/CPane.h"

namespace Tarvo {

class CPushButton : public CPane {
public:
  CPushButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              bool ok, bool cancel);
  ~CPushButton() override;

  virtual bool IsOKButton() const { return fOK; }
  virtual bool IsCancelButton() const { return fCancel; }
  virtual void SetOKButton(bool on) { fOK = on; }
  virtual void SetCancelButton(bool on) { fCancel = on; }
  virtual bool IsDefaultState() const { return fDefault; }
  virtual void SetDefaultState(bool on);
  /// Presses the button as a click would; false when it is hidden or
  /// disabled.
  virtual bool SimulatePress();

  /// Times SimulatePress pressed it.
  int Presses() const { return fPresses; }

private:
  bool fOK;
  bool fCancel;
  bool fDefault = false;
  int fPresses = 0;
};

class CSizeBox : public CPane {
public:
  CSizeBox(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
           bool liveResize, bool filler = false);

  static int32_t DefaultWidth() { return 15; }
  static int32_t DefaultHeight() { return 15; }
  bool LiveResize() const { return fLive; }
  bool Filler() const { return fFiller; }
  void Draw(const CRegion& region) override;

private:
  bool fLive;
  bool fFiller;
};

} // namespace Tarvo

#endif
