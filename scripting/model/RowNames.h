//===- scripting/model/RowNames.h - Texts of member rows made at run time ===//
//
// A member row keeps a plain pointer to its name, which must live as long
// as the row: objects that add rows at run time keep the texts here, at
// addresses that never move.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_ROWNAMES_H
#define SCRIPTING_MODEL_ROWNAMES_H

#include <deque>
#include <string>

namespace KelvraScripting {

class RowNames {
public:
  const char* Keep(std::string name) { return fNames.emplace_back(std::move(name)).c_str(); }

private:
  std::deque<std::string> fNames;
};

} // namespace KelvraScripting

#endif
