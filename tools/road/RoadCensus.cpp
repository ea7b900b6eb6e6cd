//===- tools/road/RoadCensus.cpp - The commands a road test chose ---------===//

#include "tools/road/RoadCensus.h"

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace road {

// Holds what a road test really chose against what the census says it chooses. ReadCensus turns
// the table into rows; UnchosenRows takes the rows that name one test and reports each whose
// command the test's record lacks by that row's route. The two sides meet on a pair: a recorded id
// goes through Family and keeps its route as written, while a row gives its id as it stands and
// the route that RouteOf derives from its path.
std::vector<CensusRow> ReadCensus(const std::string& file) {
  std::vector<CensusRow> rows;
  std::ifstream in(file);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // A row whose last field is empty splits into three fields, so it is skipped like a malformed
    // one.
    if (fields.size() != 4) continue;
    rows.push_back({fields[0], fields[1], fields[2], fields[3], number});
  }
  return rows;
}

std::string RouteOf(const std::string& path) {
  if (path.rfind("key ", 0) == 0) return "key";
  const std::string first = path.substr(0, path.find(" > "));
  if (first == "Fetchora") return "button";
  static const std::set<std::string> bar = {"Kelvra", "File",  "Edit",   "View", "Stacks",
                                            "Label",  "Tools", "Window", "Help"};
  return bar.count(first) ? "menu bar" : "context menu";
}

std::string Family(const std::string& id) {
  if (!id.empty() && id[0] == '/') return "OpenWith/<application>";
  if (id.rfind("GLPreset", 0) == 0 && id.find_first_not_of("0123456789", 8) == std::string::npos)
    return "GLPreset";
  // Cuts at the first parameter mark: "Sort?by=name" becomes "Sort".
  const size_t cut = id.find_first_of("?&;=");
  return cut == std::string::npos ? id : id.substr(0, cut);
}

std::vector<std::string> UnchosenRows(const std::vector<CensusRow>& rows, const std::string& test,
                                      const std::string& chosen) {
  std::set<std::pair<std::string, std::string>> made;  // (family, route)
  std::istringstream lines(chosen);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) made.emplace(Family(line.substr(0, tab)), line.substr(tab + 1));
  }
  std::vector<std::string> out;
  for (const CensusRow& row : rows) {
    bool named = false;
    std::stringstream split(row.road);
    // Names lose their leading spaces, but not trailing ones, before the exact comparison.
    for (std::string name; std::getline(split, name, ';');) {
      const size_t from = name.find_first_not_of(' ');
      named = named || (from != std::string::npos && name.substr(from) == test);
    }
    if (!named) continue;
    const std::string route = RouteOf(row.path);
    if (made.count({row.id, route})) continue;
    std::string how;
    // Gathers the other routes of the same command, so that the message tells a wrong route from
    // no choice at all.
    for (const auto& [family, by] : made)
      if (family == row.id) how += (how.empty() ? "" : ", ") + by;
    out.push_back("census line " + std::to_string(row.line) + " says this test chooses " + row.id + " by " +
                  row.path + " (" + route + "); it chose it " + (how.empty() ? "never" : "only by " + how));
  }
  return out;
}

}  // namespace road
