//===- application/shell/LoginItemStandIns.h - The user's login items -----===//
//
// STAND-IN for the login-item calls of the dialogs subsystem, which will
// own them; they go when it lands. The least the shell's start at login
// needs, over the freedesktop autostart folder ($XDG_CONFIG_HOME/autostart,
// else ~/.config/autostart): one desktop entry per item, whose Exec line
// names the program it starts.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_LOGINITEMSTANDINS_H
#define APPLICATION_SHELL_LOGINITEMSTANDINS_H

#include <string>
#include <vector>

namespace KelvraUI {

/// The autostart folder; "" without a home.
std::string LoginItemFolder();
/// Writes the entry name ("<name>.desktop") that starts program, written to
/// a temporary file first; false when it could not be written.
bool AddLoginItem(const std::string& name, const std::string& program);
/// The entries of the folder and the program each one's Exec line starts.
struct LoginItem {
  std::string file;
  std::string program;
};
std::vector<LoginItem> LoginItems();
bool RemoveLoginItem(const std::string& file);

/// text as one argument of a desktop entry's Exec line: quoted when it
/// holds a reserved character, with the string escapes of the format.
std::string DesktopExecArgument(const std::string& text);
/// The first argument of an Exec line, unquoted; "" when there is none.
std::string DesktopExecProgram(const std::string& exec);

} // namespace KelvraUI

#endif
