//===- application/browser/BrowserWindowGloam.cpp - Raw-converter commands -===//
//
// The raw converter's develop-settings commands on the selection and their
// menu items, and publishing the selection by an export service's or
// preset's name. Without a raw converter none of the commands is handled
// and the converter's preferences item is disabled.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <cstdlib>
#include <string>

#include "application/browser/ExportServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/DevelopSettingsRequest.h"
#include "application/shell/PApplication.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/runtime/CMessage.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

Velmira::GloamFormat* RawConverter() {
  // The cast gives null if there is no converter or if the handler is of another type; callers
  // treat both as no raw converter.
  return dynamic_cast<Velmira::GloamFormat*>(KelvraCore::GetGloamFormat());
}

std::string NameOf(const Tarvo::CObjID& id) { return id.GetNameString().UTF8String(); }

// Used both to recognise a preset item and to find where its number starts, so the two cannot
// drift apart.
constexpr const char kPresetPrefix[] = "GLPreset";

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
bool IsPresetItem(const std::string& name) { return name.rfind(kPresetPrefix, 0) == 0; }

} // namespace

bool BrowserWindow::ApplyGloamSettings(const DevelopSettingsRequest& request) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return false;
  // The scope object lives until the function returns, so it covers the whole paste.
  AppModalUIScope modal;
  return adapter->PasteDevelopSettings(request);
}

bool BrowserWindow::CopyGloamSettings() {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  // Opens no modal scope of its own; HandleGloamCommand puts one around the call.
  return adapter != nullptr && adapter->CopyDevelopSettings();
}

bool BrowserWindow::HandleGloamCommand(const Tarvo::CCommandMessage& msg) {
  Velmira::GloamFormat* converter = RawConverter();
  // False tells the caller that the command was not handled here. True means the command was
  // recognised, even if applying the settings did not succeed, as that result is dropped.
  if (converter == nullptr)
    return false;
  const std::string name = NameOf(msg.ID());
  if (name == "OpenInGloam") {
    if (BrowserNodeAdapter* adapter = GetNodeAdapter())
      OpenInRawConverter(adapter->GetSelection(false));
    return true;
  }
  // All settings commands end here as a kind and a text; the text matters for kNamed, where it is
  // the preset's name.
  const auto apply = [this](int32_t kind, const CString& text) {
    DevelopSettingsRequest request;
    request.kind = kind;
    request.text = text;
    ApplyGloamSettings(request);
  };
  if (name == "GLClear" || name == "GLDefault" || name == "GLPrevious") {
    // The test above admits three names, so whatever is neither GLClear nor GLDefault must be
    // GLPrevious.
    apply(name == "GLClear"     ? DevelopSettingsRequest::kClear
          : name == "GLDefault" ? DevelopSettingsRequest::kDefaults
                                : DevelopSettingsRequest::kPrevious,
          CString());
    return true;
  }
  if (name == "GLCopy") {
    AppModalUIScope modal;
    CopyGloamSettings();
    return true;
  }
  if (name == "GLPreferences") {
    {
      // Both objects belong to the inner block and are destroyed at its end, so the content is
      // reloaded after the dialog with neither of them in force.
      AppModalUIScope modal;
      KelvraCore::CHaltWorkerThreads halt;
      converter->DisplayPreferences();
    }
    ReloadContent(false);
    return true;
  }
  if (name == "GLPaste") {
    // The copied settings are a named preset as well, so pasting takes the same path as choosing a
    // preset.
    apply(DevelopSettingsRequest::kNamed, Velmira::GloamFormat::HaveCopiedGloamPreset());
    return true;
  }
  if (IsPresetItem(name)) {
    // The number follows the prefix: "GLPreset12" is read from its ninth character and gives index
    // 12. A name with no digits there gives 0.
    const unsigned long index = std::strtoul(name.c_str() + sizeof(kPresetPrefix) - 1, nullptr, 10);
    const CString preset = Velmira::GloamFormat::GetGloamPresetName(index);
    // No name for the index means no such preset, and the command is passed on as not handled.
    if (preset.IsEmpty())
      return false;
    apply(DevelopSettingsRequest::kNamed, preset);
    return true;
  }
  return false;
}

bool BrowserWindow::HandleGloamMenu(const Tarvo::CMenuMessage& msg) {
  // True means the item belongs to this group, whether it ends up enabled or not; false leaves it
  // to other handlers.
  const std::string name = NameOf(msg.ID());
  // While the window shows web content there is no selection to work on, so the settings items are
  // disabled.
  const bool content = fContentMode != kContentWeb;
  if (name == "OpenInGloam" || name == "GLDefault" || name == "GLPrevious" || name == "GLClear" ||
      IsPresetItem(name)) {
    msg.SetEnabled(content && fSelectionRelay->CanOpenSelectionInGloam());
    return true;
  }
  if (name == "GLPaste") {
    // Pasting needs copied settings as well as a selection that the converter can open.
    msg.SetEnabled(content && Velmira::GloamFormat::HaveCopiedGloamPreset().NotEmpty() &&
                   fSelectionRelay->CanOpenSelectionInGloam());
    return true;
  }
  if (name == "GLCopy") {
    msg.SetEnabled(content && fSelectionRelay->CanCopyGloamSettings());
    return true;
  }
  if (name == "GLPreferences") {
    // The preferences do not depend on a selection, so neither it nor the content mode is asked.
    msg.SetEnabled(RawConverter() != nullptr);
    return true;
  }
  return false;
}

bool BrowserWindow::PublishByName(const CString& name, bool enabled) {
  if (!enabled)
    return false;
  // Services are searched before presets, so if a service and a preset share a name, the service
  // is used.
  for (const CString& service : GetExportServiceNames())
    if (service == name)
      return PublishSelection(name, name, CString("service"));
  // A preset is published under its own name but through the service it is paired with.
  for (const auto& [preset, service] : GetExportPresets())
    if (preset == name)
      return PublishSelection(name, service, CString("preset"));
  return false;
}

} // namespace KelvraUI
