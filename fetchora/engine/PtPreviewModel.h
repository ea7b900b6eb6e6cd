// PtPreviewModel.h - the model of the open device's media items (model 1), filled by the download
// worker.
#ifndef FETCHORA_ENGINE_PTPREVIEWMODEL_H
#define FETCHORA_ENGINE_PTPREVIEWMODEL_H

#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shell/IPtController.h"

#include <unordered_map>

class PtPreviewMediaInfo;

// The device's items by media id. Ids are given out 1, 2, 3 ... in the order
// of adding and start again at 1 once the model is empty. The model holds
// one reference on each item in it.
//
// Threads: the worker and the GUI thread both use it; every operation that
// touches the map takes the one process-wide model lock mPreviewModelMutex_.
// Lock order: the media-id list lock, then this one, then the item lock. Items
// are released after the model lock is let go, since the last release of an
// item calls into the source plug-in.
class PtPreviewModel : public IPtModel {
public:
  PtPreviewModel() = default;
  ~PtPreviewModel() override;
  PtPreviewModel(const PtPreviewModel&) = delete;
  PtPreviewModel& operator=(const PtPreviewModel&) = delete;

  //===-- IQeModel and IPtModel, in slot order ----------------------------------===//

  // The same as getModelMediaInfoPtr.
  IPtModelMediaInfo* getQeModelMediaInfoPtr(unsigned long mediaId) override;
  void* syncReadQeModelMediaPtr(unsigned long) override { return nullptr; }
  // A new PtPreviewMediaInfo the caller releases with DecrRefCount: it shares
  // the stored item's record, or has a fresh record with the defaults (media
  // id 0) when the id is unknown. Never null.
  IPtModelMediaInfo* getModelMediaInfoPtr(unsigned long mediaId) override;
  void* syncReadPtModelMediaPtr(unsigned long) override { return nullptr; }
  int outstandingWorkRequests() override { return 0; }
  void cancelAllWorkRequests() override {}
  PtTnCache* getTnCache() const override { return nullptr; }
  bool fireModelRequest(tRequestId, CParams&) override { return false; }
  PtGuid getDatabaseGuid() const override { return PtGuid(); }

  //===-- Own operations ----------------------------------------------------------===//

  // Enters the item under the next id, sets its media id, takes a reference
  // and returns the id. A null item, or a counter at 0xFFFFFFFF, adds
  // nothing and returns the last id unchanged.
  virtual unsigned int addModelMediaInfoPtr(PtPreviewMediaInfo* item);
  // Drops every item and sets the counter back to 0.
  virtual void clearAll();
  // Drops the item when present; the counter goes back to 0 when the model
  // becomes empty.
  virtual void removeModelMediaInfo(unsigned long mediaId);
  virtual bool isEmpty();

  // The number of items, for tests and the dialog's counts.
  unsigned int count();

  static PtMutex mPreviewModelMutex_;

private:
  // By id: the dialog and the worker look items up by the thousand.
  std::unordered_map<unsigned int, PtPreviewMediaInfo*> mItems;
  unsigned int mLastMediaId = 0;
};

#endif
