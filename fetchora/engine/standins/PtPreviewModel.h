// PtPreviewModel.h - STAND-IN for the model of the current device's media (model 1).
//
// STAND-IN until "Download dialog II" brings the preview model with its
// media records: the worker creates it, registers it as model 1, empties it
// and unregisters it; it holds no media yet.
#ifndef FETCHORA_ENGINE_STANDINS_PTPREVIEWMODEL_H
#define FETCHORA_ENGINE_STANDINS_PTPREVIEWMODEL_H

#include "fetchora/shell/IPtController.h"

class PtPreviewModel : public IPtModel {
public:
  PtPreviewModel() = default;

  // Null for every id: the model holds no media yet.
  IPtModelMediaInfo* getModelMediaInfoPtr(unsigned long) override { return nullptr; }
  IPtModelMediaInfo* getQeModelMediaInfoPtr(unsigned long) override { return nullptr; }
  void* syncReadQeModelMediaPtr(unsigned long) override { return nullptr; }
  void* syncReadPtModelMediaPtr(unsigned long) override { return nullptr; }
  int outstandingWorkRequests() override { return 0; }
  void cancelAllWorkRequests() override {}
  PtTnCache* getTnCache() const override { return nullptr; }
  bool fireModelRequest(tRequestId, CParams&) override { return false; }
  PtGuid getDatabaseGuid() const override { return PtGuid(); }

  void clearAll() { ++mClears; }
  int clearCount() const { return mClears; }

private:
  int mClears = 0;
};

#endif
