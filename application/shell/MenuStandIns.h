//===- application/shell/MenuStandIns.h - Menu helpers of the browser -----===//
//
// STAND-IN for a helper of the browser window's menus, which the browser
// window will own; it goes when the browser brings its own:
//
//   display names     a set of file names told apart by enough of their
//                     leading folders, each text at most a given number of
//                     characters.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_MENUSTANDINS_H
#define APPLICATION_SHELL_MENUSTANDINS_H

#include <cstdint>
#include <map>
#include <string>

#include "framework/text/CString.h"

namespace KelvraUI {

/// File names made distinct by their folders.
class DisplayNameSet {
public:
  explicit DisplayNameSet(size_t limit) : fLimit(limit) {}
  /// Adds the path under key.
  void Add(const Tarvo::CString& path, int32_t key);
  /// The text of key: the file name, with as many of its folders in front
  /// as tell it from the others of that name.
  Tarvo::CString Get(int32_t key) const;

private:
  size_t fLimit;
  std::map<int32_t, std::string> fPaths;
};

} // namespace KelvraUI

#endif
