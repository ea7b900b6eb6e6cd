//===- core/extensions/ExtensionHandler.h - The owner of a node-URI scheme ===//
//
// An ExtensionHandler exists once per extension (the file system, the
// computer's collections, recent files, web pages, script-defined schemes).
// It turns paths and searches into node URIs, makes the model of a node
// and starts the operations that act on lists of nodes. The registry
// (ExtensionRegistry.h) routes each URI to the handler of its longest
// registered prefix.
//
// A handler is always owned through a boost::shared_ptr, made at once when
// the handler is created, and can hand out shared pointers to itself.
//
// Every operation of this base answers its empty value: an empty string,
// an empty pointer or an empty operator. A handler whose nodes are to exist
// implements GetKelvraUriForPath and MakeModel; the node factory asks the
// first for the canonical URI and makes no node when it answers empty.
//
// The operations that make operators share three further options that the
// handler passes to the operator unchanged: an integer (callers pass 0), a
// flag that suppresses the user interface, and a progress text.
//
// Threads: the name is set before registration and only read afterwards;
// the prefix and description lists are written by the registry under its
// lock. The operations are called from any thread; a subclass guards its
// own state.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_EXTENSIONHANDLER_H
#define CORE_EXTENSIONS_EXTENSIONHANDLER_H

#include <cstdint>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Infoset.h"

namespace KelvraCore {

class ExtensionHandler : public boost::enable_shared_from_this<ExtensionHandler> {
public:
  ExtensionHandler() = default;
  ExtensionHandler(const ExtensionHandler&) = delete;
  ExtensionHandler& operator=(const ExtensionHandler&) = delete;
  virtual ~ExtensionHandler();

  // Node URIs and models -------------------------------------------------------
  /// The canonical node URI of a path or URI; empty when this handler makes
  /// no node of it.
  virtual Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path);
  /// The model of the node of that URI; empty for none.
  virtual ExtensionModelRef MakeModel(const Tarvo::CString& uri);
  /// The URI of the node that shows the results of a search in a container.
  virtual Tarvo::CString GetKelvraUriForSearch(const KelvraNodeRef& container,
                                               const SearchSpecification& search);
  /// Each node that has sidecar files with one of the extensions, mapped to
  /// their node URIs.
  virtual SidecarMapRef GetSidecars(const NodeList& nodes,
                                    const std::vector<Tarvo::CString>& extensions);

  // Operators on lists of nodes ------------------------------------------------
  virtual OperatorRef AcquirePhysicalFiles(const NodeList& nodes, const CallbackRef& listener,
                                           int32_t option, bool suppressUi,
                                           const Tarvo::CString& message, bool recurse);
  /// One XMP packet per node.
  virtual OperatorRef SetXMP(const NodeList& nodes, const CallbackRef& listener,
                             const std::vector<Tarvo::CString>& packets, int32_t option,
                             bool suppressUi, const Tarvo::CString& message);
  virtual OperatorRef MoveToTrash(const NodeList& nodes, const CallbackRef& listener,
                                  int32_t option, bool suppressUi, const Tarvo::CString& message);
  /// Rotation in degrees.
  virtual OperatorRef Rotate(const NodeList& nodes, const CallbackRef& listener, int32_t rotation,
                             int32_t option, bool suppressUi, const Tarvo::CString& message);
  virtual OperatorRef SetRatings(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                                 const CallbackRef& listener, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message);
  virtual OperatorRef SetLabels(const std::vector<NodeLabel>& labels, const CallbackRef& listener,
                                int32_t option, bool suppressUi, const Tarvo::CString& message);
  virtual OperatorRef Duplicate(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                                bool suppressUi, const Tarvo::CString& message);

  // Fields -------------------------------------------------------------------------
  /// "fileSystem", "collection", "recentFile" ...; empty until set.
  const Tarvo::CString& GetName() const { return fName; }
  void SetName(const Tarvo::CString& name) { fName = name; }
  /// The prefixes registered for this handler, in registration order;
  /// kept by the registry, under its lock (other threads read them through
  /// `GetExtensionPrefixes`).
  const std::vector<Tarvo::CString>& GetPrefixes() const { return fPrefixes; }
  std::vector<Tarvo::CString>& GetPrefixes() { return fPrefixes; }
  /// The infoset descriptions (prototypes) the handler's nodes carry: the
  /// standard ones, given at registration in kind order, then any that a
  /// script defines.
  std::vector<InfosetRef>& GetPrototypes() { return fPrototypes; }
  const std::vector<InfosetRef>& GetPrototypes() const { return fPrototypes; }

private:
  Tarvo::CString fName;
  std::vector<InfosetRef> fPrototypes;
  std::vector<Tarvo::CString> fPrefixes;
};

} // namespace KelvraCore

#endif
