//===- application/panels/tests/RecordingFileManager.h --------------------===//
//
// The desktop's file manager as a program that writes down what it is
// given: an xdg-open of its own, first on PATH for the recorder's life.
// The program runs on its own; Shown drains the event loop until its file
// appears and answers what it was given.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_TESTS_RECORDINGFILEMANAGER_H
#define APPLICATION_PANELS_TESTS_RECORDINGFILEMANAGER_H

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace KelvraUI::testing {

class RecordingFileManager {
public:
  /// Writes its program and record below folder.
  explicit RecordingFileManager(const std::string& folder)
      : fBin(folder + "/bin"), fOut(folder + "/revealed") {
    namespace fs = std::filesystem;
    fs::create_directories(fBin);
    std::ofstream(fBin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << fOut << ".tmp\"\nmv \""
                                      << fOut << ".tmp\" \"" << fOut << "\"\n";
    fs::permissions(fBin + "/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    fSavedPath = path != nullptr ? path : "";
    ::setenv("PATH", (fBin + ":" + fSavedPath).c_str(), 1);
  }
  ~RecordingFileManager() { ::setenv("PATH", fSavedPath.c_str(), 1); }
  RecordingFileManager(const RecordingFileManager&) = delete;
  RecordingFileManager& operator=(const RecordingFileManager&) = delete;

  /// What the file manager was given, once it has run; drain runs the
  /// event loop meanwhile.
  template <typename Drain> std::string Shown(Drain drain) const {
    while (!std::filesystem::exists(fOut)) {
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::ifstream in(fOut);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

private:
  std::string fBin, fOut, fSavedPath;
};

} // namespace KelvraUI::testing

#endif
