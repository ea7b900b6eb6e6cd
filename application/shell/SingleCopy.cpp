//===- application/shell/SingleCopy.cpp - One copy of the program per user ===//
#include "application/shell/SingleCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/CApplication.h"
#include "platform/app/PlatSingleInstance.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

namespace {

constexpr char kComeForward[] = "activate";
constexpr char kOpenRequest[] = "open";
/// How long a later copy waits for the running one to answer.
constexpr int kAnswerWaitMs = 5000;

void BringWindowsForward() {
  if (plat::WindowRef front = plat::GetWindowList())
    plat::SelectWindow(front);
  plat::ActivateFrontProcess();
}

/// The running copy's side: forward, then each path as the desktop's open.
void AnswerLaterCopy(const std::string& request) {
  BringWindowsForward();
  PApplication* app = PApplication::Get();
  if (app == nullptr)
    return;
  for (const std::string& path : CopyRequestPaths(request))
    app->OpenFile(Tarvo::CString::FromUTF8(path), false);
}

std::vector<std::string> OwnArguments() {
  std::vector<std::string> arguments;
  const int argc = Tarvo::CApplication::GetArgc();
  char** argv = Tarvo::CApplication::GetArgv();
  for (int i = 1; i < argc && argv != nullptr; ++i)
    if (argv[i] != nullptr)
      arguments.emplace_back(argv[i]);
  return arguments;
}

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

} // namespace

std::string MakeCopyRequest(const std::vector<std::string>& arguments, const std::string& folder) {
  std::string request = kOpenRequest;
  bool any = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument.find('\0') != std::string::npos)
      continue;
    if (argument[0] == '-') {
      // An option's value ("-logfile NAME") is no path to open either.
      if (argument == "-logfile" || argument == "-sender" || argument == "-instance" ||
          argument == "-specifier")
        ++i;
      continue;
    }
    const std::string path =
        argument[0] == '/' || folder.empty() ? argument : folder + "/" + argument;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
      continue;
    request += '\0';
    request += path;
    any = true;
  }
  return any ? request : std::string(kComeForward);
}

std::vector<std::string> CopyRequestPaths(const std::string& request) {
  std::vector<std::string> paths;
  const std::string prefix = std::string(kOpenRequest) + '\0';
  if (request.compare(0, prefix.size(), prefix) != 0)
    return paths;
  size_t start = prefix.size();
  while (start <= request.size()) {
    const size_t end = request.find('\0', start);
    const std::string path = request.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!path.empty() && path[0] == '/')
      paths.push_back(path);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return paths;
}

bool OtherCopyRuns() {
  static plat::app::SingleInstance instance(kPreferencesDomain, plat::app::SingleInstance::UserFolder("kelvra"));
  if (instance.SendMessage(MakeCopyRequest(OwnArguments(), CurrentFolder()), kAnswerWaitMs))
    return true;
  // A copy that holds the lock without answering leaves this one to run on
  // its own, without listening.
  instance.Listen(&AnswerLaterCopy);
  return false;
}

} // namespace KelvraUI
