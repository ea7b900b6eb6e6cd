//===- platform/text/PlatShownText.h - A record of texts shown unfinished -===//
//
// Every text the layer draws or puts in a menu passes here. When the
// environment names a file in KELVRA_SHOWN_TEXT_CHECK, each distinct text
// that still holds what a finished text never shows is appended to it, a
// line each: a string escape left unconverted ("^*", "^D", "^t", "^U"), a
// parameter left unreplaced ("^0" to "^9"), a localisation key ("$$$/"), or
// a key named as on the other keyboard ("Cmd+", the command key's glyph,
// "Opt+"). When KELVRA_ELIDED_TEXT_CHECK names a file, each text drawn
// shortened to fit its box (with an ellipsis) is appended to that one, the
// whole text and the text drawn. When KELVRA_SHOWN_TEXT_RECORD names a
// file, every distinct text shown is appended to it, a line each, for a
// road test to read what was drawn whole where its text finder cannot;
// once the test removes the file, what is shown after is noted anew. The
// road tests read those files; without the variables nothing is looked at.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATSHOWNTEXT_H
#define PLATFORM_TEXT_PLATSHOWNTEXT_H

#include <string_view>

namespace plat::text {

/// Notes UTF8 as a text being shown.
void NoteShownText(std::string_view utf8);
/// Notes that WHOLE was drawn as SHOWN, shortened to fit its box: when the
/// environment names a file in KELVRA_ELIDED_TEXT_CHECK, "WHOLE<TAB>SHOWN"
/// is appended to it, a line for each distinct pair (once the file is
/// removed, each pair drawn again is noted again).
void NoteElidedText(std::string_view whole, std::string_view shown);
/// What is wrong with UTF8 as a shown text; empty when nothing is.
std::string_view ShownTextFault(std::string_view utf8);

/// Notes that the command ID was chosen through ROUTE ("menu bar",
/// "context menu", "key", "button"): when the environment names a file in
/// KELVRA_CHOSEN_COMMANDS, "ID<TAB>ROUTE" is appended to it, a line each,
/// for the road tests to read which commands a person chose and how.
void NoteChosenCommand(std::string_view id, std::string_view route);

} // namespace plat::text

#endif
