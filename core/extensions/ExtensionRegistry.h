//===- core/extensions/ExtensionRegistry.h - Node URIs to their handlers --===//
//
// The registry decides which ExtensionHandler serves a node URI: the one
// that registered the longest prefix of it. Prefixes match without regard
// to ASCII letter case (only A-Z fold) but are kept as exact keys, so two
// prefixes that differ only in case can both be registered. The empty
// prefix matches every URI: its handler (the file system's) answers all
// URIs that no other handler claims.
//
// Registration order: RegisterExtensionHandler, then RegisterExtensionPrefix
// once per prefix (a handler that already has prefixes cannot be
// registered). Refusals answer false and change nothing; lookups answer an
// empty handle when nothing matches.
//
// State: a prefix map ordered by the bytes of its keys and a handler list in
// registration order, process-wide, released at exit. Each holds counted
// references to its handlers.
//
// Threads: one reader-writer lock guards both containers, taken shared by
// the lookups (any thread) and exclusively by registrations and removals
// (the main thread). A lookup answers a counted reference, so a handler
// stays alive while its caller uses it, even if it is removed meanwhile.
// The lock is taken alone: no other lock is held under it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_EXTENSIONREGISTRY_H
#define CORE_EXTENSIONS_EXTENSIONREGISTRY_H

#include <vector>

#include "core/extensions/ExtensionTypes.h"

namespace KelvraCore {

/// The handler of the longest registered prefix of the URI; O(number of
/// prefixes). Of two matching keys of equal length the one that sorts
/// first in byte order wins.
ExtensionHandlerRef FindExtensionHandler(const Tarvo::CString& uri);
/// The first handler in registration order whose name equals the text
/// exactly.
ExtensionHandlerRef FindExtensionHandlerByName(const Tarvo::CString& name);

/// False when the handler already has prefixes or is listed already;
/// otherwise lists it, gives it the standard infoset descriptions in kind
/// order and answers true.
bool RegisterExtensionHandler(const ExtensionHandlerRef& handler);
/// False when exactly this prefix is registered already (for any handler);
/// otherwise maps it to the handler and appends it to the handler's
/// prefixes. Does not check that the handler is listed.
bool RegisterExtensionPrefix(const Tarvo::CString& prefix, const ExtensionHandlerRef& handler);
/// False when exactly this prefix is not registered; otherwise removes it
/// from the map and from its handler's prefixes.
bool UnregisterExtensionPrefix(const Tarvo::CString& prefix);
/// Removes the handler from the list and every prefix that maps to it; the
/// handler's own prefix list stays as it was.
void UnregisterExtensionHandler(const ExtensionHandlerRef& handler);
bool IsExtensionHandlerRegistered(const ExtensionHandlerRef& handler);
/// A copy of the handler's prefixes, taken under the registry's lock: the
/// registry changes the handler's own list while other threads may read it.
std::vector<Tarvo::CString> GetExtensionPrefixes(const ExtensionHandlerRef& handler);
/// The handlers in registration order. Main thread only: registrations
/// change the list.
const std::vector<ExtensionHandlerRef>& GetExtensionHandlers();

} // namespace KelvraCore

#endif
