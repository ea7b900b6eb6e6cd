//===- application/shell/LabelRatingCommands.cpp - Label and rating commands ===//

#include "application/shell/LabelRatingCommands.h"

#include <array>
#include <iterator>

namespace KelvraUI {
namespace {

// Maps between the rows of the label and rating table and their identifiers through one array,
// made on first use and parallel to the table, so a row's index serves in both directions.
constexpr size_t kCommandCount = std::size(kLabelRatingCommands);

/// The commands' identifiers in the table's order, made on first use.
const std::array<Tarvo::CItemID, kCommandCount>& LabelRatingIDs() {
  static const std::array<Tarvo::CItemID, kCommandCount> ids = [] {
    std::array<Tarvo::CItemID, kCommandCount> made;
    for (size_t i = 0; i < kCommandCount; ++i)
      made[i] = Tarvo::CItemID(kLabelRatingCommands[i].name);
    return made;
  }();
  return ids;
}

} // namespace

// The row is found by its address, so command must be an element of kLabelRatingCommands itself,
// never a copy: the Red row gives index 10.
Tarvo::CItemID LabelRatingCommandID(const LabelRatingCommand& command) {
  return LabelRatingIDs()[static_cast<size_t>(&command - kLabelRatingCommands)];
}

const LabelRatingCommand* FindLabelRatingCommand(Tarvo::CObjID id) {
  if (id == Tarvo::CObjID())
    return nullptr;
  const std::array<Tarvo::CItemID, kCommandCount>& ids = LabelRatingIDs();
  for (size_t i = 0; i < kCommandCount; ++i)
    if (ids[i] == id)
      return &kLabelRatingCommands[i];
  return nullptr;
}

} // namespace KelvraUI
