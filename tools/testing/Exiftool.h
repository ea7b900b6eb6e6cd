// Exiftool.h - exiftool's answers to a test without a start for each.
//
// Tests read back and prepare files with exiftool, dozens of times a test:
// each start of the program costs about a tenth of a second of processor
// time, more than most reads. Exiftool() hands its arguments to one exiftool
// kept open for the process (-stay_open, arguments on a pipe), which runs
// each command as if it had been started for it: the same output on
// stdout and on stderr, and the same exit status.
//
// A session belongs to the process that started it and to the environment
// and working folder it was started in: a forked child, or a call after a
// test changed the environment (HOME, TZ, ...) or the working folder, gets
// a session of its own, started afresh. The session ends when the process
// exits, and with the thread that started it when that ends first (a
// later call starts another).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelvra_testing {

struct ExiftoolResult {
  std::string out;  // what the command wrote to stdout
  std::string err;  // and to stderr
  int status = -1;  // its exit status (-1: exiftool could not be run)
};

/// Runs exiftool with ARGS, its command line after the program's name.
/// Given a TIMEOUT, a command that has not answered within it ends its
/// session (killed, as a tool run for it would be): status -1.
ExiftoolResult Exiftool(const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

/// The arguments of COMMAND, a shell command line, when it runs exiftool and
/// nothing else: words, plain or quoted ('...', "..." without $ or `, and
/// backslashes), and no redirection, pipe, list, variable, pattern, tilde
/// or comment. None otherwise, and for an argument "-" (standard input).
std::optional<std::vector<std::string>> ExiftoolArguments(const std::string& command);

/// What becomes of a shell command's stderr.
enum class ErrTo { Output, Discard, Stderr };

/// COMMAND as /bin/sh runs it (popen), exiftool's through Exiftool(): what
/// it wrote to stdout, with what it wrote to stderr before that when ERR
/// is Output (as "2>&1" does with exiftool, whose stderr is unbuffered).
std::string ShellOutput(const std::string& command, ErrTo err);

/// COMMAND as std::system runs it, exiftool's through Exiftool(): its
/// output goes to this process's stdout and stderr; its wait status.
int System(const std::string& command);

} // namespace kelvra_testing
