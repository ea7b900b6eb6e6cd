//===- core/extensions/ExtensionModel.h - The model behind one node -------===//
//
// An ExtensionModel exists per node. The node forwards to it every question
// and operation that depends on what the node is: exists, parent, rename,
// new folder, infoset computation, drag and drop, operators. The node's
// cache element (or an operator) holds it through a boost::shared_ptr,
// made at once when the model is created; the model can hand out shared
// pointers to itself.
//
// The base behaviour makes a node that exists, is always current
// (GetCacheStatus answers 4), accepts nothing, cannot be renamed, has no
// parent and starts no operations. GetHandler has no default.
//
// Infoset texts: custom infosets are named by a namespace and a name; the
// standard kinds pass both empty. CancelRefresh with kind 0 and the
// namespace "all" cancels everything the model is working on.
//
// Threads: models are called from the main thread and from the
// controller's worker threads, never with the cache element's lock held; a
// model may call back into the element's setters from any operation, and
// RegisterInterest may throw. A subclass guards its own state.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_EXTENSIONMODEL_H
#define CORE_EXTENSIONS_EXTENSIONMODEL_H

#include <cstdint>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "core/extensions/ExtensionTypes.h"

namespace KelvraCore {

class ExtensionModel : public boost::enable_shared_from_this<ExtensionModel> {
public:
  ExtensionModel() = default;
  ExtensionModel(const ExtensionModel&) = delete;
  ExtensionModel& operator=(const ExtensionModel&) = delete;
  virtual ~ExtensionModel();

  // Life and identity ------------------------------------------------------------
  /// Once, when the node model starts using the model.
  virtual void Initialize();
  /// When the node model stops using it.
  virtual void Terminate();
  virtual bool Exists();
  /// Re-checks the item on disk (or wherever it lives).
  virtual void VerifyExternalChanges();
  virtual ExtensionHandlerRef GetHandler() = 0;

  // Infosets -------------------------------------------------------------------------
  /// 1 unknown, 2 bad, 3 in progress, 4 good for a cookie loaded from the
  /// cache at that level.
  virtual int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace,
                                 const Tarvo::CString& name, const Tarvo::CString& cookie,
                                 int32_t level);
  /// Around the GetCacheStatus calls that judge a record read from the
  /// store: what the record keeps of its item beyond the cookies, which a
  /// model may compare with its item's own (a difference makes every
  /// cookie of that record bad).
  virtual void BeginStoredRecordCheck(const StoredItemMarks& /*stored*/) {}
  virtual void EndStoredRecordCheck() {}
  /// The inode, modification nanoseconds and change time (nanoseconds since
  /// 1970) the model read of its item; false when it has none to give.
  virtual bool GetItemMarks(uint64_t& /*inode*/, uint32_t& /*modifiedNanoseconds*/,
                            uint64_t& /*changeTime*/) {
    return false;
  }
  virtual void RefreshInfoset(const CacheElementRef& element, int32_t kind,
                              const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                              int32_t priority, int32_t level, int32_t extra, int32_t option);
  virtual void CancelRefresh(const CacheElementRef& element, int32_t kind,
                             const Tarvo::CString& nameSpace, const Tarvo::CString& name);
  virtual void RegisterInterest(const CacheElementRef& element);
  virtual void UnregisterInterest(const CacheElementRef& element);
  virtual void RegisterStructuralInterest(const CacheElementRef& element);
  virtual void UnregisterStructuralInterest(const CacheElementRef& element);

  // Changing the item ---------------------------------------------------------------
  /// The node URI of a new container of that name inside this one; empty
  /// when none was made.
  virtual Tarvo::CString CreateNewContainer(const Tarvo::CString& name);
  /// The node's URI under its new name; empty when it cannot be renamed.
  virtual Tarvo::CString SetName(const Tarvo::CString& name);
  virtual Tarvo::CString GetParent();
  virtual bool PhysicalFileExists();
  virtual Tarvo::CString GetPhysicalFileName();
  virtual bool NeedAuthentication();
  /// Main thread only: obtains the user's credentials for the item's source.
  virtual void Authenticate();

  // Sort order, contents, criteria -------------------------------------------------
  virtual bool SupportsUserSortOrder();
  virtual bool SetUserSortOrder(const Tarvo::CString& order);
  virtual bool GetUserSortOrder(Tarvo::CString& order);
  virtual bool SupportsContentsXML();
  virtual bool SetContentsXML(const Tarvo::CString& xml);
  virtual bool GetContentsXML(Tarvo::CString& xml);
  virtual std::vector<SortCriterion> GetSortCriteria();
  virtual std::vector<FilterDescription> GetFilterCriteria();
  virtual bool GetSearchDefinition(SearchDefinition& definition);
  virtual bool GetSearchDetails(SearchSpecification& search, Tarvo::CString& text);
  virtual bool SupportsFlatView();
  virtual void GetFlatViewCriteria(SearchSpecification& search);

  // Lock, rotate, drag and drop --------------------------------------------------------
  virtual bool Lock();
  virtual bool Unlock();
  /// Angle in degrees.
  virtual bool SupportsLosslessRotate(int32_t angle);
  virtual bool DoLosslessRotate(int32_t angle);
  virtual bool WouldAcceptDrop(Tarvo::CDrop& drop);
  virtual bool AddToDrag(Tarvo::CDrag& drag);
  virtual void GetCollectionMembers(std::vector<Tarvo::CString>& uris);
  virtual void GetLinkedMembers(std::vector<Tarvo::CString>& uris);

  // Operators (further options as for the handler's operators) --------------------------
  virtual OperatorRef Drop(Tarvo::CDrop& drop, const CallbackRef& listener, int32_t option,
                           bool suppressUi, const Tarvo::CString& message);
  virtual OperatorRef CopyFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message,
                               const std::vector<Tarvo::CString>& names);
  virtual OperatorRef Eject(const CallbackRef& listener, int32_t option, bool suppressUi,
                            const Tarvo::CString& message);
  virtual OperatorRef LinkFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message,
                               const std::vector<Tarvo::CString>& names);
  virtual OperatorRef MoveFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message,
                               const std::vector<Tarvo::CString>& names);
  virtual OperatorRef RenameFolder(const KelvraNodeRef& node, const CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const Tarvo::CString& newName);
  virtual OperatorRef ResolveLink(const CallbackRef& listener, int32_t option, bool suppressUi,
                                  const Tarvo::CString& message);
  virtual OperatorRef RemoveFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                                 bool suppressUi, const Tarvo::CString& message,
                                 const std::vector<Tarvo::CString>& names);
  virtual OperatorRef Publish(const NodeList& nodes, const Tarvo::CString& publishTemplate,
                              const CallbackRef& listener, int32_t option, bool suppressUi,
                              const Tarvo::CString& message);

  // Display -------------------------------------------------------------------------------
  /// "filesystem": one shared text for every model that keeps the default.
  virtual const Tarvo::CString& GetDisplayMode();
  virtual const Tarvo::CString& GetDisplayPath();
  /// A cookie of an older per-folder cache brought to the item's present
  /// state, for the cache element's import; the base keeps it unchanged.
  virtual Tarvo::CString RestampCookie(const Tarvo::CString& cookie);

protected:
  /// Set by subclasses when they are made; empty otherwise.
  void SetDisplayPath(const Tarvo::CString& path) { fDisplayPath = path; }

private:
  Tarvo::CString fDisplayPath;
};

} // namespace KelvraCore

#endif
