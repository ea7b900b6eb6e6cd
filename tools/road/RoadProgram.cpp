//===- tools/road/RoadProgram.cpp - The programs under test, started whole ===//

#include "tools/road/RoadProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace road {

std::string BinFolder() {
  if (const char* bin = std::getenv("KELVRA_ROAD_BIN"); bin && *bin) return bin;
#ifdef KELVRA_ROAD_BIN_DIR
  return KELVRA_ROAD_BIN_DIR;
#else
  return "bin";
#endif
}

Home::Home(const std::string& r, const std::string& w) : root(r), workspace(w.empty() ? r : w), user(ProgramUser()) {
  home = root + "/home";
  config = home + "/.config";
  data = home + "/.local/share";
  cache = home + "/.cache";
  runtime = root + "/runtime";
  shownTexts = root + "/shown-text-faults.log";
  elidedTexts = root + "/elided-texts.log";
  chosenCommands = root + "/chosen-commands.log";
  for (const auto& d : {home, config, data, cache, runtime}) {
    fs::create_directories(d);
    chmod(d.c_str(), 0700);
  }
  std::error_code ec;
  fs::remove(shownTexts, ec);
  fs::remove(elidedTexts, ec);
  fs::remove(chosenCommands, ec);
}

std::vector<std::string> Home::ShownTextFaults() const {
  std::vector<std::string> out;
  std::istringstream lines(ReadFile(shownTexts));
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty()) out.push_back(line);
  return out;
}

std::vector<std::pair<std::string, std::string>> Home::ElidedTexts() const {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream lines(ReadFile(elidedTexts));
  std::string line;
  while (std::getline(lines, line))
    if (const size_t tab = line.find('\t'); tab != std::string::npos)
      out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  return out;
}

Environment Home::For(const Display& display) const {
  Environment env = display.With(BaseEnvironment());
  env["HOME"] = home;
  env["USER"] = env["LOGNAME"] = user.name;
  env["XDG_CONFIG_HOME"] = config;
  env["XDG_DATA_HOME"] = data;
  env["XDG_CACHE_HOME"] = cache;
  env["XDG_RUNTIME_DIR"] = runtime;
  env["KELVRA_SHOWN_TEXT_CHECK"] = shownTexts;
  env["KELVRA_ELIDED_TEXT_CHECK"] = elidedTexts;
  env["KELVRA_CHOSEN_COMMANDS"] = chosenCommands;
  for (const auto& [name, value] : extra) env[name] = value;
  env["QT_QPA_PLATFORM"] = "xcb";
  // Run by root (CI), the web engine of the web panels may find no sandbox
  // it can start.
  if (::geteuid() == 0) env["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
  env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu";
  // Sanitizer builds: a report ends the program, and its log says so.
  if (const char* a = std::getenv("ASAN_OPTIONS")) env["ASAN_OPTIONS"] = a;
  if (const char* l = std::getenv("LSAN_OPTIONS")) env["LSAN_OPTIONS"] = l;
  if (const char* u = std::getenv("UBSAN_OPTIONS")) env["UBSAN_OPTIONS"] = u;
#if defined(__SANITIZE_THREAD__)
  // A thread-sanitized program reads the suppressions and options the test
  // programs read (tools/testing/TestMain.cpp), and goes on after a report
  // so that its log holds them all; it then exits with the sanitizer's
  // status, and its log says why. TSAN_OPTIONS of the test's adds to these.
  std::string tsan = "suppressions=" KELVRA_ROAD_TSAN_SUPPRESSIONS " ignore_noninstrumented_modules=1";
  if (const char* t = std::getenv("TSAN_OPTIONS")) tsan += std::string(" ") + t;
  env["TSAN_OPTIONS"] = tsan;
#endif
  return env;
}

Program::Program(const Display& display, const Home& home, std::vector<std::string> argv, const std::string& log,
                 std::vector<std::string> wrapper)
    : log_(log) {
  if (!argv.empty() && argv[0].find('/') == std::string::npos) argv[0] = BinFolder() + "/" + argv[0];
  home.Give();
  if (wrapper.empty()) {
    process_ = Process::Start(argv, home.For(display), log_, -1, &home.user);
  } else {
    // The wrapper is the test's (it may mount a card as root); what follows
    // it runs as the user.
    const std::vector<std::string> program = AsUser(argv, home.user);
    wrapper.insert(wrapper.end(), program.begin(), program.end());
    process_ = Process::Start(wrapper, home.For(display), log_);
  }
}

Ending Program::End(std::chrono::milliseconds timeout) {
  if (auto e = process_.WaitFor(timeout)) return *e;
  std::ofstream(log_, std::ios::app) << "\nroad: still running after " << timeout.count()
                                     << " ms; what it is doing:\n"
                                     << Stacks(process_.Pid());
  process_.Stop();
  Ending hung;
  hung.hung = true;
  return hung;
}

std::vector<std::string> Program::Complaints() const { return ComplaintsIn(Log()); }

std::vector<std::string> ComplaintsIn(const std::string& log) {
  static const std::regex bad(
      "(Sanitizer|runtime error:|marked as crashed|Segmentation fault|Assertion .* failed|terminate called|"
      "double free|corrupted)",
      std::regex::icase);
  std::vector<std::string> out;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (std::regex_search(line, bad)) out.push_back(line);
  return out;
}

}  // namespace road
