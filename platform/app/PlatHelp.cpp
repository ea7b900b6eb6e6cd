//===- platform/app/PlatHelp.cpp - The help client ------------------------===//
#include "platform/app/PlatHelp.h"

#include "platform/app/PlatBundle.h"
#include "platform/app/PlatDesktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <vector>

namespace plat::help {
namespace {

constexpr int32_t kParamErr = -50;
constexpr int32_t kFileNotFound = -43;
constexpr int32_t kApplicationNotFound = -10814;

// Walks the folders of PATH in order, or a fixed list when PATH is unset. Empty segments are
// skipped, so they never stand for the current folder.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The last segment has no colon, so its end is clamped to the size and start then passes it:
  // "/a:/b" (size 5) gives ends 2 and 5, and start goes 0, 3, 6.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

struct Client {
  bool ready = false;
  std::string productKey;
  std::string locale;
};

// One client for the whole process, built on the first call; readying another product replaces the
// key and locale here.
Client& TheClient() {
  static Client client;
  return client;
}

// A name that stays one folder or file name: never empty, ".", "..", and
// without a separator or NUL.
bool IsLeafName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Links are followed, so a link to a page counts, but a folder named like one does not.
bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// The key and page are joined into a path, so either one failing IsLeafName ends the lookup. An
// unfit locale only drops out, leaving the English folders.
std::string HelpPageFile(const std::string& helpFolder, const std::string& productKey, const std::string& locale,
                         const std::string& page) {
  if (!IsLeafName(productKey) || !IsLeafName(page))
    return {};
  std::vector<std::string> locales;
  if (IsLeafName(locale)) {
    locales.push_back(locale);
    // "de_DE.UTF-8" cuts at 2, so the order is "de_DE.UTF-8", "de", "en_US", "en". A cut at 0
    // would add an empty folder name.
    const std::size_t cut = locale.find_first_of("_-.@");
    if (cut != std::string::npos && cut > 0)
      locales.push_back(locale.substr(0, cut));
  }
  locales.insert(locales.end(), {"en_US", "en"});
  for (const std::string& l : locales) {
    const std::string file = helpFolder + "/" + productKey + "/" + l + "/" + page + ".html";
    if (IsFile(file))
      return file;
  }
  return {};
}

// A refused key leaves an earlier setup in place. The locale is stored unchecked, since
// HelpPageFile tests it at each lookup.
int32_t InitializeTovikHelpClient(const std::string& productKey, const std::string& locale, int32_t) {
  if (!IsLeafName(productKey))
    return kParamErr;
  Client& client = TheClient();
  client.ready = true;
  client.productKey = productKey;
  client.locale = locale;
  return 0;
}

// The page is looked up before the browser, so a missing page answers -43 even where no browser is
// set up.
int32_t DisplayTovikHelpClientPage(const std::string& page) {
  const Client& client = TheClient();
  if (!client.ready || !IsLeafName(page))
    return kParamErr;
  const std::string file =
      HelpPageFile(app::MainBundle().resources + "/Help", client.productKey, client.locale, page);
  if (file.empty())
    return kFileNotFound;
  // The opener would start and fail on its own, with nothing shown.
  if (!HaveWebBrowser())
    return kApplicationNotFound;
  return app::OpenItem(file) ? 0 : kParamErr;
}

bool HaveWebBrowser() {
  const char* browser = std::getenv("BROWSER");
  // HTML's own applications only: a text editor for its parent type, plain
  // text, shows no page.
  return (browser != nullptr && *browser != 0) || !app::ApplicationsForMimeType("text/html").empty() ||
         OnPath("x-www-browser") || OnPath("www-browser");
}

} // namespace plat::help
