//===- platform/app/PlatDesktop.h - Applications that open files ----------===//
//
// The desktop's answers to "which applications open this file", in place
// of the application catalogue of the earlier system. Applications are
// freedesktop desktop entries ("*.desktop" files below the "applications"
// folder of $XDG_DATA_HOME and each of $XDG_DATA_DIRS); an application's
// path is the path of its entry, its display name the entry's Name in the
// user's language.
//
//   types          MIME types from the shared MIME database (QMimeDatabase):
//                  of a file by its name and contents, of an extension by
//                  the name "x.<extension>" alone (no file is made)
//   associations   mimeapps.list files in the XDG order ($XDG_CONFIG_HOME,
//                  $XDG_CONFIG_DIRS, then the applications folders of
//                  $XDG_DATA_HOME and $XDG_DATA_DIRS; each place first as
//                  "<desktop>-mimeapps.list" for every name in
//                  $XDG_CURRENT_DESKTOP, then as "mimeapps.list"), then the
//                  mimeinfo.cache of each applications folder. A file's
//                  [Removed Associations] hides what files after it add.
//   entries        the first entry of an id found wins; one marked Hidden,
//                  or whose TryExec program is not installed, or that is
//                  not of Type Application with an Exec line, counts as not
//                  installed. NoDisplay entries still open files as
//                  defaults but are not listed among all applications.
//
// Programs start with posix_spawn and an argument vector built from the
// entry's Exec line, never through a shell: each document is one
// argument, byte for byte, as an absolute path. Items open in their
// default application through the desktop's opener, xdg-open, the same
// way. The started child is reaped in the background.
//
// Nothing here throws. Lookups read the files each time they are asked;
// the callers keep what they need.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATDESKTOP_H
#define PLATFORM_APP_PLATDESKTOP_H

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat::app {

/// The largest desktop entry, mimeapps.list or mimeinfo.cache that is read.
constexpr std::size_t kMaxDesktopFileBytes = 1u << 20;

/// The keys of a desktop entry's [Desktop Entry] group that are used.
struct DesktopEntry {
  std::string type;
  std::string name; // in the language asked for, else the plain Name
  std::string exec;
  std::string tryExec;
  std::string icon;
  bool hidden = false;
  bool noDisplay = false;
  std::vector<std::string> mimeTypes;
};

/// Reads the [Desktop Entry] group of a desktop entry's text. locale is a
/// POSIX locale name ("de_DE.UTF-8@euro"); Name[...] keys are matched as
/// the Desktop Entry specification says. False when the text has no
/// [Desktop Entry] group.
bool ParseDesktopEntry(std::string_view text, std::string_view locale, DesktopEntry& entry);

/// The groups of a mimeapps.list or mimeinfo.cache: group name -> MIME type
/// -> desktop ids in order (empty items dropped).
using MimeAppsGroups = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
/// Reads the groups of a mimeapps.list or mimeinfo.cache text.
void ParseMimeAppsList(std::string_view text, MimeAppsGroups& groups);

/// Splits an Exec line into the argument vector for documents (absolute
/// paths): %f and %u give one document (the first), %F and %U all of
/// them, %i "--icon" and the icon, %c the name, %k the entry's path, %%
/// a "%"; the deprecated codes vanish. False for a malformed line (an
/// unclosed quote, no program, a program that a field code would name). codesUsed (may be null)
/// gets the ExecCodes the line holds.
enum ExecCodes : unsigned { kExecOneDocument = 1, kExecAllDocuments = 2 };
bool ExpandExec(std::string_view exec, const std::vector<std::string>& documents,
                const DesktopEntry& entry, const std::string& entryPath,
                std::vector<std::string>& argv, unsigned* codesUsed = nullptr);

/// The path of the installed desktop entry of an id ("org.x.App.desktop";
/// "a-b.desktop" is also found as "a/b.desktop"), or "" when none is.
std::string FindDesktopEntry(std::string_view desktopId);
/// Reads and checks the entry at path in the user's language; false when
/// it cannot be read or is not an installed application.
bool LoadDesktopEntry(const std::string& path, DesktopEntry& entry);

/// The MIME type of a file by its name and contents, or "".
std::string MimeTypeOfFile(const std::string& path);
/// The MIME types of an extension by name alone, the most likely first.
std::vector<std::string> MimeTypesOfExtension(std::string_view extension);

/// The entry path of the default application of a MIME type (its parent
/// types are asked after it), or "".
std::string DefaultApplicationForMimeType(const std::string& mimeType);
/// The entry paths of every listed application of the MIME type: the
/// defaults, then the added associations, then mimeinfo.cache, each once.
std::vector<std::string> ApplicationsForMimeType(const std::string& mimeType);

/// The display name of an application path: an entry's Name, else the
/// last segment without its extension.
std::string ApplicationDisplayName(const std::string& path);

/// How LaunchApplication starts a program besides its documents.
struct LaunchOptions {
  /// Given after the documents, each one argument, byte for byte.
  std::vector<std::string> arguments;
  /// In a session of its own (setsid), so that it outlives the starter's
  /// terminal and process group.
  bool newSession = false;
  /// Standard input from /dev/null.
  bool stdinFromNull = false;
  /// Gets the started process's id (the first, when a program that takes
  /// one document at a time starts once for each); may be null.
  int* processId = nullptr;
};

/// Starts the application (a desktop entry, or an executable file) with
/// the documents (made absolute; empty ones skipped). True when the
/// program started.
bool LaunchApplication(const std::string& applicationPath,
                       const std::vector<std::string>& documents);
bool LaunchApplication(const std::string& applicationPath,
                       const std::vector<std::string>& documents, const LaunchOptions& options);
/// Opens an item (made absolute) in its default application through
/// xdg-open; a desktop entry is started itself. A launcher or program
/// outside the application folders (IsForeignProgram) is never opened
/// this way: false. True when the program started.
bool OpenItem(const std::string& path);

/// Whether the file lies in a folder where the system or the user installs
/// programs: an applications folder of $XDG_DATA_HOME or $XDG_DATA_DIRS, or
/// a folder below one, or a folder of $PATH. A link counts only when both
/// the link itself and the file it leads to lie in such folders.
bool InApplicationFolder(const std::string& path);
/// The command that starting a program file runs: a desktop entry's Exec
/// line without documents, or the executable itself (the file a link leads
/// to). False for a file that starts nothing.
bool ProgramCommand(const std::string& path, std::vector<std::string>& argv);
/// Starts argv as it stands (argv[0] searched in $PATH when it has no
/// "/"); true when it started.
bool StartCommand(const std::vector<std::string>& argv);

} // namespace plat::app

#endif
