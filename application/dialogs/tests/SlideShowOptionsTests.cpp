//===- application/dialogs/tests/SlideShowOptionsTests.cpp ----------------===//
//
// The slideshow options dialog from its layout: how it reads the stored
// options, the speed slider's tenths, what OK and Cancel store, and Revert
// on a running show.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <memory>

#include "application/dialogs/SlideShowOptionsDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CImagePort.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CContext.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;

// Stores slideshow options as preferences, opens the dialog on them, and checks what it shows,
// enables and writes back. With no show attached the preferences are both source and target;
// attached to a running show, the dialog works on the show's options instead. The tests change
// controls by sending the dialog the messages the controls would send. SetUp removes these keys,
// so each test starts from missing values and stores only what it needs.
const char* const kKeys[] = {"SlideShowTransition", "SlideShowTransitionSpeed", "SlideShowCaptionMode",
                             "SlideShowDisplayDuration", "SlideShowDisplayMode", "SlideShowLoop",
                             "SlideShowBorder", "SlideShowZoomPercent", "SlideShowBlankMonitor",
                             "SlideShowKenBurnsEffect"};

// Holds the dialog's window and short helpers for reading its controls and the stored values.
class SlideShowOptions : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    for (const char* key : kKeys)
      GetPreferences()->RemoveValue(CString(key), true);
  }
  void TearDown() override {
    window.reset();
    DialogTest::TearDown();
  }
  // Can be called several times in a test, to open the dialog on newly stored values. The new
  // window is made before the old one is destroyed, and any pointer into the old one is then dead,
  // so callers must take the new result.
  SlideShowOptionsDialog* Make() {
    InstallSlideShowOptionsDialog();
    window.reset(Tarvo::MakeWindowFromResourceName("SlideShowOptionsDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<SlideShowOptionsDialog*>(window.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr)
      dialog->Open();
    return dialog;
  }
  // Each call adds the full name to a list that is never emptied, so the string behind the id
  // outlives the call.
  static CObjID Id(const char* name) {
    static std::vector<std::string> names;
    names.push_back(std::string("Kelvra/SlideShowOptionsDialog/") + name);
    return CObjID(names.back().c_str());
  }
  static Tarvo::CCustomSlider* Slider(SlideShowOptionsDialog* d) {
    return dynamic_cast<Tarvo::CCustomSlider*>(d->FindChildPane(Id("TransitionSpeedSlider"), true));
  }
  // Only the message is sent; the popup itself is not moved. Position 1 is Manual in the duration
  // popup and off in the caption popup.
  static void Choose(SlideShowOptionsDialog* d, const char* popup, unsigned long position) {
    d->HandleValue(Tarvo::CValMsg<unsigned long>(nullptr, Id(popup), Tarvo::kValue_Changed, position, 1, 1));
  }
  // A dash stands for a key that is not stored, which keeps it apart from a stored empty text.
  static std::string Stored(const char* key) {
    CString text;
    return GetPreferences()->GetString(CString(key), text) ? S(text) : "-";
  }
  static int32_t StoredLong(const char* key) {
    int32_t value = -1;
    GetPreferences()->GetLong(CString(key), value);
    return value;
  }
  std::unique_ptr<Tarvo::CWindow> window;
};

TEST_F(SlideShowOptions, StoredNamesOpenAsTheShowReadsThem) {
  SlideShowOptionsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Current().show.transition, 6) << "missing: Dissolve";
  EXPECT_EQ(d->Current().show.slideDuration, kDuration5);
  EXPECT_EQ(d->Current().show.border, kBorderFitted);
  // A name the dialog does not know is not treated like a missing one: missing gives 6, unknown
  // gives 3.
  GetPreferences()->SetString(CString("SlideShowTransition"), CString("Sparkle"));
  d = Make();
  EXPECT_EQ(d->Current().show.transition, 3) << "unknown: Slide";
  GetPreferences()->SetString(CString("SlideShowTransition"), CString("None"));
  d = Make();
  EXPECT_FALSE(Slider(d)->IsEnabled()) << "None disables the speed";
  EXPECT_FALSE(d->FindChildPane(Id("TransitionSpeed"), true)->IsEnabled());
  // Sent to the dialog already open, so this checks the reaction to a change, where the checks on
  // None see the state at opening.
  Choose(d, "SlideDurationPopup", 1);
  EXPECT_FALSE(d->FindChildPane(Id("KenBurnsEffectCheck"), true)->IsEnabled()) << "Manual disables Ken Burns";
}

TEST_F(SlideShowOptions, TheSpeedSliderCountsTenthsBothWays) {
  // The preference and the slider count tenths while the option is a float in whole units, so 23
  // is held as 2.3. That has no exact float form, and cutting off instead of rounding on the way
  // back could give 22. Each value must come through reading and storing unchanged.
  for (const int32_t tenths : {6, 23, 1, 50}) {
    GetPreferences()->SetLong(CString("SlideShowTransitionSpeed"), tenths);
    SlideShowOptionsDialog* d = Make();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(static_cast<int32_t>(Slider(d)->GetValue().Value()), tenths);
    d->HandleCommand(Tarvo::CCommandMessage(Id("OKButton")));
    EXPECT_EQ(StoredLong("SlideShowTransitionSpeed"), tenths) << "stored as it was read";
  }
  SlideShowOptionsDialog* d = Make();
  Slider(d)->SetValue(37);
  // The slider's value and the message agree on 37, which the dialog turns into 3.7.
  d->HandleValue(Tarvo::CValMsg<double>(nullptr, Id("TransitionSpeedSlider"), Tarvo::kValue_Changed, 37.0));
  EXPECT_FLOAT_EQ(d->Current().show.transitionSpeed, 3.7f);
  d->HandleCommand(Tarvo::CCommandMessage(Id("CancelButton")));
  EXPECT_EQ(StoredLong("SlideShowTransitionSpeed"), 37) << "without a show, Cancel stores too";
  // No display mode was chosen in this test and its key was removed in SetUp, so the dialog itself
  // has written this value along with the speed.
  EXPECT_EQ(Stored("SlideShowDisplayMode"), "FullScreen");
}

TEST_F(SlideShowOptions, RevertOnARunningShowRestoresItAndStoresNothing) {
  // Three different caption modes keep the sources apart: Compact is stored, Full is set on the
  // show, and Off is chosen in the dialog.
  GetPreferences()->SetString(CString("SlideShowCaptionMode"), CString("Compact"));
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 160, 120};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, Tarvo::CRectL(0, 0, 160, 120), 0, CObjID()};
  CinemaShow show(UnsetServices(), context, Tarvo::CRectL(0, 0, 160, 120), 0, 0, CObjID());
  show.InitializeHierarchy();
  show.SetCaptionMode(kCaptionFull);
  SlideShowOptionsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // Attaching comes after the dialog has read the preferences, and replaces those values with the
  // show's.
  d->AttachToShow(&show, false);
  EXPECT_EQ(S(d->GetCancelButton()->Title()), "Revert");
  EXPECT_EQ(d->Current().show.captionMode, kCaptionFull) << "the show's values, not the stored ones";
  Choose(d, "DisplayCaptionPopup", 1);
  EXPECT_EQ(show.GetOptions().captionMode, kCaptionOff) << "applied to the show at once";
  // The button now undoes the choice: the show goes from Off back to Full, the mode it had when
  // the dialog was attached, and the stored Compact is not touched.
  d->HandleCommand(Tarvo::CCommandMessage(Id("CancelButton")));
  EXPECT_EQ(show.GetOptions().captionMode, kCaptionFull);
  EXPECT_EQ(Stored("SlideShowCaptionMode"), "Compact");
}

} // namespace
} // namespace KelvraUI
