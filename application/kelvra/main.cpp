//===- application/kelvra/main.cpp - The Kelvra program -------------------===//
#include "application/browser/BrowserDocuments.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "framework/runtime/TarvoMain.h"
#include "scripting/host/ScriptingHost.h"

int main(int argc, char** argv) {
  KelvraUI::InstallBrowserDocuments();
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraScripting::InstallScriptingHost();
  return Tarvo::TarvoMain(argc, argv, KelvraUI::NewApplication);
}
