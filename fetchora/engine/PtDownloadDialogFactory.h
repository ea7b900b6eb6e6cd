// PtDownloadDialogFactory.h - how the download module builds the download dialog.
//
// The dialog, DoDidirIrazav, lies above the engine, so the module does not
// construct it: it hands the dialog's constructor arguments to the factory
// that the program installs before main
// (fetchora/dialog/quickviewer/QuickViewerEntry.cpp). Without one no dialog
// is built.
#ifndef FETCHORA_ENGINE_PTDOWNLOADDIALOGFACTORY_H
#define FETCHORA_ENGINE_PTDOWNLOADDIALOGFACTORY_H

#include <QString>

class IPtController;
class QDialog;
class QWidget;

// The arguments of DoDidirIrazav's constructor, in its order.
struct PtDownloadDialogArgs {
  QWidget* parent = nullptr;
  IPtController* controller = nullptr;
  void* ownerHandle = nullptr;
  QString devType;
  QString priDevId;
  QString secDevId;
  QString targetDir;
  bool dateTimeFolderPref = false;
  bool force = false;
  bool readPrefForDeviceId = false;
};

// Builds the dialog (owned by the caller); may set notShown to say that it
// will not be shown. Called on the GUI thread.
typedef QDialog* (*PtDownloadDialogFactory)(const PtDownloadDialogArgs& args, bool& notShown);

// Installs the factory; null removes it.
void PtSetDownloadDialogFactory(PtDownloadDialogFactory factory);
// The installed factory, or null.
PtDownloadDialogFactory PtGetDownloadDialogFactory();

#endif
