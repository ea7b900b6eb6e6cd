//===- application/browser/EarlyFolderListing.h - The first folder, early --===//
//
// EarlyFolderListing starts listing the folder of the command line as soon
// as the core runs: the listing's thread reads the cache and lists the
// folder while the main thread sets up the colour transforms, the scripts
// and the window, which then finds its children listed or being listed.
// The early interest ends once the window has taken its own, or when the
// program stops before its start is done.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_EARLYFOLDERLISTING_H
#define APPLICATION_BROWSER_EARLYFOLDERLISTING_H

#include <string>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Callback.h"

namespace KelvraUI {

/// The folder the command line opens (the first argument that is an
/// existing folder, after the options and their values); empty without.
std::string CommandLineFolder(int argc, char** argv);

class EarlyFolderListing {
public:
  EarlyFolderListing() = default;
  EarlyFolderListing(const EarlyFolderListing&) = delete;
  EarlyFolderListing& operator=(const EarlyFolderListing&) = delete;
  ~EarlyFolderListing() { End(); }

  /// Asks for the children of the command line's folder; nothing without
  /// one, before the core runs, or for a path that is no container.
  void Start(int argc, char** argv);
  /// Drops the interest; nothing when there is none.
  void End();

private:
  KelvraCore::KelvraNodeRef fFolder;
  KelvraCore::CallbackRef fInterest;
};

} // namespace KelvraUI

#endif
