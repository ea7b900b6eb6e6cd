//===- scriptruntime/engine/ScriptPreprocessor.cpp - Script text before compiling ===//

#include "scriptruntime/engine/ScriptPreprocessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "scriptruntime/nbcore/FileSpec.h"

namespace RiReravi {

using NbCore::String;

// LineMap -----------------------------------------------------------------------------------

LineMap::Origin LineMap::lookup(int32_t line) const {
  auto it = std::upper_bound(fRuns.begin(), fRuns.end(), line,
                             [](int32_t l, const Run& run) { return l < run.start; });
  if (it != fRuns.begin()) {
    const Run& run = *(it - 1);
    // Runs join without gaps, so this fails only for a line past the last run's end.
    if (line < run.start + run.count) {
      return Origin{run.file, run.first + (line - run.start)};
    }
  }
  return Origin{fRuns.empty() ? String() : fRuns.front().file, line};
}

void LineMap::add(const String& file, int32_t first, int32_t count) {
  // processFile flushes a count of 0 when an include is the first line or directly follows
  // another; no run is kept for it.
  if (count <= 0) {
    return;
  }
  if (!fRuns.empty()) {
    Run& last = fRuns.back();
    // Lines that carry straight on from the last run, in the same file, lengthen it instead of
    // adding a run.
    if (last.file == file && last.first + last.count == first && last.start + last.count == fLines) {
      last.count += count;
      fLines += count;
      return;
    }
  }
  fRuns.push_back(Run{fLines, count, first, file});
  fLines += count;
}

// ScriptPreprocessor ------------------------------------------------------------------------

namespace {

// U+FEFF is the byte-order mark. Counting it as blank lets a directive on the first line be seen
// in a text whose Reader left the mark in.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == 0xFEFF;
}

// The default probe only rules out folders and missing paths; whether the file is a regular one is
// settled later, by ReadScriptFile.
bool IsFile(const String& path) {
  const uint32_t a = NbCore::FileSpec(path, false).getAttributes();
  return (a & NbCore::FileSpec::kExists) && !(a & NbCore::FileSpec::kFolder);
}

// "/a/b.jsx" gives "/a". A name without a slash gives an empty string, which resolve takes as no
// folder to search.
String Folder(const String& file) {
  const std::size_t slash = file.units().rfind(u'/');
  return slash == String::npos ? String() : file.substr(0, slash);
}

String Join(const String& folder, const String& name) {
  if (folder.empty()) {
    return name;
  }
  String out = folder;
  if (out[out.length() - 1] != u'/') {
    out += u'/';
  }
  return out + name;
}

/// The quoted name of an include directive whose text follows "#include";
/// false when there is no closed quote.
bool IncludeName(const String& rest, String& name) {
  std::size_t i = 0;
  while (i < rest.length() && IsBlank(rest[i])) {
    ++i;
  }
  // Either quote opens the name, and the same one must close it. Text after the closing quote is
  // ignored.
  if (i >= rest.length() || (rest[i] != u'"' && rest[i] != u'\'')) {
    return false;
  }
  const char16_t quote = rest[i];
  const std::size_t end = rest.find(quote, i + 1);
  if (end == String::npos) {
    return false;
  }
  name = rest.substr(i + 1, end - i - 1);
  // resolve reads the name's first character, so an empty name must be refused here.
  return !name.empty();
}

} // namespace

ScriptPreprocessor::FileRead ScriptPreprocessor::ReadScriptFile(const String& path, String& text) {
  // Not blocking: opening a pipe would wait for a writer.
  const int fd = ::open(path.encode().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return FileRead::kCannotRead;
  }
  struct stat st;
  // The check is made on the open descriptor, not the path, so the file checked is the file read
  // even if the path is replaced meanwhile. A folder can be opened for reading and is turned away
  // here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileRead::kNotRegular;
  }
  // A file of exactly kMaxIncludeBytes, 16777216 bytes, still passes.
  if (st.st_size > kMaxIncludeBytes) {
    ::close(fd);
    return FileRead::kTooLarge;
  }
  // The file may grow while it is read: never past the limit.
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return FileRead::kCannotRead;
    }
    if (n == 0) {
      break;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
    // Tested after each block, so at most one buffer more than the limit is held in memory.
    if (static_cast<int64_t>(bytes.size()) > kMaxIncludeBytes) {
      ::close(fd);
      return FileRead::kTooLarge;
    }
  }
  ::close(fd);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    bytes.erase(0, 3);
  }
  text = NbCore::Encoder::get("UTF-8")->decode(bytes);
  return FileRead::kRead;
}

bool ScriptPreprocessor::ReadIncludeFile(const String& path, String& text, String& problem) {
  switch (ReadScriptFile(path, text)) {
  case FileRead::kRead:
    return true;
  case FileRead::kNotRegular:
    problem = String("The include file is not a regular file");
    return false;
  case FileRead::kTooLarge:
    problem = String("The include file is too large");
    return false;
  // problem stays as it was, and processFile falls back on its general message when it is empty.
  case FileRead::kCannotRead:
    break;
  }
  return false;
}

ScriptPreprocessor::ScriptPreprocessor() : fReader(ReadIncludeFile), fProbe(IsFile) {}

ScriptPreprocessor::ScriptPreprocessor(Reader reader, Probe probe)
    : fReader(std::move(reader)), fProbe(std::move(probe)) {}

bool ScriptPreprocessor::process(const String& text, const String& file, String& out, LineMap& map,
                                 NbCore::Error& error) {
  out = String();
  map = LineMap();
  std::vector<String> open;
  // The outer file counts as open from the start, so an include that leads back to it is refused.
  if (!file.empty()) {
    open.push_back(file);
  }
  return processFile(text, file, 0, open, out, map, error);
}

bool ScriptPreprocessor::resolve(const String& name, const String& including, String& path) const {
  if (name[0] == u'/' || name[0] == u'~') {
    path = NbCore::FileSpec(name, false).getPath();
    return fProbe(path);
  }
  // The include path is searched first, so a file there hides one of the same name beside the
  // including file.
  for (const String& folder : fIncludePath) {
    const String candidate = NbCore::FileSpec(Join(folder, name), false).getPath();
    if (fProbe(candidate)) {
      path = candidate;
      return true;
    }
  }
  const String folder = Folder(including);
  if (!folder.empty()) {
    const String candidate = NbCore::FileSpec(Join(folder, name), false).getPath();
    if (fProbe(candidate)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

bool ScriptPreprocessor::processFile(const String& text, const String& file, int depth,
                                     std::vector<String>& open, String& out, LineMap& map,
                                     NbCore::Error& error) {
  const std::u16string& units = text.units();
  std::size_t pos = 0;
  int32_t line = 0;
  int32_t runStart = 0;
  int32_t runCount = 0;
  const auto flush = [&] {
    map.add(file, runStart, runCount);
    runCount = 0;
  };
  while (pos <= units.size()) {
    std::size_t end = units.find(u'\n', pos);
    const bool last = end == std::u16string::npos;
    if (last) {
      end = units.size();
      // "a\n" gives one line, not two. An empty text has line at 0 and still gives one empty line.
      if (pos == end && line > 0) {
        break; // the text ended with a line break
      }
    }
    std::size_t lineEnd = end;
    // The carriage return is left out only for reading directives; ordinary lines are copied with
    // it.
    if (lineEnd > pos && units[lineEnd - 1] == u'\r') {
      --lineEnd;
    }
    std::size_t i = pos;
    while (i < lineEnd && IsBlank(units[i])) {
      ++i;
    }
    if (runCount == 0) {
      runStart = line;
    }
    if (i < lineEnd && units[i] == u'#') {
      const String directive = String(units.substr(i + 1, lineEnd - i - 1));
      // The word must end after "include": "#includepath" and "# include" are ordinary directives
      // and become empty lines.
      if (directive.units().rfind(u"include", 0) == 0 &&
          (directive.length() == 7 || IsBlank(directive[7]) || directive[7] == u'"' ||
           directive[7] == u'\'')) {
        String name;
        String path;
        // name is captured by reference, so the message shows its value at the time of the call.
        const auto fail = [&](int32_t code, const char* what) {
          String message = String(what) + String(": ") + name;
          error = NbCore::Error(code, message);
          error.setSource(file, line);
          return false;
        };
        if (!IncludeName(directive.substr(7), name)) {
          return fail(NbCore::kErrSyntax, "Bad include directive");
        }
        if (!resolve(name, file, path)) {
          return fail(NbCore::kErrInclude, "Cannot open the include file");
        }
        // The outer text has depth 0, so the deepest file allowed has depth 31.
        if (depth + 1 >= kMaxDepth) {
          return fail(NbCore::kErrInclude, "Includes nest too deep");
        }
        if (std::find(open.begin(), open.end(), path) != open.end()) {
          return fail(NbCore::kErrInclude, "The file includes itself");
        }
        String included;
        String problem;
        if (!fReader(path, included, problem)) {
          if (!problem.empty()) {
            name = path;
            return fail(NbCore::kErrInclude, problem.encode().c_str());
          }
          return fail(NbCore::kErrInclude, "Cannot open the include file");
        }
        // The lines gathered so far must enter the map before the included ones, or the map's
        // order would no longer match out.
        flush();
        open.push_back(path);
        if (!processFile(included, path, depth + 1, open, out, map, error)) {
          return false;
        }
        // open holds only the current chain of includes, so one file may be included twice in a
        // row.
        open.pop_back();
      } else {
        // The empty line keeps the numbering of the lines after it.
        out += u'\n';
        ++runCount;
      }
    } else {
      out += String(units.substr(pos, end - pos));
      out += u'\n';
      ++runCount;
    }
    ++line;
    if (last) {
      break;
    }
    pos = end + 1;
  }
  flush();
  return true;
}

} // namespace RiReravi
