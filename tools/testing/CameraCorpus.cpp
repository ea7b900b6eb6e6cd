// CameraCorpus.cpp - Fetches the camera set once and reads its manifest.
#include "CameraCorpus.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/wait.h>
#include <utility>

namespace kelvra_testing {

namespace {

// A tab at the very end adds no empty last field: "a\t\tb" gives three fields, "a\t" only one, and
// an empty line none.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t'))
    fields.push_back(field);
  return fields;
}

// Wraps s as one shell word. A single quote inside closes the quoting, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Loaded {
  std::vector<CameraFile> files;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  const std::string folder = CameraFolder();
  const std::string log = folder + ".log";
  const std::string command = Quoted(std::string(KELVRA_SOURCE_DIR) + "/tools/fetch-cameras.sh") + " " +
                              Quoted(folder) + " >" + Quoted(log) + " 2>&1";
  // Blocks until the script ends; its output and errors both go to the log, which becomes the
  // error text on failure.
  const int status = std::system(command.c_str());
  if (status != 0) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    loaded.error = "the camera files could not be fetched (tools/fetch-cameras.sh): " + text.str();
    return loaded;
  }
  std::ifstream manifest(folder + "/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // the heading
  while (std::getline(manifest, line)) {
    const auto f = SplitTabs(line);
    // f[6] is read below, so a shorter line is skipped, including one whose seventh column is
    // empty.
    if (f.size() < 7)
      continue;
    // The columns must stay in the order of CameraFile's members.
    loaded.files.push_back({folder + "/" + f[0], f[1], f[2], f[3], f[4], f[5], f[6] == "notes"});
  }
  if (loaded.files.empty())
    loaded.error = "the camera files' manifest lists none: " + folder + "/MANIFEST.tsv";
  return loaded;
}

} // namespace

std::string CameraFolder() {
  // A variable set to an empty string counts as unset.
  if (const char* set = std::getenv("KELVRA_CAMERA_FILES"); set && *set)
    return set;
  return KELVRA_CAMERA_CORPUS;
}

const std::vector<CameraFile>& CameraFiles(std::string* error) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads arriving during the load wait for it. A failed load is kept too, so later calls return
  // the same error without another fetch.
  std::call_once(once, [] { loaded = Load(); });
  if (error)
    *error = loaded.error;
  return loaded.files;
}

std::vector<CameraFile> CameraFilesOfKinds(const std::vector<std::string>& kinds, size_t perModel) {
  std::vector<CameraFile> chosen;
  std::map<std::pair<std::string, std::string>, size_t> taken;
  for (const CameraFile& file : CameraFiles()) {
    bool wanted = false;
    for (const std::string& kind : kinds)
      wanted = wanted || file.kind == kind;
    if (!wanted)
      continue;
    size_t& n = taken[{file.make, file.model}];
    // With perModel 1, a model's first file finds n at 0 and is taken; its second finds 1 and is
    // passed over.
    if (perModel && n >= perModel)
      continue;
    ++n;
    chosen.push_back(file);
  }
  return chosen;
}

} // namespace kelvra_testing
