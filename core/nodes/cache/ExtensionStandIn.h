//===- core/nodes/cache/ExtensionStandIn.h - Handlers and models ----------===//
//
// STAND-IN until the file-system models land (the extension handler and
// model bases, the handler registry, the file-system model and the node
// limit): the least the cache element and the cache relay call. The base
// model does nothing and answers 4 (current) from GetCacheStatus.
//
// A model may call back into the element's setters from any of its
// operations, and RegisterInterest may throw; the element calls models
// without holding its lock.
//
// The file-system model's folder specification is held as its POSIX path.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_EXTENSIONSTANDIN_H
#define CORE_NODES_CACHE_EXTENSIONSTANDIN_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Infoset.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class CacheElement;
using CacheElementRef = boost::shared_ptr<CacheElement>;

class ExtensionModel {
public:
  ExtensionModel() = default;
  ExtensionModel(const ExtensionModel&) = delete;
  ExtensionModel& operator=(const ExtensionModel&) = delete;
  virtual ~ExtensionModel();

  /// Once, on a model the element made itself.
  virtual void Initialize() {}
  /// When an element that is not suspended is destroyed.
  virtual void Terminate() {}
  virtual int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& extensionName,
                                 const Tarvo::CString& name, const Tarvo::CString& cookie,
                                 int32_t level);
  virtual void RefreshInfoset(const CacheElementRef& element, int32_t kind,
                              const Tarvo::CString& extensionName, const Tarvo::CString& name,
                              int32_t priority, int32_t level, int32_t extra, int32_t option);
  virtual void CancelRefresh(const CacheElementRef& element, int32_t kind,
                             const Tarvo::CString& extensionName, const Tarvo::CString& name);
  virtual void RegisterInterest(const CacheElementRef& element);
  virtual void UnregisterInterest(const CacheElementRef& element);
  virtual void RegisterStructuralInterest(const CacheElementRef& element);
  virtual void UnregisterStructuralInterest(const CacheElementRef& element);
  /// Main thread only: obtains the user's credentials for the item's source.
  virtual void Authenticate() {}
};

using ExtensionModelRef = boost::shared_ptr<ExtensionModel>;

/// The model of a file or folder.
class FileSystemModel : public ExtensionModel {
public:
  explicit FileSystemModel(const Tarvo::CString& path) : fPath(path) {}
  /// The item's path in the file system.
  const Tarvo::CString& GetFolderPath() const { return fPath; }

private:
  Tarvo::CString fPath;
};

/// The owner of one URI scheme.
class ExtensionHandler {
public:
  /// Carries the thirteen standard prototypes (when the node layer made
  /// them) and no custom one.
  ExtensionHandler(const Tarvo::CString& name, const Tarvo::CString& prefix);
  ExtensionHandler(const ExtensionHandler&) = delete;
  ExtensionHandler& operator=(const ExtensionHandler&) = delete;
  virtual ~ExtensionHandler();

  /// "fileSystem" for the file-system extension.
  const Tarvo::CString& GetName() const { return fName; }
  const Tarvo::CString& GetPrefix() const { return fPrefix; }
  /// The standard prototypes, then the script-defined ones (kind 0).
  /// Filled before the handler is used.
  std::vector<InfosetRef>& GetPrototypes() { return fPrototypes; }
  const std::vector<InfosetRef>& GetPrototypes() const { return fPrototypes; }

  /// The node's model, or empty.
  virtual ExtensionModelRef MakeModel(const Tarvo::CString& path);

private:
  Tarvo::CString fName;
  Tarvo::CString fPrefix;
  std::vector<InfosetRef> fPrototypes;
};

using ExtensionHandlerRef = boost::shared_ptr<ExtensionHandler>;

void RegisterExtensionHandler(const ExtensionHandlerRef& handler);
void UnregisterExtensionHandlers();
/// The handler whose prefix is the longest prefix of the text; empty when
/// none matches. An empty prefix matches everything.
ExtensionHandlerRef FindExtensionHandler(const Tarvo::CString& text);

/// The node count above which the cache relay trims unwatched child lists.
int32_t GetNodeLimit();
void SetNodeLimit(int32_t limit);
/// Back to 4000.
void ResetNodeLimit();

} // namespace KelvraCore

#endif
