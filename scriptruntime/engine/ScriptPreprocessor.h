//===- scriptruntime/engine/ScriptPreprocessor.h - Script text before compiling ===//
//
// Prepares a script's text for the compiler, line by line:
//   - a line whose first non-blank character is "#" is a directive and
//     becomes an empty line ("#target", "#targetengine", "#script" and any
//     other), except
//   - '#include "file"' (or 'file'), which is replaced by the text of that
//     file, itself prepared the same way. The file is looked for along the
//     include path, then in the including file's folder; an absolute name
//     is taken as it is. Includes nest at most 32 deep, and a file that is
//     already being included is refused.
// The line map gives, for each line of the result, the file and line (both
// counted from 0) it came from, so that errors name the right place.
//
// File access goes through a Reader, so that tests and fuzzing can give
// texts from memory. The file system's reader takes regular files only (a
// link to one included), of at most kMaxIncludeBytes: a device, a pipe or a
// folder, which could give bytes without end or block, is refused before
// anything is read from it.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_ENGINE_SCRIPTPREPROCESSOR_H
#define SCRIPTRUNTIME_ENGINE_SCRIPTPREPROCESSOR_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/String.h"

namespace RiReravi {

/// Where each line of a prepared text came from.
class LineMap {
public:
  struct Origin {
    NbCore::String file;
    int32_t line = -1;
  };
  /// The origin of line (from 0) of the prepared text; the file and line
  /// as they stand when the map has no entry for it.
  Origin lookup(int32_t line) const;
  /// Appends count lines of file starting at its line first.
  void add(const NbCore::String& file, int32_t first, int32_t count);
  int32_t lines() const { return fLines; }
  bool empty() const { return fRuns.empty(); }

private:
  struct Run {
    int32_t start; // first line of the prepared text
    int32_t count;
    int32_t first; // its line in file
    NbCore::String file;
  };
  std::vector<Run> fRuns;
  int32_t fLines = 0;
};

class ScriptPreprocessor {
public:
  /// Reads a file's text: answers false when it cannot be read, with
  /// problem set to the error's text when it says more than that the file
  /// cannot be opened.
  using Reader = std::function<bool(const NbCore::String& path, NbCore::String& text,
                                    NbCore::String& problem)>;
  /// Whether a path names a readable file.
  using Probe = std::function<bool(const NbCore::String& path)>;

  static constexpr int kMaxDepth = 32;
  /// The largest script file, included or run, the file system's reader
  /// takes.
  static constexpr int64_t kMaxIncludeBytes = 16 << 20;

  /// How a read of a script file from the file system ended.
  enum class FileRead { kRead, kCannotRead, kNotRegular, kTooLarge };
  /// Reads a regular file (or a link to one) of at most kMaxIncludeBytes,
  /// even if it grows while read, as UTF-8 text (a byte-order mark
  /// skipped). It is opened without blocking and refused before anything
  /// is read from it when it is not a regular file. Scripts that are run
  /// (ScriptContainer) are read through it too.
  static FileRead ReadScriptFile(const NbCore::String& path, NbCore::String& text);
  /// The file system's reader: ReadScriptFile, with the include's texts.
  static bool ReadIncludeFile(const NbCore::String& path, NbCore::String& text,
                              NbCore::String& problem);

  /// Reads from the file system.
  ScriptPreprocessor();
  ScriptPreprocessor(Reader reader, Probe probe);

  void setIncludePath(std::vector<NbCore::String> folders) { fIncludePath = std::move(folders); }
  const std::vector<NbCore::String>& includePath() const { return fIncludePath; }

  /// Prepares text that came from file (may be empty for text without a
  /// file). On failure answers false with error set (its source and line
  /// at the directive that failed).
  bool process(const NbCore::String& text, const NbCore::String& file, NbCore::String& out,
               LineMap& map, NbCore::Error& error);

private:
  bool processFile(const NbCore::String& text, const NbCore::String& file, int depth,
                   std::vector<NbCore::String>& open, NbCore::String& out, LineMap& map,
                   NbCore::Error& error);
  bool resolve(const NbCore::String& name, const NbCore::String& including, NbCore::String& path) const;

  Reader fReader;
  Probe fProbe;
  std::vector<NbCore::String> fIncludePath;
};

} // namespace RiReravi

#endif
