//===- application/shell/LabelRatingCommands.h - Label and rating commands ===//
//
// The commands that label and rate the selection, in the order of the Label
// menu: the name each goes by (its menu item's id and the command the
// window runs), what it does, the digit key that gives it, and its menu
// item's text and key command. The browser window's keys and commands, the
// menu bar's Label menu and the content pane's menus all read this table.
//
// A command travels as its item identifier: its menu items and its digit
// key post the same one, and the window finds the command again by the
// identifier's number, never by its name. The identifiers are made from the
// names once, on first use (main thread).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_LABELRATINGCOMMANDS_H
#define APPLICATION_SHELL_LABELRATINGCOMMANDS_H

#include <cstdint>

#include "framework/runtime/CObjID.h"

namespace KelvraUI {

struct LabelRatingCommand {
  enum Kind : int32_t {
    kRating,       ///< sets the rating to value
    kAdjustRating, ///< steps the rating by value
    kLabel,        ///< sets the label to value
  };
  const char* name;
  Kind kind;
  /// The rating (-1 reject, 0 none, 1 to 5), the step (+1 or -1), or the
  /// label (0 none, 1 to 5 the preferences' label names).
  int32_t value;
  /// The digit key that runs it; -1 for none.
  int32_t digit;
  const char* menuText;
  /// The menu item's key command text; null for none.
  const char* menuKey;
};

inline constexpr LabelRatingCommand kLabelRatingCommands[] = {
    {"NoDot", LabelRatingCommand::kRating, 0, 0, "$$$/Kelvra/Menu/Label/NoDot=  No Rating", "cmd+0"},
    {"Reject", LabelRatingCommand::kRating, -1, -1, "$$$/Kelvra/Menu/Label/Reject=  Reject", "alt+backspace"},
    {"OneDot", LabelRatingCommand::kRating, 1, 1, "$$$/Kelvra/Menu/Label/OneDot=  ^*", "cmd+1"},
    {"TwoDots", LabelRatingCommand::kRating, 2, 2, "$$$/Kelvra/Menu/Label/TwoDots=  ^*^*", "cmd+2"},
    {"ThreeDots", LabelRatingCommand::kRating, 3, 3, "$$$/Kelvra/Menu/Label/ThreeDots=  ^*^*^*", "cmd+3"},
    {"FourDots", LabelRatingCommand::kRating, 4, 4, "$$$/Kelvra/Menu/Label/FourDots=  ^*^*^*^*", "cmd+4"},
    {"FiveDots", LabelRatingCommand::kRating, 5, 5, "$$$/Kelvra/Menu/Label/FiveDots=  ^*^*^*^*^*", "cmd+5"},
    {"RemoveDot", LabelRatingCommand::kAdjustRating, -1, -1, "$$$/Kelvra/Menu/Label/RemoveDot=  Decrease Rating",
     "$$$/Kelvra/Shortcut/DecreaseRating=cmd+comma"},
    {"AddDot", LabelRatingCommand::kAdjustRating, 1, -1, "$$$/Kelvra/Menu/Label/AddOneDot=  Increase Rating",
     "$$$/Kelvra/Shortcut/IncreaseRating=cmd+period"},
    {"NoLabel", LabelRatingCommand::kLabel, 0, -1, "$$$/Kelvra/Menu/Flag/FlagNoneWithBlankPrefix=  No Label", nullptr},
    {"Red", LabelRatingCommand::kLabel, 1, 6, "<no label>", "cmd+6"},
    {"Yellow", LabelRatingCommand::kLabel, 2, 7, "<no label>", "cmd+7"},
    {"Green", LabelRatingCommand::kLabel, 3, 8, "<no label>", "cmd+8"},
    {"Blue", LabelRatingCommand::kLabel, 4, 9, "<no label>", "cmd+9"},
    {"Purple", LabelRatingCommand::kLabel, 5, -1, "<no label>", nullptr},
};

/// The identifier the command's menu items and digit key post.
Tarvo::CItemID LabelRatingCommandID(const LabelRatingCommand& command);

/// The command that posts id; null for any other identifier.
const LabelRatingCommand* FindLabelRatingCommand(Tarvo::CObjID id);

} // namespace KelvraUI

#endif
