// CFetchoraMgr.cpp - the module entry, the stand-in module's faces, and the stand-in dialog.
#include "fetchora/shell/CFetchoraMgr.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/PtArgList.h"
#include "fetchora/shell/standins/PtLibraryHooks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

namespace {

std::atomic<int> gLive{0};
std::atomic<PtModuleMainProc> gModuleMainEntry{nullptr};

} // namespace

// STAND-IN for the download dialog: says what it would read from and write
// to, and closes.
QWidget* PtMakeStandInDownloadDialog(QWidget* parent, const QString& source, const QString& target)
{
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(AppUtils::getAppName());
  dialog->setObjectName(QStringLiteral("FetchoraStandInDialog"));

  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);

  auto* heading = new QLabel(AppUtils::getAppName(), dialog);
  QFont headingFont = heading->font();
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
  headingFont.setBold(true);
  heading->setFont(headingFont);
  layout->addWidget(heading);

  auto* message = new QLabel(PtZString::getZString(QStringLiteral(
                                 "$$$/FetchoraStandIn/Message=Copying photos and videos from cameras and card readers "
                                 "is not available in this version yet.")),
                             dialog);
  message->setWordWrap(true);
  layout->addWidget(message);

  const QString none = PtZString::getZString(QStringLiteral("$$$/FetchoraStandIn/None=(none)"));
  auto* details = new QLabel(
      PtZString::getZString(QStringLiteral("$$$/FetchoraStandIn/Source=Source: %1"))
              .arg(source.isEmpty() ? none : source) +
          QLatin1Char('\n') +
          PtZString::getZString(QStringLiteral("$$$/FetchoraStandIn/Target=Destination: %1"))
              .arg(target.isEmpty() ? none : QDir::toNativeSeparators(target)),
      dialog);
  details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(details);
  layout->addStretch(1);

  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* close = buttons->addButton(PtZString::getCancelString(), QDialogButtonBox::RejectRole);
  close->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);

  dialog->resize(520, 240);
  return dialog;
}

CFetchoraMgrStandIn::CFetchoraMgrStandIn()
{
  ++gLive;
}

CFetchoraMgrStandIn::~CFetchoraMgrStandIn()
{
  --gLive;
}

int CFetchoraMgrStandIn::LiveCount()
{
  return gLive.load();
}

bool CFetchoraMgrStandIn::QueryInterface(unsigned char* id, void** out)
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

bool CFetchoraMgrStandIn::GetModuleName(unsigned short* buffer, unsigned int size)
{
  if (!buffer || size == 0)
    return false;
  const QString name = AppUtils::getAppName();
  const unsigned int limit = size < 260 ? size : 260;
  unsigned int n = 0;
  for (; n + 1 < limit && n < static_cast<unsigned int>(name.size()); ++n)
    buffer[n] = name.at(n).unicode();
  buffer[n] = 0;
  return true;
}

bool CFetchoraMgrStandIn::GetModuleUID(unsigned char (&uid)[16])
{
  for (int i = 0; i < 16; ++i)
    uid[i] = IFetchoraMgrID[i];
  return true;
}

bool CFetchoraMgrStandIn::OnUnload()
{
  delete mDialog.data();
  mDialog = nullptr;
  return true;
}

bool CFetchoraMgrStandIn::showUI(QWidget* parent, PtModelMediaIdList& media, PtArgList& args)
{
  QWidget* w = constructUIWidget(parent, media, args);
  if (!w)
    return false;
  w->show();
  return true;
}

QWidget* CFetchoraMgrStandIn::constructUIWidget(QWidget* parent, PtModelMediaIdList&, PtArgList& args)
{
  mDialog = PtMakeStandInDownloadDialog(parent, args.getArgValue(QStringLiteral("priDevId")),
                                        args.getArgValue(QStringLiteral("targetDir")));
  return mDialog.data();
}

void CFetchoraMgrStandIn::setIPtApplication(IPtApplication* app)
{
  mApplication = app;
  ThumbnailCache::setPtApplication(app);
}

void PtSetModuleMainEntry(PtModuleMainProc entry)
{
  gModuleMainEntry.store(entry);
}

bool PtModuleMain(IPtBase** out)
{
  if (const PtModuleMainProc entry = gModuleMainEntry.load())
    return entry(out);
  if (!out)
    return false;
  auto* mgr = new CFetchoraMgrStandIn;
  *out = static_cast<IFetchoraMgr*>(mgr);
  return true;
}
