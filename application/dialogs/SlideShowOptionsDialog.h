//===- application/dialogs/SlideShowOptionsDialog.h - The slideshow's options ===//
//
// The slideshow options, from "SlideShowOptionsDialog.yvo". Opened by the
// application's "Slideshow Options" command, it edits the stored options
// ("SlideShow..." preferences): OK stores them and starts the slideshow
// the application remembered, Cancel stores them too but starts nothing.
// Attached to a running show, every change applies to the show at once;
// OK keeps and stores them, and Cancel, relabelled "Revert", puts the
// show's opening values back and leaves the preferences alone.
//
// Stored names read as the show reads them: an unknown transition is
// Slide, a missing one Dissolve. The speed slider counts tenths of a
// second (0.6 s is 6, stored as 6). Transition None disables the speed
// slider and its labels; a Manual duration disables Ken Burns. The
// display mode is always written as "FullScreen".
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_SLIDESHOWOPTIONSDIALOG_H
#define APPLICATION_DIALOGS_SLIDESHOWOPTIONSDIALOG_H

#include "application/preview/CinemaShow.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CExpressView;
class CRadioPopup;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class SlideShowOptionsDialog : public Tarvo::CDialog {
public:
  /// The dialog's values.
  struct Values {
    bool blankMonitors = false;
    SlideshowOptions show;
  };

  SlideShowOptionsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  /// The builder registered under "SlideShowOptionsDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;

  /// Every change now also goes to show; backdrop tells whether its
  /// window blanks the other monitors. Nothing when already attached.
  void AttachToShow(CinemaShow* show, bool backdrop);

  virtual void UpdateControls(bool redraw);
  virtual void HandleOK();
  virtual void HandleCancel();

  const Values& Current() const { return fCurrent; }
  const Values& Opening() const { return fOpening; }
  CinemaShow* AttachedShow() const { return fShow; }

private:
  void FillPopups();
  Tarvo::CRadioPopup* Popup(const char* name) const;
  void Store() const;
  void SelectBorder();

  Values fCurrent;
  Values fOpening;
  CinemaShow* fShow = nullptr;
};

/// Registers the dialog's builder (the application runs it from its
/// layout).
void InstallSlideShowOptionsDialog();

} // namespace KelvraUI

#endif
