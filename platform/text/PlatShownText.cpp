//===- platform/text/PlatShownText.cpp - A record of texts shown unfinished ===//
#include "platform/text/PlatShownText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>

namespace plat::text {
namespace {

// Appends diagnostic lines about shown texts and chosen commands to files named by environment
// variables, and does nothing for a variable that is unset or empty. NoteShownText feeds two logs:
// the record of every distinct text, and the check, which keeps only texts that ShownTextFault
// objects to. Elided pairs and commands have their own files. The logs of texts and pairs each
// keep a mutex and a set of what was already written.
const char* CheckFile() {
  static const char* const path = [] {
    const char* p = std::getenv("KELVRA_SHOWN_TEXT_CHECK");
    return p != nullptr && *p != 0 ? p : nullptr;
  }();
  return path;
}

// Opens the file anew for each line, so one that a reader removed is created again. O_APPEND puts
// the line at the end whatever other writers did, and a failure is dropped silently so that
// drawing goes on.
void Append(const char* path, const std::string& line) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

// Every distinct text shown, when KELVRA_SHOWN_TEXT_RECORD names a file.
const char* RecordFile() {
  static const char* const path = [] {
    const char* p = std::getenv("KELVRA_SHOWN_TEXT_RECORD");
    return p != nullptr && *p != 0 ? p : nullptr;
  }();
  return path;
}

void Record(const char* path, std::string_view utf8) {
  static std::mutex lock;
  static std::unordered_set<std::string> noted;
  // Held until after the append, so the removal test, the set and the file stay in step between
  // threads.
  std::lock_guard<std::mutex> hold(lock);
  // The reader removed the record: what is shown from now on is noted anew.
  struct stat status;
  if (::stat(path, &status) != 0)
    noted.clear();
  if (!noted.emplace(utf8).second)
    return;
  std::string line(utf8);
  for (char& c : line)
    if (c == '\n')
      c = ' ';
  line += '\n';
  Append(path, line);
}

} // namespace

std::string_view ShownTextFault(std::string_view utf8) {
  // The first fault found is the one reported: "$$$/Menu/^0" counts as a key, not as a parameter.
  if (utf8.find("$$$/") != std::string_view::npos)
    return "a localisation key";
  // Looks at each caret with the character after it. "Page ^1" is a parameter and "^x" passes; a
  // caret at the very end has no partner and passes too.
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (utf8[i] != '^')
      continue;
    const char c = utf8[i + 1];
    if (c >= '0' && c <= '9')
      return "a parameter left unreplaced";
    if (c == '*' || c == 'D' || c == 't' || c == 'U' || c == 'n' || c == 'B' || c == 'C' || c == '[' ||
        c == ']' || c == '{' || c == '}')
      return "a string escape left unconverted";
  }
  static constexpr std::string_view kMacKeys[] = {"Cmd+", "Cmd-", "Cmd ", "\xE2\x8C\x98", "Opt+", "Option+",
                                                  "Option-", "Command +", "Command-"};
  for (std::string_view key : kMacKeys)
    if (utf8.find(key) != std::string_view::npos)
      return "a key of the other keyboard";
  return {};
}

void NoteShownText(std::string_view utf8) {
  if (const char* record = RecordFile(); record != nullptr && !utf8.empty())
    Record(record, utf8);
  const char* path = CheckFile();
  if (path == nullptr || utf8.empty())
    return;
  const std::string_view fault = ShownTextFault(utf8);
  if (fault.empty())
    return;
  static std::mutex lock;
  static std::unordered_set<std::string> noted;
  std::lock_guard<std::mutex> hold(lock);
  // Unlike the record's set, this one is not emptied when the file goes, so a faulty text is
  // reported once per process.
  if (!noted.emplace(utf8).second)
    return;
  std::string line(fault);
  line += ": ";
  line += utf8;
  for (char& c : line)
    if (c == '\n')
      c = ' ';
  line += '\n';
  Append(path, line);
}

void NoteElidedText(std::string_view whole, std::string_view shown) {
  static const char* const path = [] {
    const char* p = std::getenv("KELVRA_ELIDED_TEXT_CHECK");
    return p != nullptr && *p != 0 ? p : nullptr;
  }();
  if (path == nullptr || whole.empty() || whole == shown)
    return;
  // The whole line is the key for duplicates, so one text shortened to two different widths gives
  // two lines.
  std::string line(whole);
  line += '\t';
  line += shown;
  for (char& c : line)
    if (c == '\n')
      c = ' ';
  line += '\n';
  static std::mutex lock;
  static std::unordered_set<std::string> noted;
  std::lock_guard<std::mutex> hold(lock);
  // A reader that removed the file asks for what is drawn from then on.
  if (::access(path, F_OK) != 0)
    noted.clear();
  if (noted.emplace(line).second)
    Append(path, line);
}

void NoteChosenCommand(std::string_view id, std::string_view route) {
  static const char* const path = [] {
    const char* p = std::getenv("KELVRA_CHOSEN_COMMANDS");
    return p != nullptr && *p != 0 ? p : nullptr;
  }();
  if (path == nullptr || id.empty())
    return;
  std::string line(id);
  line += '\t';
  line += route;
  for (char& c : line)
    if (c == '\n')
      c = ' ';
  line += '\n';
  // No set here: choosing the same command twice gives two lines, which keeps the order and number
  // of choices.
  Append(path, line);
}

} // namespace plat::text
