//===- platform/app/PlatMimeApps.h - Changing the user's mimeapps.list ----===//
//
// Writes the user's own mimeapps.list ($XDG_CONFIG_HOME/mimeapps.list), the
// file whose [Default Applications] and [Added Associations] groups name
// the applications that open a MIME type (the reader is
// ParseMimeAppsList of PlatDesktop.h).
//
// A change touches the lines of one key of one group and nothing else:
// every other line, comments, blank lines and line ends included, stays
// byte for byte. The file is written to a fresh file in the same folder
// (with the old file's permissions) and renamed over the old one, so a
// failed save leaves the old file as it was.
//
// Nothing here throws. Main thread or any one thread at a time.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATMIMEAPPS_H
#define PLATFORM_APP_PLATMIMEAPPS_H

#include <string>
#include <string_view>
#include <vector>

namespace plat::app {

inline constexpr const char kDefaultApplicationsGroup[] = "Default Applications";
inline constexpr const char kAddedAssociationsGroup[] = "Added Associations";

/// text with key of group set to the desktop ids (written "a;b;", a ";" in
/// an id escaped): the first line of the key is replaced and its later
/// lines in the group dropped; a missing key is added after the group's
/// last entry; a missing group is added at the end. With ids empty every
/// line of the key in the group goes and nothing is added.
std::string SetMimeAppsEntry(std::string_view text, std::string_view group, std::string_view key,
                             const std::vector<std::string>& ids);

/// The user's mimeapps.list path; "" when there is no home for it.
std::string UserMimeAppsListPath();
/// The file's bytes; "" when it is missing or unreadable.
std::string ReadUserMimeAppsList();
/// Replaces the file with text (see the banner). False when it could not
/// be written.
bool WriteUserMimeAppsList(std::string_view text);

} // namespace plat::app

#endif
