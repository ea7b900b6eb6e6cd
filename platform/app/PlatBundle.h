//===- platform/app/PlatBundle.h ------------------------------------------===//
//
// The program's folders and preference files.
//
// Where the running program finds itself, in place of an application
// bundle. The program is laid out the same way in the build tree (staged)
// and under the install prefix:
//
//   <prefix>/bin/<program>        the executable
//   <prefix>/share/kelvra/        resources (dictionaries, layouts, images)
//   <prefix>/lib/kelvra/          frameworks (the program's own libraries)
//   <prefix>/lib/kelvra/plugins/  plug-ins
//
// The prefix is the folder above the executable's folder when that folder
// is called "bin"; otherwise (a test or tool run from where it was built)
// it is the executable's folder itself.
//
// Whole-file preference data lives in the user's configuration folder
// ($XDG_CONFIG_HOME, default ~/.config). It is written to a fresh file in
// the same folder and renamed over the old one, so a failed save never
// leaves a cut-short file behind.
//
// Answers are File Manager result codes; nothing throws. Thread-safe.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATBUNDLE_H
#define PLATFORM_APP_PLATBUNDLE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::app {

struct BundleLayout {
  std::string executableFile; // the running executable, symbolic links resolved
  std::string prefix;
  std::string executable; // folder of the executable
  std::string resources;
  std::string frameworks;
  std::string plugins;
};

/// The layout for an executable at the given absolute path.
BundleLayout LayoutForExecutable(const std::string& executablePath);
/// The layout of the running program (read once from /proc/self/exe).
const BundleLayout& MainBundle();

/// The user's configuration folder (made 0700 when missing); "" when there
/// is no home to put it in.
std::string PreferencesFolder();

} // namespace plat::app

#endif
