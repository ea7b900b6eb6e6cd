//===- platform/app/PlatDesktop.cpp - Applications that open files --------===//

#include "platform/app/PlatDesktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <thread>

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>

#include "platform/app/PlatLaunch.h"
#include "platform/fs/PlatFS.h"

// Finds, reads and starts desktop applications by the freedesktop conventions. ReadIni feeds both
// parsers; CollectAssociations merges the association files into lists of desktop ids, and
// FindDesktopEntry turns an id into the path of an entry that LoadDesktopEntry accepts. For a
// start, ExpandExec makes an argument list from the Exec line and the documents, and Spawn hands
// it to the system without a shell. No result is kept here between calls: files and environment
// are read anew each time.
extern char** environ;

namespace plat::app {

namespace {

// Text helpers ---------------------------------------------------------------

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The escapes of a string value: \s \n \t \r \\ (others stay as they are).
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
    case 's': out += ' '; break;
    case 'n': out += '\n'; break;
    case 't': out += '\t'; break;
    case 'r': out += '\r'; break;
    case '\\': out += '\\'; break;
    // An unknown pair keeps its backslash, so a \" in an Exec value survives this pass and reaches
    // the quoting rules of ExpandExec. Four backslashes inside quotes become two here and one
    // there.
    default: out += '\\'; out += s[i];
    }
  }
  return out;
}

// A ";"-separated list ("\;" is a semicolon in an item); empty items go.
std::vector<std::string> SplitList(std::string_view s) {
  std::vector<std::string> out;
  std::string item;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only the escaped semicolon is resolved while splitting; the other escapes wait until the
    // item is complete. The text a\;b;;c gives the items "a;b" and "c".
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == ';') {
      item += ';';
      ++i;
    } else if (s[i] == ';') {
      if (!Trim(item).empty())
        out.push_back(Unescape(Trim(item)));
      item.clear();
    } else {
      item += s[i];
    }
  }
  if (!Trim(item).empty())
    out.push_back(Unescape(Trim(item)));
  return out;
}

// Calls group(name) at each "[name]" line (answering false ends the
// reading) and line(key, value) for each "key=value" line; "#" comments and
// blank lines are skipped.
template <typename GroupFn, typename LineFn>
void ReadIni(std::string_view text, GroupFn group, LineFn line) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    raw = Trim(raw);
    if (raw.empty() || raw.front() == '#')
      continue;
    if (raw.front() == '[') {
      const std::size_t close = raw.find(']');
      // A header without its closing bracket is reported as an empty name. Both parsers then
      // ignore the lines under it, instead of counting them to the group before.
      if (!group(close == std::string_view::npos ? std::string_view() : raw.substr(1, close - 1)))
        return;
      continue;
    }
    // The first "=" splits the line and later ones stay in the value: Exec=env A=1 app gives the
    // key Exec and the value "env A=1 app".
    const std::size_t eq = raw.find('=');
    if (eq == std::string_view::npos)
      continue;
    line(Trim(raw.substr(0, eq)), Trim(raw.substr(eq + 1)));
  }
}

// Locale forms in the order Name[...] keys are tried.
std::vector<std::string> LocaleForms(std::string_view locale) {
  // The modifier is cut off first because it follows the charset, which is dropped. For
  // sr_RS.UTF-8@latin the forms are sr_RS@latin, sr_RS, sr@latin and sr; for C or POSIX there are
  // none, so only the plain Name can match.
  std::string_view lang = locale, country, modifier;
  if (std::size_t at = lang.find('@'); at != std::string_view::npos) {
    modifier = lang.substr(at + 1);
    lang = lang.substr(0, at);
  }
  if (std::size_t dot = lang.find('.'); dot != std::string_view::npos)
    lang = lang.substr(0, dot);
  if (std::size_t us = lang.find('_'); us != std::string_view::npos) {
    country = lang.substr(us + 1);
    lang = lang.substr(0, us);
  }
  std::vector<std::string> forms;
  if (lang.empty() || lang == "C" || lang == "POSIX")
    return forms;
  const std::string l(lang), c(country), m(modifier);
  if (!c.empty() && !m.empty())
    forms.push_back(l + "_" + c + "@" + m);
  if (!c.empty())
    forms.push_back(l + "_" + c);
  if (!m.empty())
    forms.push_back(l + "@" + m);
  forms.push_back(l);
  return forms;
}

std::string UserLocale() {
  // The first variable that is set and not empty wins, so LC_ALL overrides the other two.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v != nullptr && *v != '\0')
      return v;
  return "C";
}

// XDG folders -----------------------------------------------------------------

std::string HomeRelative(const char* var, const char* fallback) {
  // A relative value counts as unset. The result is empty when HOME is no absolute path either, so
  // callers must test for that before they append to it, or they would get a folder under the
  // root.
  if (const char* v = std::getenv(var); v != nullptr && v[0] == '/')
    return v;
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? std::string(home) + fallback : std::string();
}

// The absolute entries of a ":"-separated variable, or of the fallback.
std::vector<std::string> PathList(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // The fallback stands in only for an unset or empty variable. One that holds nothing but
  // relative entries gives an empty list.
  std::string_view s = v != nullptr && *v != '\0' ? v : fallback;
  std::vector<std::string> out;
  while (!s.empty()) {
    const std::size_t colon = s.find(':');
    std::string_view item = s.substr(0, colon);
    if (!item.empty() && item.front() == '/')
      out.emplace_back(item);
    s = colon == std::string_view::npos ? std::string_view() : s.substr(colon + 1);
  }
  return out;
}

std::vector<std::string> ApplicationFolders() {
  // The order matters: the user's folder comes first, and since FindDesktopEntry stops at the
  // first file found, a user's entry takes the place of a system entry with the same id.
  std::vector<std::string> out;
  if (std::string home = HomeRelative("XDG_DATA_HOME", "/.local/share"); !home.empty())
    out.push_back(home + "/applications");
  for (const std::string& d : PathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
    out.push_back(d + "/applications");
  return out;
}

// Every mimeapps.list to read, the most important first.
std::vector<std::string> MimeAppsFiles() {
  std::vector<std::string> desktops;
  if (const char* v = std::getenv("XDG_CURRENT_DESKTOP"); v != nullptr) {
    std::string_view s = v;
    while (!s.empty()) {
      const std::size_t colon = s.find(':');
      std::string d(s.substr(0, colon));
      for (char& c : d)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!d.empty() && d.find('/') == std::string::npos)
        desktops.push_back(d);
      s = colon == std::string_view::npos ? std::string_view() : s.substr(colon + 1);
    }
  }
  std::vector<std::string> folders;
  if (std::string home = HomeRelative("XDG_CONFIG_HOME", "/.config"); !home.empty())
    folders.push_back(home);
  for (const std::string& d : PathList("XDG_CONFIG_DIRS", "/etc/xdg"))
    folders.push_back(d);
  for (const std::string& d : ApplicationFolders())
    folders.push_back(d);
  std::vector<std::string> files;
  // The folder outranks the desktop name. With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME", each
  // folder gives ubuntu-mimeapps.list, gnome-mimeapps.list and mimeapps.list, in that order,
  // before the next folder's files.
  for (const std::string& f : folders) {
    for (const std::string& d : desktops)
      files.push_back(f + "/" + d + "-mimeapps.list");
    files.push_back(f + "/mimeapps.list");
  }
  return files;
}

MimeAppsGroups ReadGroups(const std::string& path) {
  MimeAppsGroups groups;
  std::string text;
  if (fs::ReadSmallFile(path, text, kMaxDesktopFileBytes))
    ParseMimeAppsList(text, groups);
  return groups;
}

// The pointer leads into groups and is good only as long as that map lives unchanged. Null means
// that the group or the type is not listed.
const std::vector<std::string>* IdsOf(const MimeAppsGroups& groups, const char* group,
                                      const std::string& mimeType) {
  auto g = groups.find(group);
  if (g == groups.end())
    return nullptr;
  auto t = g->second.find(mimeType);
  return t == g->second.end() ? nullptr : &t->second;
}

bool IsRegularFile(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts as one.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool ProgramInstalled(const std::string& program) {
  // A name with a slash is tested as a path and not looked up in PATH, the same distinction Spawn
  // makes when it starts a program.
  if (program.find('/') != std::string::npos)
    return IsExecutableFile(program);
  for (const std::string& d : PathList("PATH", "/usr/local/bin:/usr/bin:/bin"))
    if (IsExecutableFile(d + "/" + program))
      return true;
  return false;
}

bool ValidDesktopId(std::string_view id) {
  // More than 8 characters means that something must stand before the ".desktop" suffix.
  return id.size() > 8 && id.substr(id.size() - 8) == ".desktop" && id.front() != '.' &&
         id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

// The first file of id in folder, also as "a/b.desktop" for "a-b.desktop".
std::string FindIn(const std::string& folder, std::string_view id, int depth) {
  const std::string direct = folder + "/" + std::string(id);
  if (IsRegularFile(direct))
    return direct;
  if (depth >= 8)
    return std::string();
  // Each dash is tried as a folder separator, from the left, and the rest of the id is searched
  // below. For a-b-c.desktop the tries after the direct one are a/b-c.desktop, a/b/c.desktop and
  // a-b/c.desktop. The depth limit bounds the recursion for ids with many dashes.
  for (std::size_t dash = id.find('-'); dash != std::string_view::npos;
       dash = id.find('-', dash + 1)) {
    const std::string sub = folder + "/" + std::string(id.substr(0, dash));
    struct stat st;
    if (dash > 0 && ::stat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string found = FindIn(sub, id.substr(dash + 1), depth + 1);
      if (!found.empty())
        return found;
    }
  }
  return std::string();
}

// Only puts the working folder in front: links and ".." stay in the path. An empty result stands
// for an empty path or an unreadable working folder, and callers take it as a failure.
std::string Absolute(const std::string& path) {
  if (path.empty() || path.front() == '/')
    return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return std::string();
  return std::string(cwd) + "/" + path;
}

// Starts argv[0] (searched in PATH when it has no "/"); true when it started.
bool Spawn(const std::vector<std::string>& args, const LaunchOptions& options = LaunchOptions()) {
  if (args.empty() || args.front().empty())
    return false;
  // posix_spawn wants pointers to writable strings. The copy owns them and argv points into it, so
  // the copy must stay unchanged until the call has been made.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  if (::posix_spawnattr_init(&attr) != 0)
    return false;
  sigset_t none, defaults;
  // A signal mask and ignored signals pass through exec. The empty mask and the default SIGPIPE
  // keep the new program from inheriting what this process or the calling thread has set.
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.newSession)
    flags |= POSIX_SPAWN_SETSID;
  ::posix_spawnattr_setflags(&attr, flags);
  posix_spawn_file_actions_t actions;
  // The flag also records that actions was initialised: only then may it be passed on and
  // destroyed.
  const bool nullInput = options.stdinFromNull && ::posix_spawn_file_actions_init(&actions) == 0;
  if (nullInput)
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const bool search = args.front().find('/') == std::string::npos;
  const posix_spawn_file_actions_t* fileActions = nullInput ? &actions : nullptr;
  const int rc = search ? ::posix_spawnp(&pid, argv[0], fileActions, &attr, argv.data(), environ)
                        : ::posix_spawn(&pid, argv[0], fileActions, &attr, argv.data(), environ);
  if (nullInput)
    ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  if (rc != 0)
    return false;
  // Written only while it is still 0, so when LaunchApplication starts the program once per
  // document, the caller gets the first process id.
  if (options.processId != nullptr && *options.processId == 0)
    *options.processId = pid;
  // A child that nobody waits for stays a zombie, so a detached thread collects it and drops its
  // exit status. The thread may outlive this call and therefore holds pid by value. The loop
  // repeats only when a signal interrupts the wait.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool EndsWithDesktop(const std::string& path) {
  return path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0;
}

} // namespace

// Parsing ----------------------------------------------------------------------

bool ParseDesktopEntry(std::string_view text, std::string_view locale, DesktopEntry& entry) {
  entry = DesktopEntry();
  const std::vector<std::string> forms = LocaleForms(locale);
  // A lower rank is better. With the forms de_DE and de it starts at 3, a plain Name sets 2,
  // Name[de] sets 1 and Name[de_DE] sets 0. A plain Name is taken only while the rank is above 2,
  // so it can't replace a translated one.
  std::size_t bestName = forms.size() + 1; // rank of the Name taken
  bool inGroup = false, seen = false;
  ReadIni(
      text,
      [&](std::string_view group) {
        if (seen && inGroup)
          return false; // the entry's group ends at the next one
        inGroup = group == "Desktop Entry";
        seen = seen || inGroup;
        return true;
      },
      [&](std::string_view key, std::string_view value) {
        if (!inGroup)
          return;
        if (key == "Type")
          entry.type = Unescape(value);
        else if (key == "Exec")
          entry.exec = Unescape(value);
        else if (key == "TryExec")
          entry.tryExec = Unescape(value);
        else if (key == "Icon")
          entry.icon = Unescape(value);
        else if (key == "Hidden")
          entry.hidden = value == "true";
        else if (key == "NoDisplay")
          entry.noDisplay = value == "true";
        else if (key == "MimeType")
          entry.mimeTypes = SplitList(value);
        else if (key == "Name" && bestName > forms.size()) {
          entry.name = Unescape(value);
          bestName = forms.size();
        } else if (key.size() > 6 && key.substr(0, 5) == "Name[" && key.back() == ']') {
          // Cuts the locale out of the brackets: Name[de] has 8 characters, so 2 are taken from
          // index 5.
          const std::string_view form = key.substr(5, key.size() - 6);
          // Looks only at ranks better than the one held. The order of the Name lines in the file
          // therefore doesn't matter, and of two lines with the same locale the first stays.
          for (std::size_t i = 0; i < forms.size() && i < bestName; ++i) {
            if (forms[i] == form) {
              entry.name = Unescape(value);
              bestName = i;
              break;
            }
          }
        }
      });
  // The group's header alone is enough for true; whether type and Exec are usable is left to
  // LoadDesktopEntry.
  return seen;
}

void ParseMimeAppsList(std::string_view text, MimeAppsGroups& groups) {
  std::string current;
  ReadIni(
      text,
      [&](std::string_view group) {
        current.assign(group);
        return true;
      },
      [&](std::string_view key, std::string_view value) {
        if (current.empty() || key.empty())
          return;
        // Ids are appended, so a key that occurs twice in a group joins its lists, and a map that
        // already holds groups is added to rather than replaced.
        std::vector<std::string>& ids = groups[current][std::string(key)];
        for (std::string& id : SplitList(value))
          ids.push_back(std::move(id));
      });
}

bool ExpandExec(std::string_view exec, const std::vector<std::string>& documents,
                const DesktopEntry& entry, const std::string& entryPath,
                std::vector<std::string>& argv, unsigned* codesUsed) {
  argv.clear();
  unsigned codes = 0;
  std::string arg;
  bool hasArg = false;                            // something (maybe "") was given
  bool touched = false;                           // anything at all was read for this one
  bool coded = false;                             // a field code other than %% was expanded
  bool bad = false;                               // the program would come from a code
  bool quoted = false;                            // inside "..."
  const std::vector<std::string>* list = nullptr; // a standalone %F/%U/%f/%u
  std::vector<std::string> icon;
  // Holds at most one document, so a standalone %f or %u can be handled as a list like %F. Without
  // documents it is empty and the argument disappears.
  std::vector<std::string> first;
  if (!documents.empty())
    first.push_back(documents.front());
  if (!entry.icon.empty())
    icon = {"--icon", entry.icon};
  // Ends the current word, at unquoted white space and once after the last character. A list adds
  // one argument per element, possibly none; otherwise the text is added if there was any, where
  // "" counts as an empty argument.
  auto finish = [&] {
    // The program must be written out in the Exec line: a first word made from a field code, such
    // as %c or %f, spoils the whole line. A first word that merely vanishes, such as an unknown
    // code, does not, and the next word becomes the program.
    if (argv.empty() && (list != nullptr || coded) && (hasArg || list != nullptr))
      bad = true;
    if (list != nullptr)
      argv.insert(argv.end(), list->begin(), list->end());
    else if (hasArg)
      argv.push_back(arg);
    arg.clear();
    hasArg = touched = coded = false;
    list = nullptr;
  };
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Inside quotes white space doesn't end the word, a backslash takes the next character as it
    // is, and of the codes only %% is resolved: "%f" stays as those two characters.
    if (quoted) {
      touched = true;
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        arg += exec[++i];
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        arg += '%';
        ++i;
      } else {
        arg += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      finish();
      continue;
    }
    if (c == '"') {
      quoted = true;
      hasArg = touched = true;
      continue;
    }
    // A percent sign at the very end has no code after it and is kept as text. So is a backslash
    // outside quotes.
    if (c != '%' || i + 1 == exec.size()) {
      arg += c;
      hasArg = touched = true;
      continue;
    }
    const char code = exec[++i];
    // True when the code is the whole word. Then %f becomes an argument of its own or none at all,
    // while --file=%f with the document /a b gives the single argument "--file=/a b". A %F inside
    // a longer word adds nothing.
    const bool alone = !touched && (i + 1 == exec.size() || exec[i + 1] == ' ' ||
                                    exec[i + 1] == '\t' || exec[i + 1] == '\n');
    touched = true;
    coded = coded || code != '%';
    switch (code) {
    case '%':
      arg += '%';
      hasArg = true;
      break;
    case 'f':
    case 'u':
      // Noted even when there is no document to insert, since the codes describe what the line can
      // take and not what it was given.
      codes |= kExecOneDocument;
      if (alone)
        list = &first;
      else if (!first.empty()) {
        arg += first.front();
        hasArg = true;
      }
      break;
    case 'F':
    case 'U':
      codes |= kExecAllDocuments;
      if (alone)
        list = &documents;
      break;
    case 'i':
      if (alone)
        list = &icon;
      else if (!entry.icon.empty()) {
        arg += entry.icon;
        hasArg = true;
      }
      break;
    case 'c':
      arg += entry.name;
      hasArg = true;
      break;
    case 'k':
      arg += entryPath;
      hasArg = true;
      break;
    default: // deprecated and unknown codes vanish
      break;
    }
  }
  // An unclosed quote makes the line invalid. Words read before it are still in argv, so a caller
  // must not use argv after a false.
  if (quoted)
    return false;
  finish();
  if (bad)
    return false;
  if (codesUsed != nullptr)
    *codesUsed = codes;
  // An Exec line that begins with "" has arguments but no program name, and is refused here.
  return !argv.empty() && !argv.front().empty();
}

// Entries --------------------------------------------------------------------

bool LoadDesktopEntry(const std::string& path, DesktopEntry& entry) {
  std::string text;
  if (!fs::ReadSmallFile(path, text, kMaxDesktopFileBytes))
    return false;
  if (!ParseDesktopEntry(text, UserLocale(), entry))
    return false;
  // NoDisplay is not tested here, so such an entry can still be a type's default application;
  // ApplicationsForMimeType leaves it out of its list itself.
  if (entry.hidden || entry.type != "Application" || entry.exec.empty())
    return false;
  return entry.tryExec.empty() || ProgramInstalled(entry.tryExec);
}

std::string FindDesktopEntry(std::string_view desktopId) {
  if (!ValidDesktopId(desktopId))
    return std::string();
  for (const std::string& folder : ApplicationFolders()) {
    std::string path = FindIn(folder, desktopId, 0);
    if (path.empty())
      continue;
    // The first one found stands for the id, hidden or not.
    DesktopEntry entry;
    return LoadDesktopEntry(path, entry) ? path : std::string();
  }
  return std::string();
}

// Types and associations -------------------------------------------------------

std::string MimeTypeOfFile(const std::string& path) {
  QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(QString::fromStdString(path));
  // Qt answers with its default type, application/octet-stream, when it recognises nothing. That
  // becomes an empty string, so callers can tell an unknown file from a known type.
  return type.isValid() && !type.isDefault() ? type.name().toStdString() : std::string();
}

std::vector<std::string> MimeTypesOfExtension(std::string_view extension) {
  std::vector<std::string> out;
  if (extension.empty())
    return out;
  QMimeDatabase db;
  // The lookup wants a file name, so the extension, given without its dot, is put behind a dummy
  // one: tar.gz is asked for as x.tar.gz.
  for (const QMimeType& t : db.mimeTypesForFileName(
           QStringLiteral("x.") + QString::fromUtf8(extension.data(), extension.size())))
    out.push_back(t.name().toStdString());
  return out;
}

namespace {

struct Associations {
  std::vector<std::string> defaults, added, cached; // desktop ids, in order
};

Associations CollectAssociations(const std::string& mimeType) {
  Associations a;
  std::set<std::string> removed;
  for (const std::string& file : MimeAppsFiles()) {
    const MimeAppsGroups groups = ReadGroups(file);
    if (auto ids = IdsOf(groups, "Default Applications", mimeType))
      for (const std::string& id : *ids)
        if (!removed.count(id))
          a.defaults.push_back(id);
    if (auto ids = IdsOf(groups, "Added Associations", mimeType))
      for (const std::string& id : *ids)
        if (!removed.count(id))
          a.added.push_back(id);
    // Added after this file's own lists were read, so a removal works only on less important files
    // and on the caches below. If the first file removes b.desktop and the second adds it, it
    // stays out; a file that both adds and removes it keeps it.
    if (auto ids = IdsOf(groups, "Removed Associations", mimeType))
      removed.insert(ids->begin(), ids->end());
  }
  for (const std::string& folder : ApplicationFolders()) {
    const MimeAppsGroups groups = ReadGroups(folder + "/mimeinfo.cache");
    if (auto ids = IdsOf(groups, "MIME Cache", mimeType))
      for (const std::string& id : *ids)
        if (!removed.count(id))
          a.cached.push_back(id);
  }
  return a;
}

std::string DefaultForExactType(const std::string& mimeType) {
  const Associations a = CollectAssociations(mimeType);
  // Defaults go before added associations, and those before the caches. An id whose entry is gone
  // or can't be used is passed over, so a default that was uninstalled gives way to the next
  // candidate.
  for (const auto* ids : {&a.defaults, &a.added, &a.cached})
    for (const std::string& id : *ids)
      if (std::string path = FindDesktopEntry(id); !path.empty())
        return path;
  return std::string();
}

} // namespace

std::string DefaultApplicationForMimeType(const std::string& mimeType) {
  if (mimeType.empty())
    return std::string();
  if (std::string path = DefaultForExactType(mimeType); !path.empty())
    return path;
  // The ancestors are asked only when the exact type has no usable application: a C source file,
  // text/x-csrc, can so open in an editor registered for text/plain.
  QMimeDatabase db;
  const QMimeType type = db.mimeTypeForName(QString::fromStdString(mimeType));
  if (type.isValid())
    for (const QString& parent : type.allAncestors())
      if (std::string path = DefaultForExactType(parent.toStdString()); !path.empty())
        return path;
  return std::string();
}

std::vector<std::string> ApplicationsForMimeType(const std::string& mimeType) {
  std::vector<std::string> out;
  if (mimeType.empty())
    return out;
  const Associations a = CollectAssociations(mimeType);
  std::set<std::string> seen;
  for (const auto* ids : {&a.defaults, &a.added, &a.cached}) {
    for (const std::string& id : *ids) {
      // The first appearance of an id fixes its place, and an id that fails below isn't tried
      // again. Ancestor types are not consulted, so the list can be empty although
      // DefaultApplicationForMimeType finds something.
      if (!seen.insert(id).second)
        continue;
      const std::string path = FindDesktopEntry(id);
      DesktopEntry entry;
      if (!path.empty() && LoadDesktopEntry(path, entry) && !entry.noDisplay)
        out.push_back(path);
    }
  }
  return out;
}

std::string ApplicationDisplayName(const std::string& path) {
  if (path.empty())
    return std::string();
  // Parses the entry directly instead of through LoadDesktopEntry, so a hidden entry, or one whose
  // program is missing, still shows its proper name.
  if (EndsWithDesktop(path)) {
    std::string text;
    DesktopEntry entry;
    if (fs::ReadSmallFile(path, text, kMaxDesktopFileBytes) &&
        ParseDesktopEntry(text, UserLocale(), entry) && !entry.name.empty())
      return entry.name;
  }
  std::string_view leaf = path;
  // The name is what remains without folder and last extension: /opt/Tool.app/ gives Tool and
  // tool-2.1.bin gives tool-2.1. A leading dot is no extension, so .profile stays whole.
  while (leaf.size() > 1 && leaf.back() == '/')
    leaf.remove_suffix(1);
  if (std::size_t slash = leaf.rfind('/'); slash != std::string_view::npos)
    leaf.remove_prefix(slash + 1);
  if (std::size_t dot = leaf.rfind('.'); dot != std::string_view::npos && dot > 0)
    leaf = leaf.substr(0, dot);
  return std::string(leaf);
}

// Starting programs ------------------------------------------------------------

bool LaunchApplication(const std::string& applicationPath,
                       const std::vector<std::string>& documents) {
  return LaunchApplication(applicationPath, documents, LaunchOptions());
}

bool LaunchApplication(const std::string& applicationPath,
                       const std::vector<std::string>& documents, const LaunchOptions& options) {
  // Cleared before the first return, so a failed start leaves 0. Spawn also relies on this,
  // because it writes the id only over a 0.
  if (options.processId != nullptr)
    *options.processId = 0;
  const auto withExtras = [&](std::vector<std::string> argv) {
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    return argv;
  };
  std::vector<std::string> docs;
  for (const std::string& d : documents)
    if (!d.empty())
      if (std::string a = Absolute(d); !a.empty())
        docs.push_back(std::move(a));
  const std::string app = Absolute(applicationPath);
  if (app.empty())
    return false;
  // Anything but a desktop entry is started as a program itself, once, with all documents as
  // arguments and the extra arguments behind them.
  if (!EndsWithDesktop(app)) {
    if (!IsExecutableFile(app))
      return false;
    std::vector<std::string> args{app};
    args.insert(args.end(), docs.begin(), docs.end());
    return Spawn(withExtras(std::move(args)), options);
  }
  DesktopEntry entry;
  if (!LoadDesktopEntry(app, entry))
    return false;
  std::vector<std::string> argv;
  unsigned codes = 0;
  if (!ExpandExec(entry.exec, docs, entry, app, argv, &codes))
    return false;
  // A program that takes one document at a time gets one start for each.
  if (docs.size() <= 1 || (codes & kExecOneDocument) == 0 || (codes & kExecAllDocuments) != 0)
    return Spawn(withExtras(std::move(argv)), options);
  // With three documents, an Exec line "view %f" is expanded and started three times. The answer
  // is true when at least one start worked, and a success doesn't keep the remaining documents
  // from being started.
  bool started = false;
  for (const std::string& d : docs)
    if (ExpandExec(entry.exec, {d}, entry, app, argv))
      started = Spawn(withExtras(argv), options) || started;
  return started;
}

bool OpenItem(const std::string& path) {
  const std::string item = Absolute(path);
  struct stat st;
  if (item.empty() || ::stat(item.c_str(), &st) != 0)
    return false;
  // The desktop's opener may start a launcher or a program itself.
  if (IsForeignProgram(item))
    return false;
  if (EndsWithDesktop(item) && S_ISREG(st.st_mode))
    return LaunchApplication(item, {});
  // True means only that xdg-open was started; whether it could open the item is not known here.
  return Spawn({"xdg-open", item});
}

namespace {

/// Whether the folder (resolved) is an applications folder or one below
/// it, or a folder of $PATH.
bool IsApplicationFolder(const std::string& folder) {
  // Both sides are compared as resolved paths, so an applications folder reached through a link
  // still matches. A folder that doesn't exist resolves to "" and is skipped.
  const auto real = [](const std::string& d) {
    char r[PATH_MAX];
    return ::realpath(d.c_str(), r) != nullptr ? std::string(r) : std::string();
  };
  for (const std::string& d : ApplicationFolders()) {
    const std::string apps = real(d);
    // The added slash keeps a neighbour with the same beginning out: /usr/share/applications-old
    // is not below /usr/share/applications. Subfolders count here, but not for the folders of
    // PATH.
    if (!apps.empty() && (folder == apps || folder.compare(0, apps.size() + 1, apps + "/") == 0))
      return true;
  }
  for (const std::string& d : PathList("PATH", "/usr/local/bin:/usr/bin:/bin"))
    if (const std::string bin = real(d); !bin.empty() && folder == bin)
      return true;
  return false;
}

/// The resolved folder that holds the file, the file itself not followed.
std::string HoldingFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  char resolved[PATH_MAX];
  // Only the folder is resolved: for a link /usr/bin/x the result is the real path of /usr/bin,
  // wherever the link leads.
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

} // namespace

bool InApplicationFolder(const std::string& path) {
  const std::string item = Absolute(path);
  char resolved[PATH_MAX];
  if (item.empty() || ::realpath(item.c_str(), resolved) == nullptr)
    return false;
  // A link counts only where it lies itself: one planted in a shared
  // folder may lead to an installed program.
  if (const std::string own = HoldingFolder(item); own.empty() || !IsApplicationFolder(own))
    return false;
  // The target's folder has to qualify as well: a link in /usr/bin that leads to /opt/x/run is
  // refused unless /opt/x is itself such a folder.
  return IsApplicationFolder(HoldingFolder(resolved));
}

bool ProgramCommand(const std::string& path, std::vector<std::string>& argv) {
  argv.clear();
  // A link is judged and named by the file it leads to.
  char resolved[PATH_MAX];
  const std::string absolute = Absolute(path);
  if (absolute.empty() || ::realpath(absolute.c_str(), resolved) == nullptr)
    return false;
  const std::string item(resolved);
  if (!IsRegularFile(item))
    return false;
  if (!EndsWithDesktop(item)) {
    if (!IsExecutableFile(item))
      return false;
    argv.push_back(item);
    return true;
  }
  DesktopEntry entry;
  // Expanded without documents, so standalone document codes leave no argument. The clear after a
  // failure is needed because ExpandExec may have left words in argv.
  if (!LoadDesktopEntry(item, entry) || !ExpandExec(entry.exec, {}, entry, item, argv)) {
    argv.clear();
    return false;
  }
  return true;
}

// Gives false for an empty list or an empty program name; true tells that the program started, not
// how it ended.
bool StartCommand(const std::vector<std::string>& argv) { return Spawn(argv); }

} // namespace plat::app
