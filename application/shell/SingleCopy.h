//===- application/shell/SingleCopy.h - One copy of the program per user --===//
//
// A later copy of the program hands its file and folder arguments (as the
// desktop passes them when the user opens files with it) to the running
// copy, which opens them as files handed over by the desktop, and ends.
// Without such arguments it only asks the running copy to come forward.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <string>
#include <vector>

namespace KelvraUI {

/// True when another copy of the program runs for this user and answered
/// the request to bring its windows forward (and open this copy's file
/// arguments); this copy then ends. Otherwise this copy becomes the running
/// one: a later copy's request brings its front window forward and opens
/// the paths it names.
bool OtherCopyRuns();

/// The request a later copy sends: "activate" alone, or "open" followed by
/// each path, every one after a NUL byte. Arguments that are options ("-x")
/// or name nothing on disk are left out; relative paths are made absolute
/// from folder.
std::string MakeCopyRequest(const std::vector<std::string>& arguments, const std::string& folder);
/// The paths a request names (none for "activate" or anything else).
std::vector<std::string> CopyRequestPaths(const std::string& request);

} // namespace KelvraUI
