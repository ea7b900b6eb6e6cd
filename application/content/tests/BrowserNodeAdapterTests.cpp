// The default node adapter answers every call harmlessly.

#include <gtest/gtest.h>

#include "application/content/BrowserNodeAdapter.h"

using namespace KelvraUI;

// Pins what NullNodeAdapter answers when no pane stands behind it: an empty selection, fixed
// values, a null pane and two flags that start false and keep what is set. Each test makes its own
// adapter, so no state carries over.
TEST(BrowserNodeAdapter, DefaultsAnswerAWindowWithoutPane) {
  NullNodeAdapter adapter;
  EXPECT_TRUE(adapter.GetSelection(true).empty());
  EXPECT_EQ(adapter.GetSelectionCount(), 0);
  EXPECT_EQ(adapter.GetItemCount(), 0);
  EXPECT_TRUE(adapter.IsSelectionDirty());
  EXPECT_TRUE(adapter.HasTextLines());
  EXPECT_TRUE(adapter.RevealNode(BrowserNodeRef(), true, true));
  EXPECT_EQ(adapter.GetLayoutParameter(), 2);
  EXPECT_EQ(adapter.GetBrowserPane(), nullptr);
  bool select = true;
  EXPECT_FALSE(adapter.GetScrollTarget(select));
  EXPECT_TRUE(select) << "the default leaves the flag argument as it was";
  // Run again from false, because a default that wrote true into the argument would pass the first
  // check.
  select = false;
  adapter.GetScrollTarget(select);
  EXPECT_FALSE(select);
  EXPECT_TRUE(adapter.GetScriptSelectionCache().isUndefined());
}

TEST(BrowserNodeAdapter, DefaultStoresItsFlags) {
  NullNodeAdapter adapter;
  EXPECT_FALSE(adapter.IsFilterRecordingForced());
  adapter.SetFilterRecordingForced(true);
  EXPECT_TRUE(adapter.IsFilterRecordingForced());
  EXPECT_FALSE(adapter.IsFlatView());
  adapter.SetFlatView(true);
  EXPECT_TRUE(adapter.IsFlatView());
}
