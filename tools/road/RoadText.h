//===- tools/road/RoadText.h - Finding a text on the screen ---------------===//
//
// A road test clicks a menu title or a button by what it says, as a person
// does. Without access to the program's insides, the test renders the text
// itself in the desktop's user-interface font and looks for the run of ink
// on the screen that best matches it. Matching is by shape (the runs' ink
// scaled to one height and correlated), so small differences of hinting or
// size between the program's rendering and ours do not matter; it tells
// apart the texts of one menu or one row of buttons, not any text from any
// other.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADTEXT_H
#define TOOLS_ROAD_ROADTEXT_H

#include <string>
#include <vector>

#include "tools/road/RoadScreen.h"

namespace road {

/// The runs of ink along one line of text in STRIP (a picture one text line
/// high): boxes of dark-on-light pixels separated by at least GAP columns
/// of background.
std::vector<Rect> InkRuns(const Image& strip, int gap);

/// The bands of rows of IMAGE that hold ink (lines of text), leaving out
/// rows that are a line across the picture (separators).
std::vector<Rect> InkLines(const Image& image);

/// Every box of IMAGE that may hold one text: the runs of each line, and
/// the runs inside a run that is framed (a button's text inside its border).
std::vector<Rect> TextBoxes(const Image& image);

/// How well the ink inside BOX of IMAGE reads as TEXT (0..1).
double ReadsAs(const Image& image, const Rect& box, const std::string& text);

/// Of BOXES, the index of the one that reads best as TEXT; -1 when none
/// reads as it well enough.
int BestReading(const Image& image, const std::vector<Rect>& boxes, const std::string& text,
                double* score = nullptr);

/// The boxes of BOXES, one a line, that read as TEXT wrapped at its word
/// spaces to fit a width, as a paragraph is drawn: its first words on a
/// line, the next on the line below, starting where it starts; empty when
/// no wrapping of it reads so. A text on one line is one box.
std::vector<Rect> WrappedReading(const Image& image, const std::vector<Rect>& boxes, const std::string& text);

}  // namespace road

#endif
