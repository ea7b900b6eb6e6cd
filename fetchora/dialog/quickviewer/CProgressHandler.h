// CProgressHandler.h - the progress and message face the download dialog lends to the sink plug-in.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_CPROGRESSHANDLER_H
#define FETCHORA_DIALOG_QUICKVIEWER_CPROGRESSHANDLER_H

#include "fetchora/engine/QuixInterfaces.h"

class DoDidirIrazav;

// Called by plug-in code on the worker or a plug-in thread, never on the GUI
// thread: each call leaves its request in the dialog and posts event 1955,
// 1956 or 1957; creating the dialog and showing a message wait until the GUI
// thread has done it. Reference counted from 1; the dialog deletes it
// outright once its worker has ended.
class CProgressHandler : public IProgressHandler {
public:
  explicit CProgressHandler(DoDidirIrazav* dialog) : mDialog(dialog) {}
  virtual ~CProgressHandler() = default;

  // 65 answers this handler; anything else null and false.
  bool QueryInterface(int32_t id, void** out) override;
  int32_t AddRef() override { return ++mRefCount; }
  int32_t Release() override;

  virtual int32_t CreateProgressDialog(int steps, bool& cancelled, const unsigned short* first,
                                       const unsigned short* second);
  virtual int32_t UpdateProgressDialog();
  virtual int32_t DisplayMessageBox(const unsigned short* caption, const unsigned short* text,
                                    bool information);

private:
  DoDidirIrazav* mDialog;
  int32_t mRefCount = 1;
};

#endif
