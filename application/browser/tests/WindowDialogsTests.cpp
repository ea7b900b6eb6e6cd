// The registry of the dialogs the window's commands run by layout name:
// one runner per name, its answer passed on, unknown names refused.
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/WindowDialogs.h"

namespace KelvraUI::testing {
namespace {

// The dialog registry outlives a test, so runners have to be cleared around each one: the test
// forgets them before it registers its own, and TearDown forgets them again while the base fixture
// is still up.
class WindowDialogsTest : public BrowserTest {
protected:
  void TearDown() override {
    ForgetWindowDialogs();
    BrowserTest::TearDown();
  }
  static inline BrowserWindow* gRanOver = nullptr;
};

TEST_F(WindowDialogsTest, EachNameRunsItsOneRunnerAndPassesItsAnswerOn) {
  ForgetWindowDialogs();
  // A static local can be used in a lambda without a capture, so the runner reaches the fixture's
  // gRanOver and still captures nothing.
  static BrowserWindow** ranOver = &gRanOver;
  const WindowDialogRunner accepts = [](BrowserWindow& window) {
    *ranOver = &window;
    return true;
  };
  const WindowDialogRunner cancels = [](BrowserWindow&) { return false; };
  EXPECT_TRUE(RegisterWindowDialog("A.yvo", accepts));
  EXPECT_TRUE(RegisterWindowDialog("A.yvo", accepts)) << "the same runner again";
  EXPECT_FALSE(RegisterWindowDialog("A.yvo", cancels)) << "a second runner for the name";
  EXPECT_TRUE(RegisterWindowDialog("B.yvo", cancels));
  // Both refusals are about the registration itself: a name must have text and a runner must not
  // be null. The refused "C.yvo" also leaves no entry behind.
  EXPECT_FALSE(RegisterWindowDialog("", accepts));
  EXPECT_FALSE(RegisterWindowDialog("C.yvo", nullptr));
  EXPECT_FALSE(HasWindowDialog("C.yvo"));

  BrowserDocument* document = Open(Folder("shown"));
  ASSERT_NE(document->GetWindow(), nullptr);
  BrowserWindow& window = *document->GetWindow();
  EXPECT_TRUE(RunWindowDialog(window, "A.yvo"));
  EXPECT_EQ(gRanOver, &window) << "the first runner stays and runs over the window";
  EXPECT_FALSE(RunWindowDialog(window, "B.yvo")) << "the dialog's own answer";
  // An unknown name and a dialog that was cancelled both answer false, so a caller that must tell
  // them apart asks HasWindowDialog.
  EXPECT_FALSE(RunWindowDialog(window, "a.yvo")) << "names are exact";
  EXPECT_FALSE(RunWindowDialog(window, ""));
}

} // namespace
} // namespace KelvraUI::testing
