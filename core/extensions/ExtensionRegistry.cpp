//===- core/extensions/ExtensionRegistry.cpp - Node URIs to their handlers ===//

#include "core/extensions/ExtensionRegistry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/extensions/ExtensionHandler.h"
#include "core/nodes/InfosetDescriptions.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {


/// Byte-wise, case-sensitive order of the keys.
struct ByteOrder {
  bool operator()(const CString& a, const CString& b) const { return a.UTF8View() < b.UTF8View(); }
};

// Compares against fixed ranges, so the locale has no influence and the bytes of multi-byte UTF-8
// characters pass unchanged. 'K' (75) becomes 75 - 65 + 97 = 107, 'k'.
char FoldASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  // Keeps text[i] in range in the loop below.
  if (prefix.size() > text.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldASCII(text[i]) != FoldASCII(prefix[i]))
      return false;
  return true;
}

using PrefixMap = std::map<CString, ExtensionHandlerRef, ByteOrder>;

// Lives outside Registry so that it can still be read once the registry has been destroyed.
bool gRegistryGone = false;

struct Registry {
  std::shared_mutex lock;
  PrefixMap prefixes;
  std::vector<ExtensionHandlerRef> handlers;

  // A handler released here may unregister its prefixes from its
  // destructor: the registry answers as empty by then.
  ~Registry() {
    PrefixMap lastPrefixes;
    std::vector<ExtensionHandlerRef> lastHandlers;
    lastPrefixes.swap(prefixes);
    lastHandlers.swap(handlers);
    // Has to be set before the closing brace, where the two locals release the handlers and their
    // destructors may call back in.
    gRegistryGone = true;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Takes no lock itself: its callers already hold it, and a shared_mutex must not be locked twice
// by one thread.
bool Listed(const Registry& registry, const ExtensionHandler* handler) {
  return std::any_of(registry.handlers.begin(), registry.handlers.end(),
                     [handler](const ExtensionHandlerRef& each) { return each.get() == handler; });
}

} // namespace

ExtensionHandlerRef FindExtensionHandler(const CString& uri) {
  Registry& registry = TheRegistry();
  const std::string_view text = uri.UTF8View();
  std::shared_lock<std::shared_mutex> hold(registry.lock);
  const ExtensionHandlerRef* best = nullptr;
  size_t bestLength = 0;
  // Scans every key, because the map is ordered by exact bytes while matching folds case. With "",
  // "kelvra:" and "kelvra:special:" registered, "KELVRA:special:computer" matches lengths 0, 7 and
  // 15, and the last one wins.
  for (const auto& [prefix, handler] : registry.prefixes) {
    const std::string_view key = prefix.UTF8View();
    if (!key.empty() && !StartsWithFolded(text, key))
      continue;
    // The test for no best yet lets the empty prefix win with length 0, which is not greater than
    // the initial 0.
    if (!best || key.size() > bestLength) {
      best = &handler;
      bestLength = key.size();
    }
  }
  // Copies the handle while the shared lock is still held; best points into the map and means
  // nothing after that.
  return best ? *best : ExtensionHandlerRef();
}

ExtensionHandlerRef FindExtensionHandlerByName(const CString& name) {
  Registry& registry = TheRegistry();
  const std::string_view wanted = name.UTF8View();
  std::shared_lock<std::shared_mutex> hold(registry.lock);
  for (const ExtensionHandlerRef& handler : registry.handlers)
    if (handler->GetName().UTF8View() == wanted)
      return handler;
  return ExtensionHandlerRef();
}

bool RegisterExtensionHandler(const ExtensionHandlerRef& handler) {
  if (!handler)
    return false;
  Registry& registry = TheRegistry();
  std::unique_lock<std::shared_mutex> hold(registry.lock);
  // Looks at the handler's own prefix list, not the map. A handler removed by
  // UnregisterExtensionHandler while it had prefixes keeps that list and is refused here.
  if (!handler->GetPrefixes().empty() || Listed(registry, handler.get()))
    return false;
  registry.handlers.push_back(handler);
  for (uint32_t kind = 0; kind <= 13; ++kind)
    if (InfosetRef description = GetInfosetDescription(kind))
      handler->GetPrototypes().push_back(description);
  return true;
}

bool RegisterExtensionPrefix(const CString& prefix, const ExtensionHandlerRef& handler) {
  if (!handler)
    return false;
  Registry& registry = TheRegistry();
  std::unique_lock<std::shared_mutex> hold(registry.lock);
  // emplace leaves an existing entry alone, so a refusal touches neither the map nor the handler's
  // list.
  if (!registry.prefixes.emplace(prefix, handler).second)
    return false;
  handler->GetPrefixes().push_back(prefix);
  return true;
}

std::vector<CString> GetExtensionPrefixes(const ExtensionHandlerRef& handler) {
  if (!handler)
    return {};
  Registry& registry = TheRegistry();
  std::shared_lock<std::shared_mutex> hold(registry.lock);
  return handler->GetPrefixes();
}

bool UnregisterExtensionPrefix(const CString& prefix) {
  // Tested before TheRegistry is called, which would otherwise hand out a destroyed object.
  if (gRegistryGone)
    return false;
  Registry& registry = TheRegistry();
  // If this were the last reference, the handler's destructor could unregister prefixes and block
  // on the lock this thread holds.
  ExtensionHandlerRef released; // let go after the lock
  std::unique_lock<std::shared_mutex> hold(registry.lock);
  auto found = registry.prefixes.find(prefix);
  if (found == registry.prefixes.end())
    return false;
  released = found->second;
  std::vector<CString>& own = released->GetPrefixes();
  auto mine = std::find_if(own.begin(), own.end(),
                           [&](const CString& each) { return each.UTF8View() == prefix.UTF8View(); });
  if (mine != own.end())
    own.erase(mine);
  // Erases by iterator rather than by prefix: the caller may have passed a reference into the
  // handler's own list, which the erase above has just shifted.
  registry.prefixes.erase(found);
  hold.unlock();
  return true;
}

void UnregisterExtensionHandler(const ExtensionHandlerRef& handler) {
  if (!handler || gRegistryGone)
    return;
  Registry& registry = TheRegistry();
  std::vector<ExtensionHandlerRef> released; // let go after the lock
  std::unique_lock<std::shared_mutex> hold(registry.lock);
  for (auto each = registry.handlers.begin(); each != registry.handlers.end();) {
    if (each->get() == handler.get()) {
      released.push_back(*each);
      each = registry.handlers.erase(each);
    } else {
      ++each;
    }
  }
  // Keys are gathered first because erasing inside the range loop would invalidate its iterator.
  // The lock stays held, so each find below succeeds.
  std::vector<CString> keys;
  for (const auto& [prefix, owner] : registry.prefixes)
    if (owner.get() == handler.get())
      keys.push_back(prefix);
  for (const CString& key : keys) {
    auto found = registry.prefixes.find(key);
    released.push_back(found->second);
    registry.prefixes.erase(found);
  }
  hold.unlock();
}

bool IsExtensionHandlerRegistered(const ExtensionHandlerRef& handler) {
  Registry& registry = TheRegistry();
  std::shared_lock<std::shared_mutex> hold(registry.lock);
  return handler && Listed(registry, handler.get());
}

// Hands out the live list without locking. A loop over it must not register or remove handlers, as
// that invalidates its iterators.
const std::vector<ExtensionHandlerRef>& GetExtensionHandlers() { return TheRegistry().handlers; }

} // namespace KelvraCore
