// CFetchoraMgr.h - the download module: its identity, its three faces and the launch keys that become a dialog.
#ifndef FETCHORA_ENGINE_CFETCHORAMGR_H
#define FETCHORA_ENGINE_CFETCHORAMGR_H

#include "fetchora/shell/PtComponent.h"

#include <QDialog>
#include <QPointer>
#include <QString>


// The component the shell asks for at start-up. One object with three faces
// (IPtModule primary, IFetchoraMgr, IPtComponentProperties) on one count,
// which starts at 1 and may change on any thread; everything else runs on
// the GUI thread. It owns the modeless dialog it built until OnUnload.
class CFetchoraMgr : public CPtBaseImpl<IPtModule, CPtBaseImpl<IFetchoraMgr, IPtComponentProperties>> {
public:
  typedef CPtBaseImpl<IPtModule, CPtBaseImpl<IFetchoraMgr, IPtComponentProperties>> Outer;

  CFetchoraMgr() = default;

  // The module's own id, as GetModuleUID hands it out.
  static unsigned char m_uidManager[16];

  //===-- IPtBase, on every face ----------------------------------------------===//

  // IFetchoraMgrID, IPtComponentPropertiesID, IPtModuleMgrID, IPtModuleID,
  // IPtBaseID, in that order; one reference for the caller.
  bool QueryInterface(unsigned char* id, void** out) override;
  int IncrRefCount() override { return Outer::IncrRefCount(); }
  int DecrRefCount() override { return Outer::DecrRefCount(); }

  //===-- IPtModule -----------------------------------------------------------===//

  // "Tovik Fetchora", at most min(size, 260) characters; no terminator is
  // added when the name was cut.
  bool GetModuleName(unsigned short* buffer, unsigned int size) override;
  bool GetModuleUID(unsigned char (&uid)[16]) override;
  bool OnLoad() override { return true; }
  // Deletes the dialog (through its parent when it has one).
  bool OnUnload() override;

  //===-- IPtModuleMgr and IFetchoraMgr ---------------------------------------===//

  // Builds the dialog, runs it modally and destroys it; true for a non-zero
  // result.
  bool showUI(QWidget* parent, PtModelMediaIdList& media, PtArgList& args) override;
  // The modeless dialog, or null for an unsupported mode, a camera given as a
  // drive letter, or a dialog that declined to be shown. Device ids on Linux
  // are paths or names, never drive letters such as "E:", so that test never
  // holds here; it is kept for launchers that still send them.
  QWidget* constructUIWidget(QWidget* parent, PtModelMediaIdList& media, PtArgList& args) override;
  void setPrimaryDeviceId(QString& id) override { mPrimaryDeviceId = id; }
  void setSecondaryDeviceId(QString& id) override { mSecondaryDeviceId = id; }
  void setTargetPath(QString& path) override { mTargetPath = path; }
  void setDateTimeFolderPref(bool on) override { mDateTimeFolderPref = on; }
  void setForceLaunch() override { mForceLaunch = true; }
  void setReadPrefForDeviceId(bool on) override { mReadPrefForDeviceId = on; }

  //===-- IPtComponentProperties ----------------------------------------------===//

  void setIPtApplication(IPtApplication* app) override;
  IPtApplication* getIPtApplication() const override { return mApplication; }

  QDialog* dialog() const { return mDialog.data(); }

private:
  IPtApplication* mApplication = nullptr;
  QPointer<QDialog> mDialog;
  QString mDeviceType; // no setter: always empty
  QString mPrimaryDeviceId;
  QString mSecondaryDeviceId;
  QString mTargetPath;
  bool mDateTimeFolderPref = false;
  bool mForceLaunch = false;
  bool mReadPrefForDeviceId = false;
};

// Creates a CFetchoraMgr and stores its IFetchoraMgr face in *out; true.
bool FetchoraEngineModuleMain(IPtBase** out);

#endif
