// CFetchoraMgr.cpp - the download module's faces, its identity and the launch keys.
#include "fetchora/engine/CFetchoraMgr.h"

#include "fetchora/engine/FetchoraEngineApp.h"
#include "fetchora/engine/PtDownloadDialogFactory.h"
#include "fetchora/shell/PtArgList.h"
#include "fetchora/shell/ThumbnailCacheHook.h"
#include "fetchora/shellbase/IPtApplication.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>

// Turns launch arguments, or values stored earlier through the setters, into one
// PtDownloadDialogArgs, gives it to the registered factory and shows the dialog that comes back,
// modally in showUI or modelessly through constructUIWidget. The factory is one process-wide
// atomic pointer and has to be registered before a launch. A modeless dialog is remembered in
// mDialog for OnUnload to destroy, while a modal one lives only for its call.
// FetchoraEngineModuleMain creates the object, and QueryInterface leads from there to its other
// faces.
unsigned char CFetchoraMgr::m_uidManager[16] = {0xb0, 0x80, 0xad, 0x1d, 0x55, 0x6d, 0x47, 0x83,
                                               0xaf, 0xe6, 0x03, 0x4b, 0x15, 0x9c, 0xef, 0xcd};

namespace {

std::atomic<PtDownloadDialogFactory> gFactory{nullptr};

const QString kParentHandle = QStringLiteral("parenthandle");
const QString kMode = QStringLiteral("mode");
const QString kDevType = QStringLiteral("devType");
const QString kPriDevId = QStringLiteral("priDevId");
const QString kSecDevId = QStringLiteral("secDevId");
const QString kTargetDir = QStringLiteral("targetDir");
const QString kDateTimeFolderPref = QStringLiteral("datetimefolderpref");
const QString kForce = QStringLiteral("force");
const QString kReadPrefForDeviceId = QStringLiteral("readpreffordeviceid");
const QString kDirect = QStringLiteral("direct");

IPtController* Controller()
{
  return Fetchora::gPtApp ? Fetchora::gPtApp->getIPtController() : nullptr;
}

} // namespace

void PtSetDownloadDialogFactory(PtDownloadDialogFactory factory)
{
  gFactory.store(factory);
}

PtDownloadDialogFactory PtGetDownloadDialogFactory()
{
  return gFactory.load();
}

// The caller receives an untyped pointer, so the cast has to match the id asked for: the faces are
// separate base subobjects. IPtBaseID is answered with the IFetchoraMgr face, the same one
// FetchoraEngineModuleMain hands out.
bool CFetchoraMgr::QueryInterface(unsigned char* id, void** out)
{
  if (!out)
    return false;
  if (PtIsSameID(id, IFetchoraMgrID))
    *out = static_cast<IFetchoraMgr*>(this);
  else if (PtIsSameID(id, IPtComponentPropertiesID))
    *out = static_cast<IPtComponentProperties*>(this);
  else if (PtIsSameID(id, IPtModuleMgrID))
    *out = static_cast<IFetchoraMgr*>(this);
  else if (PtIsSameID(id, IPtModuleID))
    *out = static_cast<IPtModule*>(this);
  else if (PtIsSameID(id, IPtBaseID))
    *out = static_cast<IFetchoraMgr*>(this);
  else {
    *out = nullptr;
    return false;
  }
  IncrRefCount();
  return true;
}

// The size counts 16-bit units, not bytes. sizeof kName is 15, the 14 characters and the
// terminator, so a size of 15 or more copies both, while a size of 10 yields "Tovik Fetc" with no
// terminator.
bool CFetchoraMgr::GetModuleName(unsigned short* buffer, unsigned int size)
{
  if (!buffer)
    return false;
  static const char kName[] = "Tovik Fetchora";
  // The name and its terminator, cut to the limit without a terminator.
  const unsigned int n = std::min({size, 260u, static_cast<unsigned int>(sizeof kName)});
  for (unsigned int i = 0; i < n; ++i)
    buffer[i] = static_cast<unsigned char>(kName[i]);
  return true;
}

bool CFetchoraMgr::GetModuleUID(unsigned char (&uid)[16])
{
  std::copy(m_uidManager, m_uidManager + 16, uid);
  return true;
}

bool CFetchoraMgr::OnUnload()
{
  // Deleting a Qt parent deletes its children, so this also removes the wrapper made by
  // constructUIWidget. mDialog is a QPointer and reads as null if the dialog was already destroyed
  // elsewhere.
  if (QDialog* dialog = mDialog.data()) {
    if (QWidget* parent = dialog->parentWidget())
      delete parent;
    else
      delete dialog;
  }
  mDialog = nullptr;
  return true;
}

void CFetchoraMgr::setIPtApplication(IPtApplication* app)
{
  Fetchora::setPtApplication(app);
  ThumbnailCache::setPtApplication(app);
  mApplication = app;
}

QWidget* CFetchoraMgr::constructUIWidget(QWidget* parent, PtModelMediaIdList&, PtArgList& args)
{
  mDialog = nullptr;

  PtDownloadDialogArgs a;
  a.controller = Controller();
  // The wrapper stands for the owner's window; it is made only once a
  // dialog is really going to be built, so no refusal leaves it behind.
  bool makeWrapper = false;
  if (parent) {
    a.parent = parent;
    a.ownerHandle = reinterpret_cast<void*>(static_cast<quintptr>(parent->winId()));
  } else {
    bool ok = false;
    // The handle is hexadecimal text: "1a2b" becomes 6699. Text that does not parse leaves ok
    // false, and the dialog is then requested with no wrapper and no owner handle.
    const qulonglong handle = args.getArgValue(kParentHandle).toULongLong(&ok, 16);
    if (ok) {
      a.ownerHandle = reinterpret_cast<void*>(static_cast<quintptr>(handle));
      makeWrapper = true;
    }
  }

  // An empty mode and "direct" are served here; showUI, by contrast, refuses "direct".
  const QString mode = args.getArgValue(kMode);
  if (!mode.isEmpty() && mode != kDirect)
    return nullptr;

  // A camera named by a drive letter is not for this module.
  const QString devType = args.getArgValue(kDevType);
  const QString priDevId = args.getArgValue(kPriDevId);
  if (devType == QLatin1String("camera") && priDevId.size() == 2 && priDevId.at(1) == QLatin1Char(':'))
    return nullptr;

  // The two sources are not mixed: once any argument is present, a missing id or path is not
  // filled in from the setters. Only the date-time folder preference falls back to its stored
  // value.
  if (!args.empty()) {
    a.devType = devType;
    a.priDevId = priDevId;
    a.secDevId = args.getArgValue(kSecDevId);
    a.targetDir = args.getArgValue(kTargetDir);
    // After trimming, the value must be exactly "true"; "1" or "True" turns the preference off.
    a.dateTimeFolderPref = args.hasArg(kDateTimeFolderPref)
                               ? args.getArgValue(kDateTimeFolderPref).trimmed() == QLatin1String("true")
                               : mDateTimeFolderPref;
    // The presence of the key decides; its value is not read.
    a.force = args.hasArg(kForce);
    a.readPrefForDeviceId = args.hasArg(kReadPrefForDeviceId);
  } else {
    a.devType = mDeviceType;
    a.priDevId = mPrimaryDeviceId;
    a.secDevId = mSecondaryDeviceId;
    a.targetDir = mTargetPath;
    a.dateTimeFolderPref = mDateTimeFolderPref;
    a.force = mForceLaunch;
    a.readPrefForDeviceId = mReadPrefForDeviceId;
  }

  std::unique_ptr<QWidget> wrapper;
  if (makeWrapper) {
    wrapper = std::make_unique<QWidget>();
    a.parent = wrapper.get();
  }
  bool notShown = false;
  const PtDownloadDialogFactory factory = PtGetDownloadDialogFactory();
  QDialog* dialog = factory ? factory(a, notShown) : nullptr;
  if (!dialog || notShown) {
    // A dialog that declines to be shown has nothing left to do.
    if (dialog && !wrapper)
      dialog->deleteLater();
    // Deleting the wrapper takes a dialog built as its child with it, which is why the dialog is
    // deleted on its own only when there is no wrapper.
    if (wrapper)
      wrapper.release()->deleteLater();
    return nullptr;
  }
  wrapper.release(); // owned through the dialog from now on (OnUnload)
  mDialog = dialog;
  return dialog;
}

bool CFetchoraMgr::showUI(QWidget* parent, PtModelMediaIdList&, PtArgList& args)
{
  PtDownloadDialogArgs a;
  a.controller = Controller();
  a.parent = parent;
  if (parent) {
    a.ownerHandle = reinterpret_cast<void*>(static_cast<quintptr>(parent->winId()));
  } else {
    bool ok = false;
    const qulonglong handle = args.getArgValue(kParentHandle).toULongLong(&ok, 16);
    if (ok)
      a.ownerHandle = reinterpret_cast<void*>(static_cast<quintptr>(handle));
  }

  if (args.getArgValue(kMode) == kDirect)
    return false;

  if (!args.empty()) {
    a.readPrefForDeviceId = args.hasArg(kReadPrefForDeviceId);
    a.force = args.hasArg(kForce);
    a.dateTimeFolderPref = args.hasArg(kDateTimeFolderPref)
                               ? args.getArgValue(kDateTimeFolderPref).trimmed() == QLatin1String("true")
                               : mDateTimeFolderPref;
    a.targetDir = args.getArgValue(kTargetDir);
    a.secDevId = args.getArgValue(kSecDevId);
    a.priDevId = args.getArgValue(kPriDevId);
    a.devType = args.getArgValue(kDevType);
  } else {
    a.readPrefForDeviceId = mReadPrefForDeviceId;
    a.force = mForceLaunch;
    a.dateTimeFolderPref = mDateTimeFolderPref;
    a.targetDir = mTargetPath;
    a.secDevId = mSecondaryDeviceId;
    a.priDevId = mPrimaryDeviceId;
    a.devType = mDeviceType;
  }

  bool notShown = false;
  // The dialog belongs to this call and is destroyed on return, so it is not stored in mDialog and
  // OnUnload has nothing to do for it.
  std::unique_ptr<QDialog> dialog(PtGetDownloadDialogFactory()(a, notShown));
  if (!dialog)
    return false;
  const int result = notShown ? 0 : dialog->exec();
  return result != 0;
}

// The new object's count starts at 1 and that reference passes to the caller, so none is added
// here.
bool FetchoraEngineModuleMain(IPtBase** out)
{
  if (!out)
    return false;
  *out = static_cast<IFetchoraMgr*>(new CFetchoraMgr);
  return true;
}
