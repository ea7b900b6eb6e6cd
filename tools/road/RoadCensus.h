//===- tools/road/RoadCensus.h - The commands a road test chose -----------===//
//
// The command census (tools/road/CommandCensus.tsv) names, for each command
// of the programs' menus and buttons and each menu path it is offered on,
// the road test that chooses it there. The programs note each command a
// person chooses, by its id and how it was chosen ("menu bar", "context
// menu", "key", "button"), in the file that KELVRA_CHOSEN_COMMANDS names
// (Home::chosenCommands); every road test, as it ends, holds its choices
// against the rows that name it, so that ctest's separate, parallel
// processes need no common step.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADCENSUS_H
#define TOOLS_ROAD_ROADCENSUS_H

#include <string>
#include <vector>

namespace road {

struct CensusRow {
  std::string id, path, owner, road;
  int line = 0;
};

/// The census's rows, in order; none when FILE cannot be read.
std::vector<CensusRow> ReadCensus(const std::string& file);
/// How PATH's command is chosen: "key" ("key Ctrl+Q"), "button" (a
/// Fetchora button), "menu bar" (a path from a title of the bar),
/// "context menu" (any other menu: the content pane's, a panel's, a row's).
std::string RouteOf(const std::string& path);
/// The census's family of a chosen command id: the id up to its
/// parameters, a numbered item's list ("GLPreset"), Open With's
/// applications ("OpenWith/<application>").
std::string Family(const std::string& id);
/// For each row of ROWS that names the road test TEST (as ctest names it:
/// "Suite.Name", "Managers/Suite.Name/openbox"), a line saying so when
/// CHOSEN (the programs' record, "id<TAB>route" a line) never holds its
/// command by its path's route.
std::vector<std::string> UnchosenRows(const std::vector<CensusRow>& rows, const std::string& test,
                                      const std::string& chosen);

}  // namespace road

#endif
