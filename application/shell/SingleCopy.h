//===- application/shell/SingleCopy.h - One copy of the program per user --===//

#pragma once

namespace KelvraUI {

/// True when another copy of the program runs for this user and answered
/// the request to bring its windows forward; this copy then ends. Otherwise
/// this copy becomes the running one: a later copy's request brings its
/// front window forward.
bool OtherCopyRuns();

} // namespace KelvraUI
