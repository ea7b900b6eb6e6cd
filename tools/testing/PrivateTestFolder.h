// PrivateTestFolder.h - a folder of its own for each test process.
//
// Test processes run side by side (ctest -j), so nothing a test writes may
// land where another process looks. EnterPrivateTestFolder() makes a 0700
// folder under $TMPDIR (or /tmp), kelvra-test-<program>.XXXXXX, and points
// the process's environment into it before any test runs:
//
//   KELVRA_TEST_ROOT  the folder itself
//   TMPDIR            <root>/tmp
//   HOME              <root>/home
//   XDG_CACHE_HOME    <root>/cache
//   XDG_CONFIG_HOME   <root>/config
//   XDG_DATA_HOME     <root>/data
//   XDG_STATE_HOME    <root>/state
//   XDG_RUNTIME_DIR   <root>/runtime
//
// Each is made, 0700. The folder is removed when the process that made it
// exits normally. A process started by a test inherits the environment; when
// KELVRA_TEST_ROOT already names a private folder of this user it joins that
// folder as it is (so a child sees what its parent set up) and never removes
// it. A child run as another user makes a folder of its own in /tmp.
//
// The test programs enter the folder before any static initializer of theirs
// runs (TestMain.cpp), so a test's own setting of one of these variables,
// made at start-up or in a test, wins.
#pragma once

#include <string>

namespace kelvra_testing {

/// Makes or joins the private folder; returns its path, or "" (with a line
/// on stderr) when no folder could be made.
std::string EnterPrivateTestFolder();

/// Removes a folder and everything in it, giving its owner access to
/// folders a test made unreadable or unwritable first. Symbolic links are
/// removed, never followed.
void RemoveTree(const std::string& path);

} // namespace kelvra_testing
