//===- application/dialogs/tests/InputDialogTests.cpp ---------------------===//
//
// The input dialog from its layout, shown and driven by its messages: the
// OK button follows the text, Return with OK disabled does nothing, Cancel
// keeps nothing, and a text that looks like a string key is shown as is.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <memory>

#include "application/dialogs/InputDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;

// Builds the input dialog from its layout and drives it through HandleValue for a changed text and
// HandleCommand for a pressed button. Make opens the dialog with a starting text, Type and Press
// then play the user, and the tests read back the button state, the closing flags and the text.
// The fixture owns the window, so the InputDialog pointers handed around are borrowed and last
// only while window holds that dialog.
class Input : public DialogTest {
protected:
  // Returns null when the layout gives no InputDialog. The failure is recorded here, but the
  // caller must still stop, as the tests do with ASSERT_NE.
  InputDialog* Make(const std::string& text) {
    InputDialog::GetBuilder();
    window.reset(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<InputDialog*>(window.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      dialog->Open();
      dialog->SetText(C(text));
    }
    return dialog;
  }
  static Tarvo::CEditString* Field(InputDialog* d) {
    return dynamic_cast<Tarvo::CEditString*>(d->FindChildPane(CObjID("Kelvra/InputDialog/InputEdit"), true));
  }
  static void Type(InputDialog* d, const std::string& text) {
    // The field is set first and the message sent by hand, so the dialog finds the same text in
    // both.
    Field(d)->SetString(C(text), false, false);
    d->HandleValue(Tarvo::CValMsg<CString>(Field(d), CObjID("Kelvra/InputDialog/InputEdit"), Tarvo::kValue_Changed,
                                            C(text)));
  }
  static bool Press(InputDialog* d, const char* button) {
    const std::string id = std::string("Kelvra/InputDialog/") + button;
    return d->HandleCommand(Tarvo::CCommandMessage(CObjID(id.c_str())));
  }
  std::unique_ptr<Tarvo::CWindow> window;
};

TEST_F(Input, OKFollowsTheTextAndReturnWithoutTextDoesNothing) {
  InputDialog* d = Make("$$$/Kelvra/Looks/Like=a key");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Field(d)->GetString()), "$$$/Kelvra/Looks/Like=a key") << "shown as given";
  Type(d, "");
  EXPECT_FALSE(d->GetOKButton()->IsEnabled());
  EXPECT_FALSE(Press(d, "OKButton")) << "Return presses a disabled OK: nothing";
  // IsCancelled is true even before a button has closed the dialog; an accepted OK is what turns
  // it false.
  EXPECT_TRUE(d->IsCancelled());
  EXPECT_FALSE(d->IsClosing());
  Type(d, "   ");
  EXPECT_TRUE(d->GetOKButton()->IsEnabled()) << "blanks are the caller's to trim";
  Type(d, "Holiday");
  EXPECT_TRUE(Press(d, "OKButton"));
  EXPECT_FALSE(d->IsCancelled());
  EXPECT_EQ(S(d->GetText()), "Holiday");
}

TEST_F(Input, CancelKeepsNothingOfTheEdits) {
  InputDialog* d = Make("Preset 1");
  ASSERT_NE(d, nullptr);
  Type(d, "Changed");
  EXPECT_TRUE(Press(d, "CancelButton"));
  EXPECT_TRUE(d->IsCancelled());
  EXPECT_TRUE(d->IsClosing());
}

} // namespace
} // namespace KelvraUI
