//===- platform/desktopsearch/tests/PlatDesktopSearchTests.cpp ------------===//
//
// The desktop index through a private session bus (dbus-run-session) with
// a Tracker endpoint of its own over a test database: what matches, what
// never does, the scope, batches of 20, and no index at all.
//
//===----------------------------------------------------------------------===//
#include "platform/desktopsearch/PlatDesktopSearch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace plat::desktopsearch {
namespace {

// Resolves the running test binary, so that a test can start itself a second time inside the
// private bus.
std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

/// "dbus-run-session" on a private bus that starts no service by itself
/// (the desktop's own index must not be activated), in folder.
std::string PrivateBus(const std::string& folder) {
  const std::string config = folder + "/bus.conf";
  // The temporary stream closes at the end of this statement, so the text is written out before
  // any command reads it. The configuration names no service directory, which leaves the bus
  // nothing to start.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  // Ends after "-- ", so a caller appends the quoted program and its arguments directly.
  return "dbus-run-session --config-file='" + config + "' -- ";
}

/// A folder of the test's own, removed again.
struct Folder {
  Folder() {
    char base[] = "/tmp/kelvra-desktop-search-XXXXXX";
    // mkdtemp fills in the X's of the array in place, so base holds the real name on success. An
    // empty path marks failure: the tests assert on it and the destructor then removes nothing.
    path = ::mkdtemp(base) ? base : "";
  }
  ~Folder() {
    if (!path.empty())
      std::filesystem::remove_all(path);
  }
  std::string path;
};

// Runs one search to its end and returns all its paths in sorted order. The sizes, when asked for,
// record how the results were cut into batches of 20.
std::vector<std::string> Find(const std::string& scope, const std::string& text,
                              std::vector<std::size_t>* sizes = nullptr) {
  std::vector<std::string> found;
  std::string why;
  // The callback never asks to stop and no stop flag is passed, so kFinished is the one good
  // outcome.
  const Result result = Search(scope, text, 20, [&](const std::vector<std::string>& paths) {
    if (sizes)
      sizes->push_back(paths.size());
    found.insert(found.end(), paths.begin(), paths.end());
    return true;
  }, nullptr, &why);
  EXPECT_EQ(result, kFinished) << why;
  // The query has no ORDER BY, so results come in no promised order; sorting makes them comparable
  // with a fixed list.
  std::sort(found.begin(), found.end());
  return found;
}

// Runs in two passes: the outer one, without the environment variable, starts this same test under
// a private bus, and the inner one does the checking.
TEST(DesktopSearch, WithoutAnIndexItIsUnavailable) {
  // A private bus on which nobody serves the miner's name.
  if (!std::getenv("KELVRA_DESKTOP_SEARCH_BUS")) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    // The inner run's failed expectations reach the outer test as a non-zero exit status. The
    // folder outlives the command because system() waits for it.
    EXPECT_EQ(std::system(("KELVRA_DESKTOP_SEARCH_BUS=empty " + PrivateBus(folder.path) + "'" + Self() +
                           "' --gtest_filter=DesktopSearch.WithoutAnIndexItIsUnavailable")
                              .c_str()),
              0);
    return;
  }
  std::string why;
  EXPECT_EQ(Search("", "x", 20, [](const std::vector<std::string>&) { return true; }, nullptr, &why),
            kUnavailable);
  EXPECT_FALSE(why.empty());
}

// Uses the same two passes as the test above, but the inner one first serves and fills an index of
// its own.
TEST(DesktopSearch, FindsByNameKeywordsCopyrightAndCommentIgnoringCaseAndAccents) {
  const char* bus = std::getenv("KELVRA_DESKTOP_SEARCH_BUS");
  if (!bus) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    // The change of folder makes the test's folder the inner run's current directory, so the
    // database and insert.log are created there and removed with it.
    EXPECT_EQ(std::system(("cd '" + folder.path + "' && KELVRA_DESKTOP_SEARCH_BUS=index " +
                           PrivateBus(folder.path) + "'" + Self() +
                           "' --gtest_filter=DesktopSearch.FindsByNameKeywordsCopyrightAndCommentIgnoringCaseAndAccents")
                              .c_str()),
              0);
    return;
  }
  // Our own endpoint under the miner's name, over a database here.
  const std::string database = std::filesystem::current_path().string() + "/db";
  const char* argv[] = {"tracker3", "endpoint", "--database", database.c_str(), "--ontology",
                        "nepomuk", "--session", "--dbus-service",
                        "org.freedesktop.Tracker3.Miner.Files", nullptr};
  pid_t endpoint = 0;
  ASSERT_EQ(::posix_spawnp(&endpoint, "tracker3", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Declared right after the spawn so that each way out of the test, a failed ASSERT included,
  // ends the endpoint. Waiting for it also keeps it from staying behind as a zombie.
  struct Ender {
    pid_t pid;
    ~Ender() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } ender{endpoint};
  std::string data = "INSERT DATA {";
  // Appends one file to the insert statement, and an element stored in it unless element is empty.
  // The property text is pasted in as it is, so it can hold several properties parted by
  // semicolons.
  auto file = [&](const std::string& url, const std::string& name, const std::string& element,
                  const std::string& type, const std::string& property) {
    data += " <" + url + "> a nfo:FileDataObject ; nfo:fileName '" + name + "' ; nie:url '" + url + "' .";
    if (!element.empty())
      data += " <" + element + "> a " + type + " ; nie:isStoredAs <" + url + "> ; " + property + " .";
  };
  // The apostrophe in the comment rules out a single-quoted SPARQL literal. The double quotes
  // carry a backslash because the whole statement stands inside double quotes on the shell's
  // command line.
  file("file:///x/comment.jpg", "comment.jpg", "urn:e:1", "nmm:Photo", "nie:comment \\\"Bob's Caf\u00e9\\\"");
  file("file:///x/keyword.jpg", "keyword.jpg", "urn:e:2", "nmm:Photo", "nie:keyword 'RedCar'");
  file("file:///x/copyright.jpg", "copyright.jpg", "urn:e:3", "nmm:Photo", "nie:copyright '(c) Redwood'");
  // The URL is percent-encoded while the expected path has a plain space, which checks the
  // conversion from URL to path.
  file("file:///x/Named%20red.jpg", "Named red.jpg", "", "", "");
  // The comment would match "red"; the content type alone keeps this file and the next out of the
  // results.
  file("file:///x/mail.eml", "mail.eml", "urn:e:4", "nfo:Document",
       "nie:comment 'red' ; nie:mimeType 'message/rfc822'");
  file("file:///x/event.ics", "event.ics", "urn:e:5", "nfo:Document",
       "nie:comment 'red' ; nie:mimeType 'text/calendar'");
  file("file:///y/red.jpg", "red.jpg", "", "", "");
  for (int i = 0; i < 45; ++i)
    file("file:///z/many" + std::to_string(i) + ".jpg", "many" + std::to_string(i) + ".jpg", "", "", "");
  data += " }";
  bool inserted = false;
  // A hang guard only: the endpoint comes up in its own time on a loaded machine.
  for (int attempt = 0; attempt < 3000 && !inserted; ++attempt) {
    // Retried because the endpoint may not own its name yet. Success needs exit status 0 and a log
    // that does not begin with 'C'; an empty log passes, since peek() then gives end of file.
    inserted = std::system(("tracker3 sparql --dbus-service org.freedesktop.Tracker3.Miner.Files "
                            "--update -q \"" + data + "\" > insert.log 2>&1")
                               .c_str()) == 0 &&
               std::ifstream("insert.log").peek() != 'C';
    if (!inserted)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(inserted);

  EXPECT_EQ(Find("", "bob's"), std::vector<std::string>{"/x/comment.jpg"});
  EXPECT_EQ(Find("", "CAFE"), std::vector<std::string>{"/x/comment.jpg"});
  // The scope leaves out /y/red.jpg. 'N' sorts before the lower-case letters, so "Named red.jpg"
  // comes first.
  EXPECT_EQ(Find("file:///x/", "red"),
            (std::vector<std::string>{"/x/Named red.jpg", "/x/copyright.jpg", "/x/keyword.jpg"}));
  EXPECT_EQ(Find("", "red").size(), 4u);  // and /y/red.jpg; never the mail or the event
  // Text shaped like SPARQL syntax must be searched for as plain text, and no file contains it.
  EXPECT_TRUE(Find("", "') } DELETE { ?a ?b ?c } WHERE { ?a ?b ?c").empty());
  std::vector<std::size_t> sizes;
  EXPECT_EQ(Find("file:///z/", "many", &sizes).size(), 45u);
  // 45 results at 20 a batch give two full batches and a last one of 5.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));
  EXPECT_EQ(Find("", "red").size(), 4u);  // the odd text changed nothing
}

} // namespace
} // namespace plat::desktopsearch
