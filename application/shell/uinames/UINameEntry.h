//===- application/shell/uinames/UINameEntry.h - One identifier name -----===//
#ifndef APPLICATION_SHELL_UINAMES_UINAMEENTRY_H
#define APPLICATION_SHELL_UINAMES_UINAMEENTRY_H

namespace KelvraUI {

/// A name of the user interface's vocabulary and the count of values it
/// reserves (1 for most; a block's entries are built at run time).
struct UINameEntry {
  const char* name;
  unsigned long block;
};

} // namespace KelvraUI

#endif
