//===- application/shell/LoginItems.h - The user's login items ------------===//
//
// The programs that start when the user logs in, listed, added and removed
// in the freedesktop autostart folders in place of the system's login-item
// service. An item is a desktop entry ("*.desktop") of
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart) or of the
// "autostart" folder of each of $XDG_CONFIG_DIRS (else /etc/xdg); its path
// is the program its Exec line starts.
//
//   order      items are listed by entry file name; an entry of the user's
//              folder hides one of the same name in a later folder, and an
//              entry marked Hidden=true (the format's "deleted") lists
//              nothing. Positions are those of this list.
//   hidden     an item that starts without showing a window carries
//              X-Kelvra-StartHidden=true (never Hidden=true).
//   writing    entries are written to a temporary name in the user's
//              folder and renamed over the old one. Removing an item of a
//              system folder writes a user entry of its name marked
//              Hidden=true, which the format defines as removing it.
//
// Results are the platform's result codes: 0, -43 (no such file), -1719
// (no item at that position) or the file system's error. Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_LOGINITEMS_H
#define APPLICATION_SHELL_LOGINITEMS_H

#include <cstdint>
#include <string>
#include <vector>

namespace KelvraUI {

/// One login item.
struct LoginItemInfo {
  std::string path;  // the program it starts
  bool hidden = false;
  std::string entry; // the desktop entry's file
};

constexpr int32_t kLoginItemNoSuchPosition = -1719;

/// The user's autostart folder; "" without a home.
std::string LoginItemFolder();
/// Every login item, in position order; 0 or the error of the user's
/// folder (a folder that is not there lists no items).
int32_t LIAECopyLoginItems(std::vector<LoginItemInfo>& items);
/// Adds an item that starts the program at path, hidden as asked, as the
/// entry "<entryName>.desktop" (the program's file name when empty),
/// replacing an entry of that name. -43 and nothing written when path is
/// not an existing file.
int32_t LIAEAddRefAtEnd(const std::string& path, bool hide, const std::string& entryName = std::string());
/// As LIAEAddRefAtEnd for a "file://" address or a path; -43 for any
/// other address and for one that names no file.
int32_t LIAEAddURLAtEnd(const std::string& url, bool hide, const std::string& entryName = std::string());
/// Removes the item at position index (from 0).
int32_t LIAERemove(int64_t index);

/// text as one argument of a desktop entry's Exec line: quoted when it
/// holds a reserved character, with the string escapes of the format.
std::string DesktopExecArgument(const std::string& text);
/// The first argument of an Exec line, unquoted; "" when there is none.
std::string DesktopExecProgram(const std::string& exec);

} // namespace KelvraUI

#endif
