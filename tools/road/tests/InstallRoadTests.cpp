// InstallRoadTests.cpp - Kelvra installed into a prefix and started by its
// desktop entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

// The words of a desktop entry's Exec value: quoted words unquoted, with
// the backslash escapes of a quoted word (and of the entry's string value)
// undone, and each %F replaced by FILES.
std::vector<std::string> ExecWords(const std::string& exec, const std::vector<std::string>& files) {
  std::string value;
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') {
      value += '\\';
      ++i;
    } else {
      value += exec[i];
    }
  }
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted) {
      if (c == '\\' && i + 1 < value.size()) {
        word += value[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ' ') {
      if (any || !word.empty()) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
    }
  }
  if (any || !word.empty()) words.push_back(word);
  std::vector<std::string> out;
  for (const auto& w : words) {
    if (w == "%F") {
      out.insert(out.end(), files.begin(), files.end());
    } else {
      out.push_back(w);
    }
  }
  return out;
}

std::string EntryValue(const std::string& desktopFile, const std::string& key) {
  std::istringstream lines(ReadFile(desktopFile));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    if (!line.empty() && line[0] == '[' && line != "[Desktop Entry]") break;
  }
  return "";
}

class InstalledRoad : public RoadTest {};

// cmake --install into a fresh prefix whose path has a space, then the
// browser window opened the way the desktop opens it: the Exec line of the
// installed entry, with a folder for %F. The program that runs is the
// installed one, and it finds what it loads beside it: the PNG plug-in for
// the PNG's thumbnail, the PDF engine for the letter's.
TEST_F(InstalledRoad, DesktopEntryOpensTheBrowserWithItsResources) {
  const std::string prefix = root_ + "/Programs Here";
  const std::string build = fs::path(BinFolder()).parent_path().string();
  const Output installed = road::Run({"cmake", "--install", build, "--prefix", prefix}, std::chrono::seconds(240));
  ASSERT_TRUE(installed.Ok()) << installed.out << installed.err;
  const std::string entry = prefix + "/share/applications/com.tovik.Kelvra.desktop";
  const Output valid = road::Run({"desktop-file-validate", entry});
  EXPECT_TRUE(valid.Ok() && valid.out.empty()) << valid.out << valid.err;

  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, true);
  const Rgb pngColour = SignatureColours()[7];
  MakePhoto(root_ + "/drawing.jpg", pngColour);
  ASSERT_TRUE(road::Run({"convert", root_ + "/drawing.jpg", folder.path + "/drawing.png"}).Ok());

  const std::vector<std::string> command = ExecWords(EntryValue(entry, "Exec"), {folder.path});
  ASSERT_EQ(command.size(), 2u) << EntryValue(entry, "Exec");
  EXPECT_EQ(command[0], prefix + "/bin/kelvra");
  auto kelvra = std::make_unique<Kelvra>(*desk_, *home_, folder.path, LogFile("kelvra"),
                                         std::vector<std::string>{}, command);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(kelvra->Prog().Pid()) + "/exe").string(),
            prefix + "/bin/kelvra");
  kelvra->Resize(1400, 900);
  std::vector<Photo> shown = folder.photos;
  shown.push_back(Photo{"drawing.png", "", pngColour, ""});
  shown.push_back(Photo{"letter.pdf", "", kLetterColour, ""});
  std::string missing;
  EXPECT_TRUE(kelvra->WaitThumbnails(shown, kLongWait, &missing)) << "no thumbnail for " << missing;
  if (HasFailure()) Picture("installed");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

}  // namespace
