//===- tools/road/tests/FetchoraRoadFixture.h - Fetchora's dialog ---------===//
//
// The frame of the road tests that drive Fetchora's download dialog on a
// card: the program started on the card until its photos' thumbnails
// show, what shows in the dialog (a photo's cell, its check mark, a text),
// the presses and clicks that wait for the dialog to settle, and Cancel
// at the end.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_TESTS_FETCHORAROADFIXTURE_H
#define TOOLS_ROAD_TESTS_FETCHORAROADFIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"

namespace road {

class FetchoraRoadFixture : public RoadTest {
protected:
  // Starts Fetchora on CARD, waits for its dialog and for the thumbnails
  // of the card's PHOTOS photos, and lets the dialog settle.
  void Start(const std::string& card, size_t photos) {
    fetchora_ = std::make_unique<Program>(*display_, *home_, std::vector<std::string>{"fetchora"},
                                          LogFile("fetchora"), OnCard(card));
    dialog_ = desk_->WaitWindowNamed("Fetchora$", kLongWait);
    ASSERT_TRUE(dialog_) << "the download program showed no window";
    ASSERT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(Shot(), photos); }, kLongWait))
        << "the card's photos show no thumbnails";
    Settle();
  }
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (fetchora_ && fetchora_->Running() && dialog_) {
      std::string why;
      ClickWindowText(*desk_, *dialog_, "Cancel", &why);
      // May miss: the test is over, and the end stops what still runs.
      WaitUntil([&] { return !fetchora_->Running(); }, kShortWait);
    }
    RoadTest::TearDown();
  }
  Image Shot() {
    if (auto now = desk_->Refresh(*dialog_)) dialog_ = now;
    return desk_->Grab().Crop(dialog_->frame);
  }
  // Where the photo of COLOUR shows its plain half (the left half of its
  // picture), on the screen; empty when no thumbnail-sized area of it shows.
  Rect Cell(Rgb colour) {
    Rect box = SolidBox(Shot(), colour);
    if (box.width * box.height < 200) return {};
    box.x += dialog_->frame.x;
    box.y += dialog_->frame.y;
    return box;
  }
  // Whether the check box of the photo whose plain half is CELL (on the
  // screen, as Cell gives it) holds a tick: dark ink inside its frame,
  // right of the cell's bottom edge.
  bool Ticked(const Rect& cell) {
    const Image shot = desk_->Grab();
    const int cx = cell.x + 2 * cell.width - 9, cy = cell.Bottom() + 18;
    int dark = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        const Rgb c = shot.At(x, y);
        if (int(c.r) + c.g + c.b < 300) ++dark;
      }
    return dark >= 6;
  }
  // How many of the photos at CELLS are ticked.
  int TickedOf(const std::vector<Rect>& cells) {
    int n = 0;
    for (const Rect& cell : cells) n += Ticked(cell) ? 1 : 0;
    return n;
  }
  // Waits until the photo of COLOUR, whose plain half was at CELL, shows
  // turned left: its plain half lies across, in the cell's lower part.
  // TURNED: where its plain half showed last.
  bool WaitTurnedLeft(Rgb colour, const Rect& cell, Rect& turned) {
    return WaitUntil(
        [&] {
          turned = Cell(colour);
          return turned.width > turned.height && turned.y > cell.y + cell.height / 3;
        },
        kShortWait);
  }
  // Where TEXT shows in the dialog, on the screen.
  std::optional<Rect> TextAt(const std::string& text) {
    const Image shot = Shot();
    const std::vector<Rect> boxes = TextBoxes(shot);
    const int best = BestReading(shot, boxes, text);
    if (best < 0) return std::nullopt;
    Rect r = boxes[size_t(best)];
    r.x += dialog_->frame.x;
    r.y += dialog_->frame.y;
    return r;
  }
  // Waits until the dialog's grid side stops changing, above stillAbove_
  // of the screen when that is set (a text field's cursor blinks in the
  // settings column, which is left out; a movie plays in its cell).
  void Settle() {
    if (auto now = desk_->Refresh(*dialog_)) dialog_ = now;
    const Rect f = dialog_->frame;
    const int bottom = stillAbove_ > f.y ? std::min(stillAbove_, f.Bottom()) : f.Bottom();
    WaitAreaStill("the download dialog's grid side", Rect{f.x, f.y, f.width * 55 / 100, bottom - f.y},
                  std::chrono::milliseconds(700));
  }
  void Press(const std::string& text) {
    std::string why;
    ASSERT_TRUE(ClickWindowText(*desk_, *dialog_, text, &why)) << why;
    Settle();
  }
  // The layout button at the dialog's bottom-left corner (its text,
  // underlined for its key, is not read reliably): Standard Dialog in the
  // Advanced layout, right of Help; Advanced Dialog in the Standard one,
  // which shows no Help.
  void PressStandardDialog() { PressLayoutButtonAt(147); }
  void PressAdvancedDialog() { PressLayoutButtonAt(60); }
  void PressLayoutButtonAt(int x) {
    if (auto now = desk_->Refresh(*dialog_)) dialog_ = now;
    desk_->Click(dialog_->frame.x + x, dialog_->frame.Bottom() - 22);
    Settle();
  }
  void ClickAt(int x, int y) {
    desk_->Click(x, y);
    Settle();
  }

  std::unique_ptr<Program> fetchora_;
  std::optional<Window> dialog_;
  int stillAbove_ = 0;
};

}  // namespace road

#endif
