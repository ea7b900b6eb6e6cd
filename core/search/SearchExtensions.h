//===- core/search/SearchExtensions.h - Searches and collections at start-up ===//
//
// Core start-up registers the search nodes' model maker, the collections
// and the recent-items extensions, and hands the core services their hooks
// into the hand-made collections and the recent-files nodes; shutdown
// takes them back.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_SEARCHEXTENSIONS_H
#define CORE_SEARCH_SEARCHEXTENSIONS_H

namespace KelvraCore {

void RegisterSearchExtensions();
void UnregisterSearchExtensions();

} // namespace KelvraCore

#endif
