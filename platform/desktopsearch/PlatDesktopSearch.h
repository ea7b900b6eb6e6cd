//===- platform/desktopsearch/PlatDesktopSearch.h - The desktop's file index ===//
//
// The desktop's own file index, where one runs: Tracker 3's file miner on
// the session bus (org.freedesktop.Tracker3.Miner.Files). Search asks it,
// through one prepared SPARQL statement whose text and scope are bound
// parameters (never spliced into the query), for the files whose name,
// keywords, copyright or comment contain the text, ignoring case and
// accents; mail messages, calendar events and to-dos are never results.
// The scope is a folder's "file://" URL (the folder and everything under
// it) or empty for everything.
//
// The index is found at run time: without Tracker on the bus, or without
// its client library (which the first search loads), Search answers
// kUnavailable at once, and the caller searches otherwise.
//
// Any thread; each call makes its own connection. No Tracker or GLib type
// shows here.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_DESKTOPSEARCH_PLATDESKTOPSEARCH_H
#define PLATFORM_DESKTOPSEARCH_PLATDESKTOPSEARCH_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace plat::desktopsearch {

enum Result { kFinished = 0, kStopped = 1, kUnavailable = 2, kFailed = 3 };

/// The paths found, in batches of at most batchSize; the callback answers
/// false to stop. stop, when given, is polled between results. why gets
/// the reason of kUnavailable and kFailed.
Result Search(const std::string& scopeUrl, const std::string& text, std::size_t batchSize,
              const std::function<bool(const std::vector<std::string>& paths)>& batch,
              const std::atomic<bool>* stop, std::string* why);

} // namespace plat::desktopsearch

#endif
