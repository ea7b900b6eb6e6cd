//===- application/shell/tests/CinemaShowDocumentTests.cpp ----------------===//
//
// The slideshow document when its window closes: closed for good, replaced
// by a new window on the saved show, or closed when the new one fails.
//
//===----------------------------------------------------------------------===//
#include "application/shell/CinemaShowDocument.h"
#include "application/shell/tests/DocumentFakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace KelvraUI::testing {
namespace {

/// A window whose opening fails.
class BrokenWindow : public CinemaShowWindow {
public:
  using CinemaShowWindow::CinemaShowWindow;
  // Throws after the constructor has finished, so the window already exists and belongs to the
  // document when the opening fails. The document then has to get rid of it.
  void DoOpen() override { throw std::runtime_error("no display"); }
};

class SlideshowDocument : public ::testing::Test {
protected:
  // The window maker is static and would stay in force for later tests; null takes the test's own
  // maker away again.
  void TearDown() override { CinemaShowDocument::SetWindowMaker(nullptr); }
  /// The window closes as the framework closes it.
  static void CloseWindow(CinemaShowDocument& document) {
    // The closing mark has to be set before CheckClose, in which the document decides between
    // ending and reopening.
    document.GetShowWindow()->SetClosing(true);
    // The answer is not looked at; the tests read the outcome from the document itself.
    bool closing = false;
    document.CheckClose(closing);
  }
};

TEST_F(SlideshowDocument, AWindowWithoutTheMarkEndsTheShow) {
  CinemaShowDocument document(nullptr, nullptr, true, {1, 0, 1, 1});
  document.Open();
  ASSERT_NE(document.GetShowWindow(), nullptr);
  EXPECT_EQ(document.GetShowWindow()->GetSetup().options, (ShowOptions{1, 0, 1, 1}));
  CloseWindow(document);
  EXPECT_TRUE(document.IsClosing());
  EXPECT_EQ(document.GetShowWindow(), nullptr);
}

TEST_F(SlideshowDocument, AMarkedWindowIsReplacedOnTheSavedShow) {
  // Run for both states, since a replacement that always played, or never did, would pass one of
  // them.
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing);
    CinemaShowDocument document(nullptr, nullptr, true, {1, 1, 0, 1});
    document.Open();
    CinemaShowWindow* old = document.GetShowWindow();
    CinemaShowWindow::SavedShow saved;
    saved.nodes = {FakeNode(), FakeNode(), FakeNode()};
    saved.first = saved.nodes.front();
    saved.shown = saved.nodes.back();
    saved.index = 2;
    saved.playing = playing;
    old->MarkForReopen(saved);
    CloseWindow(document);
    // Fetched again because the old window has been replaced; the old pointer is not used past
    // this point.
    CinemaShowWindow* now = document.GetShowWindow();
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(document.IsClosing());
    EXPECT_TRUE(now->IsOpen());
    EXPECT_EQ(now->IsPlaying(), playing);
    const CinemaShowWindow::Setup& s = now->GetSetup();
    EXPECT_TRUE(s.fullScreen);
    EXPECT_EQ(s.nodes.size(), 3u);
    EXPECT_EQ(s.index, 2);
    // The first three options come back as the document was given them, while the fourth changes
    // from 1 to 0.
    EXPECT_EQ(s.options, (ShowOptions{1, 1, 0, 0}));
    EXPECT_TRUE(s.finalOption);
  }
}

TEST_F(SlideshowDocument, AWindowThatCannotBeMadeAgainClosesTheDocument) {
  CinemaShowDocument document(nullptr, nullptr, true, {});
  document.Open();
  // An empty saved show is still a mark, so the document tries to reopen rather than simply
  // ending.
  document.GetShowWindow()->MarkForReopen({});
  // Installed after Open, so the first window is an ordinary one and only its replacement fails.
  CinemaShowDocument::SetWindowMaker([](CinemaShowDocument& owner, const CinemaShowWindow::Setup& s)
                                         -> CinemaShowWindow* { return new BrokenWindow(&owner, s); });
  CloseWindow(document);
  EXPECT_EQ(document.GetShowWindow(), nullptr);
  // The exception thrown by the opening must not leave CheckClose. It turns the reopening into a
  // normal close.
  EXPECT_TRUE(document.IsClosing());
  EXPECT_EQ(document.ChildCount(), 0u); // the half-made window is gone
}

} // namespace
} // namespace KelvraUI::testing
