// CFetchoraMgr.h - the module entry of the program, and the stand-in module used when no download engine is linked.
//
// PtModuleMain forwards to the entry that the download engine installs with
// PtSetModuleMainEntry. Without one it makes CFetchoraMgrStandIn, a STAND-IN
// for programs built without the engine (the shell's own tests):
// constructUIWidget gives a plain stand-in dialog, the setters only store.
#ifndef FETCHORA_SHELL_CFETCHORAMGR_H
#define FETCHORA_SHELL_CFETCHORAMGR_H

#include "fetchora/shell/PtComponent.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// STAND-IN module. One object, three faces: IPtModule (primary), IFetchoraMgr and
// IPtComponentProperties, all counted on the outer count, which starts at 1.
class CFetchoraMgrStandIn : public CPtBaseImpl<IPtModule, CPtBaseImpl<IFetchoraMgr, IPtComponentProperties>> {
public:
  typedef CPtBaseImpl<IPtModule, CPtBaseImpl<IFetchoraMgr, IPtComponentProperties>> Outer;

  CFetchoraMgrStandIn();
  ~CFetchoraMgrStandIn() override;

  //===-- IPtBase, on every face ----------------------------------------------===//

  bool QueryInterface(unsigned char* id, void** out) override;
  int IncrRefCount() override { return Outer::IncrRefCount(); }
  int DecrRefCount() override { return Outer::DecrRefCount(); }

  //===-- IPtModule -----------------------------------------------------------===//

  bool GetModuleName(unsigned short* buffer, unsigned int size) override;
  bool GetModuleUID(unsigned char (&uid)[16]) override;
  bool OnLoad() override { return true; }
  // Deletes the dialog the module still holds.
  bool OnUnload() override;

  //===-- IPtModuleMgr and IFetchoraMgr ---------------------------------------===//

  bool showUI(QWidget* parent, PtModelMediaIdList& media, PtArgList& args) override;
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

  // Objects alive in the process, for tests of the counting.
  static int LiveCount();

private:
  IPtApplication* mApplication = nullptr;
  QPointer<QWidget> mDialog;
  QString mPrimaryDeviceId;
  QString mSecondaryDeviceId;
  QString mTargetPath;
  QString mModuleName;
  bool mDateTimeFolderPref = false;
  bool mForceLaunch = false;
  bool mReadPrefForDeviceId = false;
};

// The built-in download module: stores its IFetchoraMgr face (one reference,
// which the caller owns) in *out and returns true.
bool PtModuleMain(IPtBase** out);
// Installs the download engine's module entry, which PtModuleMain calls from
// then on; null goes back to the stand-in. Set before the application starts.
void PtSetModuleMainEntry(PtModuleMainProc entry);

// The stand-in download dialog: names source and target and closes.
QWidget* PtMakeStandInDownloadDialog(QWidget* parent, const QString& source, const QString& target);

#endif
