// ShellTestModule.h - the download module of the shell's tests, which link no download engine.
//
// Installed as the program's module entry for every shell test
// (PtSetModuleMainEntry): one object with the three faces the shell asks
// for, counted on one count, whose dialog names source and target and closes.
#ifndef FETCHORA_SHELL_TESTS_SHELLTESTMODULE_H
#define FETCHORA_SHELL_TESTS_SHELLTESTMODULE_H

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CFetchoraMgr.h"
#include "fetchora/shell/PtArgList.h"
#include "fetchora/shell/PtComponent.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <atomic>

class TestModule : public CPtBaseImpl<IPtModule, CPtBaseImpl<IFetchoraMgr, IPtComponentProperties>> {
public:
  typedef CPtBaseImpl<IPtModule, CPtBaseImpl<IFetchoraMgr, IPtComponentProperties>> Outer;

  TestModule() { ++live(); }
  ~TestModule() override { --live(); }

  // Objects alive in the process.
  static std::atomic<int>& live()
  {
    static std::atomic<int> count{0};
    return count;
  }

  bool QueryInterface(unsigned char* id, void** out) override
  {
    if (!out)
      return false;
    if (PtIsSameID(id, IFetchoraMgrID) || PtIsSameID(id, IPtModuleMgrID) || PtIsSameID(id, IPtBaseID)) {
      *out = static_cast<IFetchoraMgr*>(this);
    } else if (PtIsSameID(id, IPtComponentPropertiesID)) {
      *out = static_cast<IPtComponentProperties*>(this);
    } else if (PtIsSameID(id, IPtModuleID)) {
      *out = static_cast<IPtModule*>(this);
    } else {
      *out = nullptr;
      return false;
    }
    IncrRefCount();
    return true;
  }
  int IncrRefCount() override { return Outer::IncrRefCount(); }
  int DecrRefCount() override { return Outer::DecrRefCount(); }

  bool GetModuleName(unsigned short* buffer, unsigned int size) override
  {
    if (!buffer || size == 0)
      return false;
    const QString name = AppUtils::getAppName();
    unsigned int n = 0;
    for (; n + 1 < size && n < static_cast<unsigned int>(name.size()); ++n)
      buffer[n] = name.at(n).unicode();
    buffer[n] = 0;
    return true;
  }
  bool GetModuleUID(unsigned char (&uid)[16]) override
  {
    for (int i = 0; i < 16; ++i)
      uid[i] = IFetchoraMgrID[i];
    return true;
  }
  bool OnLoad() override { return true; }
  bool OnUnload() override
  {
    delete mDialog.data();
    mDialog = nullptr;
    return true;
  }

  bool showUI(QWidget* parent, PtModelMediaIdList& media, PtArgList& args) override
  {
    QWidget* w = constructUIWidget(parent, media, args);
    if (w)
      w->show();
    return w != nullptr;
  }
  // A dialog that names the launch's source and target, with one button that closes it.
  QWidget* constructUIWidget(QWidget* parent, PtModelMediaIdList&, PtArgList& args) override
  {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("FetchoraTestDialog"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(args.getArgValue(QStringLiteral("priDevId")), dialog));
    layout->addWidget(new QLabel(args.getArgValue(QStringLiteral("targetDir")), dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    mDialog = dialog;
    return dialog;
  }
  void setPrimaryDeviceId(QString&) override {}
  void setSecondaryDeviceId(QString&) override {}
  void setTargetPath(QString&) override {}
  void setDateTimeFolderPref(bool) override {}
  void setForceLaunch() override {}
  void setReadPrefForDeviceId(bool) override {}

  void setIPtApplication(IPtApplication* app) override { mApplication = app; }
  IPtApplication* getIPtApplication() const override { return mApplication; }

  static bool Main(IPtBase** out)
  {
    if (!out)
      return false;
    *out = static_cast<IFetchoraMgr*>(new TestModule);
    return true;
  }

private:
  IPtApplication* mApplication = nullptr;
  QPointer<QWidget> mDialog;
};

// The shell tests' module, the program's module from the start.
inline const bool gTestModuleInstalled = (PtSetModuleMainEntry(&TestModule::Main), true);

#endif
