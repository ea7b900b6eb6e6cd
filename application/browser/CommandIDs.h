//===- application/browser/CommandIDs.h - Commands that carry data --------===//
//
// The browser's menus name their data-carrying commands with the shell's
// command identifiers, which the shell's own menus (Open Recent) share.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_COMMANDIDS_H
#define APPLICATION_BROWSER_COMMANDIDS_H

#include "application/shell/CommandIDs.h"

#endif
