//===- tools/road/RoadProgram.h - The programs under test, started whole --===//
//
// A program of the build (bin/kelvra, bin/fetchora) started as a person
// starts it: on the test's display, with a HOME and XDG folders of its own
// (nothing of the developer's settings, caches or desktop), its output kept
// in a log that the test reads for complaints once it ends.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADPROGRAM_H
#define TOOLS_ROAD_ROADPROGRAM_H

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadInput.h"
#include "tools/road/RoadProcess.h"

namespace road {

/// The build's bin/ folder: $KELVRA_ROAD_BIN, else the tree these tests
/// were built in.
std::string BinFolder();

/// A user's private folders under ROOT: home, its config, data and cache
/// folders and a 0700 runtime folder. They last across program runs, so a
/// second start finds what the first left. The user is ProgramUser(); each
/// program started as it is first given WORKSPACE (ROOT when empty): the
/// test's folder, with the files the test made for it.
struct Home {
  explicit Home(const std::string& root, const std::string& workspace = {});
  std::string root, home, config, data, cache, runtime;
  /// The folder the user is given whole.
  std::string workspace;
  /// Whom the programs of this home run as.
  User user;
  /// Gives the workspace to the user (GiveTo): what the test made there
  /// since becomes the user's.
  void Give() const { GiveTo(user, workspace); }
  /// Where the programs note each text they show unfinished (an escape,
  /// parameter or key left in it); see ShownTextFaults.
  std::string shownTexts;
  /// The lines noted there so far: each a fault and the text.
  std::vector<std::string> ShownTextFaults() const;
  /// Where the programs note each text drawn shortened to fit its box.
  std::string elidedTexts;
  /// The texts noted there so far: the whole text and the text drawn.
  std::vector<std::pair<std::string, std::string>> ElidedTexts() const;
  /// Where the programs note each command chosen, "id<TAB>route" a line
  /// (tools/road/RoadCensus.h).
  std::string chosenCommands;
  /// Variables a test adds to the programs' environment.
  Environment extra;
  /// The program's environment on DISPLAY.
  Environment For(const Display& display) const;
};

class Program {
public:
  /// Starts ARGV (ARGV[0] a name in BinFolder() or a path) on DISPLAY as the
  /// user of HOME (given its workspace first), its output in LOG. WRAPPER,
  /// when given, runs before it as the tests' own user (a command that ends
  /// by running what follows it).
  Program(const Display& display, const Home& home, std::vector<std::string> argv, const std::string& log,
          std::vector<std::string> wrapper = {});

  Process& Proc() { return process_; }
  pid_t Pid() const { return process_.Pid(); }
  const std::string& LogPath() const { return log_; }
  std::string Log() const { return ReadFile(log_); }
  /// Lines of the log that say something went wrong: a sanitizer's report,
  /// a runtime error, a database table marked as crashed, an assertion.
  std::vector<std::string> Complaints() const;
  /// Waits up to TIMEOUT for the program to end. When it does not, writes
  /// what each thread of it and of its helpers is doing into its log, then
  /// stops them: the ending says hung.
  Ending End(std::chrono::milliseconds timeout);
  /// Whether it still runs.
  bool Running() { return process_.Running(); }

private:
  std::string log_;
  Process process_;
};

/// The lines of a program's output LOG that say something went wrong, as
/// Program::Complaints reads them.
std::vector<std::string> ComplaintsIn(const std::string& log);

/// Holds a program still (SIGSTOP) while it lives, as a busy machine may
/// hold it between two events, and lets it go on (SIGCONT) when it ends.
class Held {
public:
  explicit Held(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
  ~Held() { ::kill(pid_, SIGCONT); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

private:
  pid_t pid_;
};

}  // namespace road

#endif
