//===- common/FolderUtilities.h - The program's own folders ---------------===//
//
// Finds the folders the program works in: its own executable and bundle
// folders, the desktop's standard folders, the maker's folders inside them
// and the program's temporary folder, and keeps a process-wide registry of
// folder ids (small numbers or four-character codes) to ZFileSpec values.
// The registry is guarded by one lock, held only while the map is read or
// changed, never across file-system calls; an entry is a snapshot that is
// never pruned.
//
// Fixed ids on Linux: 11 the executable's folder, 23 the program's prefix
// (platform/app/PlatBundle.h; it stands for the bundle's contents), 2 the
// folder that holds the prefix, 24 "Tovik" in the Application
// Support folder ($XDG_DATA_HOME), 38 and 39 the user's and the local
// Application Support, 40 Caches, 41 Preferences, 42 the file-format
// plug-ins folder under 24.
//
// The temporary folder is "Tovik/Kelvra ZS5" inside the user's private
// temporary folder, made 0700 and refused when it is not the user's own.
//
// Nothing here throws; failures answer File Manager codes.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_FOLDERUTILITIES_H
#define COMMON_FOLDERUTILITIES_H

#include "common/ZFileSpec.h"

namespace Tarvo {
class CDirectory;
} // namespace Tarvo

namespace KelvraCommon {

class FolderUtilities {
public:
  enum : unsigned long {
    kApplicationFolder = 2,
    kExecutableFolder = 11,
    kContentsFolder = 23,
    kMakerSupportFolder = 24,
    kUserSupportFolder = 38,
    kLocalSupportFolder = 39,
    kUserCachesFolder = 40,
    kUserPreferencesFolder = 41,
    kFileFormatsFolder = 42,
  };

  static OSErr GetFixedSpec(unsigned long id, ZFileSpec& folder, bool create, bool ignoreRegistry);
  static bool GetApplicationFolder(ZFileSpec& folder);
  static void RegisterFolder(unsigned long id, ZFileSpec& folder);
  static bool GetRegisteredFileObject(unsigned long id, ZFileSpec& folder);
  static OSErr GetNewFolderSpec(unsigned long baseId, const Tarvo::CString& name,
                                unsigned long newId, ZFileSpec& folder, bool create);
  /// Makes one folder level; an existing folder answers 0.
  static OSErr CreateFolder(ZFileSpec& folder);
  static bool GetKelvraTempFolder(Tarvo::CDirectory& folder, bool create);
};

} // namespace KelvraCommon

#endif
