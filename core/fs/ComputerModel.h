//===- core/fs/ComputerModel.h - The computer and its volumes --===//
//
// ComputerModel is the model of "kelvra:special:computer" (well-known
// location 3), the top of the file-system tree: its children are the
// mounted volumes. It keeps its own list of volumes, follows mounts and
// unmounts, and answers every infoset from fixed values: a container
// named "Computer" (localisable), never writable, with no capability, no
// link target, no badges and an empty icon (no icon set exists yet).
//
// Cookies: "ComputerModelCookie" for every kind but Children, whose cookie
// is the event time at construction; GetCacheStatus judges a cookie good
// only when it equals the model's own, so the cached infosets stay good
// until a status is set bad.
//
// Volumes come from plat::fs (mounted volumes by index, each with its
// reference number, name and root); volumes whose name begins with
// "automount/" (ignoring ASCII case) are never listed. Mounts and unmounts
// arrive as ('vol ', 1) and ('vol ', 2) events from plat::fs's mount
// monitor, which the first volume list starts, on the main thread. One
// handler on the application target, installed from the main thread and
// kept for the process, passes each event to every live computer model;
// the models hold no reference to it, so a model may end on any thread.
// A model whose first volume list is made off the main thread installs it
// at its next list made on the main thread.
//
// Threads: the volume list and the registered element are guarded by
// volumeMutex; the base's model mutex is not taken by this class's own
// operations. Lock order: volumeMutex before the cache element's mutex.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_COMPUTERMODEL_H
#define CORE_EXTENSIONS_FS_COMPUTERMODEL_H

#include <vector>

#include "core/fs/FileSystemModel.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraCore {

class ComputerModel : public FileSystemModel {
public:
  /// One mounted volume.
  struct Volume {
    int16_t refNum = 0;
    boost::shared_ptr<FileSystemModel> model;
  };

  ComputerModel();
  ~ComputerModel() override;

  // FileSystemModel, in its order --------------------------------------------------
  void Terminate() override;
  bool Exists() override { return true; }
  void VerifyExternalChanges() override;
  /// Kind 0: 0; otherwise good (4) when the cookie is the model's own of
  /// that kind, else bad (2).
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                         const Tarvo::CString& cookie, int32_t level) override;
  /// The base's dispatch, with the item content answered here.
  void RefreshInfoset(const CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                      const Tarvo::CString& name, int32_t priority, int32_t level, int32_t extra,
                      int32_t option) override;
  void RegisterInterest(const CacheElementRef& element) override;
  void UnregisterInterest(const CacheElementRef& element) override;
  void RegisterStructuralInterest(const CacheElementRef& element) override;
  void UnregisterStructuralInterest(const CacheElementRef&) override {}
  /// Never renames: empty.
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  Tarvo::CString GetParent() override { return Tarvo::CString(); }
  bool PhysicalFileExists() override { return false; }
  Tarvo::CString GetPhysicalFileName() override { return Tarvo::CString(); }
  void ComputeImmediateInfoset(const CacheElementRef& element) override;
  void ComputeItemInfoset(const CacheElementRef& element) override;
  void ComputeChildrenInfoset(const CacheElementRef& element, int32_t priority) override;
  void ComputeLinkTargetInfoset(const CacheElementRef& element, bool quiet) override;
  void ComputeIconInfoset(const CacheElementRef& element) override;
  void ComputeBadgesInfoset(const CacheElementRef& element) override;
  bool IsContainer() override { return true; }

  // Own operations ----------------------------------------------------------------------
  void ComputeItemContentInfoset(const CacheElementRef& element);
  /// Lists the mounted volumes again and makes sure mount events reach
  /// the model.
  void RebuildVolumeList();
  /// A ('vol ', 1) or ('vol ', 2) event; answers 0 (handled) always.
  plat::OSStatus HandleVolumeEvent(plat::EventRef event);
  /// The first record of the reference number, or null. Call it under
  /// GetVolumeMutex.
  const Volume* FindVolume(int16_t refNum) const;

  /// A copy of the volume list.
  std::vector<Volume> GetVolumes();
  Tarvo::CMutex& GetVolumeMutex() { return fVolumeMutex; }
  /// Whether the application target's volume handler reaches this model.
  bool HasVolumeEventHandler();

private:
  /// The model of a volume's root; null when its path cannot be had or
  /// the volume's name or the model's begins with "automount/" (the
  /// volume's name reads a ":" of the mount point's leaf as "/").
  static boost::shared_ptr<FileSystemModel> MakeVolumeModel(const std::string& root,
                                                            const std::string& name);
  CacheElementRef Registered(const CacheElementRef& given);

  std::vector<Volume> fVolumes;
  plat::EventHandlerRef fVolumeEventHandler = nullptr;
  Tarvo::CMutex fVolumeMutex;
  CacheElementRef fRegistered;
};

} // namespace KelvraCore

#endif
