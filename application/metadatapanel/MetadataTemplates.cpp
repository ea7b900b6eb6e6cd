//===- application/metadatapanel/MetadataTemplates.cpp --------------------===//
#include "application/metadatapanel/MetadataTemplates.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/panels/NodeTests.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/ShellLibraries.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "platform/app/PlatDesktop.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// The same key goes into the ids of the Append, Replace and Edit commands, so it forms part of the
// command format that TemplateCommandID writes and TemplateNameOfCommand reads back.
constexpr char kTemplateNamePair[] = "MetadataTemplateName";
// Passed as item flags for commands that can be chosen; disabled entries get 0 instead.
constexpr unsigned long kEnabledItem = 20;

// The loop stops at the end of the shorter text, so the final comparison decides whether both
// ended together. "DateTime" against "DateTimeOriginal" matches for eight characters, then
// compares the terminator with 'O' and gives false. Bytes outside A to Z are compared unchanged,
// and neither pointer may be null.
bool SameASCIIText(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return *a == *b;
}

/// The submenu of the menu's submenu item with that menu id; null when none.
Tarvo::CMenu* FindSubmenu(Tarvo::CMenu& menu, const char* id) {
  // A result equal to the menu itself counts as not found. Callers empty what they get back, so
  // returning the menu would wipe its other items too.
  Tarvo::CMenu* found = menu.LocateMenu(Tarvo::CMenuID(id));
  return found != &menu ? found : nullptr;
}

/// Whether the selection lets Append and Replace be chosen.
bool SelectionTakesTemplates(BrowserNodeAdapter* adapter) {
  if (adapter == nullptr || adapter->GetSelectionCount() == 0)
    return false;
  // Above 200 items the nodes are not examined, which bounds the work done while a menu is being
  // filled. Enabling too generously costs little, because ApplyMetadataTemplate tests the nodes
  // again: 201 folders enable the items, yet applying queues nothing and returns false.
  if (adapter->GetSelectionCount() > 200)
    return true;
  // One suitable node is enough, so the scan ends at the first live non-container whose XMP can be
  // set and which has no external edit in progress.
  for (const auto& node : adapter->GetSelection(false))
    if (node && node->IsLive() && !node->IsContainer() &&
        NodeCanSetXmp(node, CoreArgHandle()) != 0 &&
        NodeIsExternalEditInProgress(node, CoreArgHandle()) != 1)
      return true;
  return false;
}

void AddItem(Tarvo::CMenu& menu, const CString& text, Tarvo::CItemID id, unsigned long flags) {
  menu.Append(new Tarvo::CCommandItem(text, id, Tarvo::CItemFlags(flags)));
}

} // namespace

// Namespace and name must match in the same table row. "createdate" in kXMP_NS_XMP is a date,
// while "CreateDate" in kXMP_NS_TIFF is not. ComposeMetadataTemplate relies on the answer to
// choose between a field's raw and display value.
bool IsDateProperty(const char* property, const char* ns) {
  if (ns == nullptr || *ns == '\0' || property == nullptr)
    return false;
  static const std::pair<const char*, const char*> kDates[] = {
      {kXMP_NS_XMP, "CreateDate"},       {kXMP_NS_XMP, "ModifyDate"},
      {kXMP_NS_XMP, "MetadataDate"},     {kXMP_NS_Tessaline, "DateCreated"},
      {kXMP_NS_TIFF, "DateTime"},        {kXMP_NS_EXIF, "DateTimeOriginal"},
      {kXMP_NS_EXIF, "DateTimeDigitized"}, {kXMP_NS_EXIF, "GPSTimeStamp"},
      {kXMP_NS_EXIF, "GPSDateStamp"}};
  for (const auto& [space, name] : kDates)
    if (SameASCIIText(ns, space) && SameASCIIText(property, name))
      return true;
  return false;
}

Tarvo::CItemID TemplateCommandID(const char* base, const CString& name) {
  return MakeCommandID(Tarvo::CObjID(base), {{CString(kTemplateNamePair), name}});
}

// The name is taken from the first pair, and the output is left untouched when the result is
// false. An id without pairs, as the "No Templates" items carry, names no template.
bool TemplateNameOfCommand(const Tarvo::CObjID& id, const char* base, CString& name) {
  CommandIDPairs pairs;
  if (!ParseCommandID(id, CString(base), pairs) || pairs.empty())
    return false;
  name = pairs.front().second;
  return true;
}

TemplateSubmenus EmptyTemplateSubmenus(Tarvo::CMenu& menu, const char* appendID,
                                       const char* replaceID) {
  TemplateSubmenus submenus;
  // Returns a submenu ready for filling in either case. One found in the menu is emptied and stays
  // the menu's, with made left null; otherwise made owns the new one. A non-null made therefore
  // tells the caller that the submenu still has to be attached.
  auto ready = [&](const char* id, const char* title, std::unique_ptr<Tarvo::CMenu>& made) {
    Tarvo::CMenu* found = FindSubmenu(menu, id);
    if (found != nullptr) {
      found->DetachAndDisposeAll();
      return found;
    }
    made = std::make_unique<Tarvo::CMenu>(CString(title), Tarvo::CMenuID(id),
                                          Tarvo::CItemFlags(kEnabledItem));
    return made.get();
  };
  submenus.append = ready(appendID, "$$$/Kelvra/Menu/AppendMetadata/Title=Append Metadata",
                          submenus.madeAppend);
  submenus.replace = ready(replaceID, "$$$/Kelvra/Menu/ReplaceMetadata/Title=Replace Metadata",
                           submenus.madeReplace);
  // The raw pointers stay valid across the return, since moving a unique_ptr does not move the
  // menu it owns. They do not own anything, so a made submenu must be released to a menu before
  // the struct is destroyed.
  return submenus;
}

void FillTemplateSubmenus(Tarvo::CMenu& menu, BrowserNodeAdapter* adapter) {
  if (GetImageBlockClient() == nullptr)
    return;
  try {
    TemplateSubmenus submenus =
        EmptyTemplateSubmenus(menu, "submenu/AppendMetadata", "submenu/ReplaceMetadata");
    Tarvo::CMenu* append = submenus.append;
    Tarvo::CMenu* replace = submenus.replace;
    // The Edit submenu is optional: it is filled when the menu has one and is not created
    // otherwise.
    Tarvo::CMenu* edit = FindSubmenu(menu, "submenu/EditMetadata");
    const bool appendWasMissing = submenus.madeAppend != nullptr;
    std::unique_ptr<Tarvo::CMenu>& madeAppend = submenus.madeAppend;
    std::unique_ptr<Tarvo::CMenu>& madeReplace = submenus.madeReplace;
    if (edit != nullptr)
      edit->DetachAndDisposeAll();

    // Tracks items really added rather than the size of the list, so a list holding nothing but
    // empty names still leads to the "No Templates" entry. A library that does not start or a list
    // that cannot be read ends there as well.
    bool added = false;
    std::vector<CString> names;
    if (InitializeFileInfoLibrary() && FileInfoGetPresetList(names) == 0) {
      // The selection is tested once per fill and the result shared by the Append and Replace
      // items. Edit items do not depend on the selection and stay enabled.
      const unsigned long flags = SelectionTakesTemplates(adapter) ? kEnabledItem : 0;
      for (const CString& name : names) {
        if (name.IsEmpty())
          continue;
        AddItem(*append, name, TemplateCommandID("AppendMetadata", name), flags);
        AddItem(*replace, name, TemplateCommandID("ReplaceMetadata", name), flags);
        if (edit != nullptr)
          AddItem(*edit, name, TemplateCommandID("EditMetadata", name), kEnabledItem);
        added = true;
      }
    }
    if (!added) {
      const CString none("$$$/Kelvra/Menu/MetadataTab/NoTemplates=No Templates");
      AddItem(*append, none, Tarvo::CItemID("AppendMetadata"), 0);
      AddItem(*replace, none, Tarvo::CItemID("ReplaceMetadata"), 0);
      if (edit != nullptr)
        AddItem(*edit, none, Tarvo::CItemID("EditMetadata"), 0);
    }
    // New submenus are attached after they are filled. If an exception comes earlier, the
    // unique_ptrs destroy them and the menu gains no half-built entry.
    if (appendWasMissing) {
      StMenuFactory factory(&menu);
      factory.AddSubMenu(CString("$$$/Kelvra/Menu/AppendMetadata=Append Metadata"),
                         Tarvo::CItemID("item/AppendMetadata"),
                         Tarvo::CMenuID("submenu/AppendMetadata"), madeAppend.release(), false);
      if (madeReplace)
        factory.AddSubMenu(CString("$$$/Kelvra/Menu/ReplaceMetadata=Replace Metadata"),
                           Tarvo::CItemID("item/ReplaceMetadata"),
                           Tarvo::CMenuID("submenu/ReplaceMetadata"), madeReplace.release(),
                           false);
    }
  } catch (...) {
    // The menu shows what was built.
  }
}

// Reads the packet before the write check, so an unknown template name ends the call without
// reaching that check. Edits are collected for the suitable nodes and committed together.
bool ApplyMetadataTemplate(BrowserWindow* window, const CString& name, int32_t mode) {
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr || !InitializeFileInfoLibrary())
    return false;
  CString packet;
  if (FileInfoGetPresetXMP_Internal(name, packet) != 0)
    return false;
  if (CheckMetadataWrite(window) != 1)
    return false;
  PendingMetadataEdits& edits = PendingMetadataEdits::GetInstance();
  bool added = false;
  for (const auto& node : adapter->GetSelection(false)) {
    if (!node || !node->IsLive() || node->IsContainer())
      continue;
    // 2 stands for "not asked": NodeCanSetXmp is consulted when the content infoset has a non-zero
    // status. Just 0 excludes a node below, so one whose content status is still 0 is not rejected
    // on this ground.
    int canSet = 2;
    if (node->GetInfosetStatus(KelvraCore::kItemContentInfoset) != 0)
      canSet = NodeCanSetXmp(node, CoreArgHandle());
    node->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    if (NodeIsWriteProtected(node, CoreArgHandle()) == 1 || canSet == 0 ||
        NodeIsExternalEditInProgress(node, CoreArgHandle()) == 1)
      continue;
    // The two empty strings take the places of a single property's namespace and name, as the edit
    // carries a whole packet.
    edits.AddEdit(node, CString(), CString(), packet, mode);
    added = true;
  }
  // One commit is scheduled after the loop, covering the queued nodes together; with nothing
  // queued there is none.
  if (added)
    edits.ScheduleCommit(window);
  return added;
}

CString ComposeMetadataTemplate(const MetadataGroupList& groups) {
  KelvraCore::MutableMetadata metadata;
  for (const MetadataGroup& group : groups)
    for (const MetadataField& field : group.fields) {
      // Fields without a namespace or property name cannot be addressed in XMP, so they are
      // skipped along with the unchecked ones.
      if (!field.checked || field.namespaceURI == nullptr || *field.namespaceURI == '\0' ||
          field.property == nullptr || *field.property == '\0')
        continue;
      if (field.structured) {
        // These two structures have their own writers, and the property is deleted first so that
        // the details are written afresh. Other structured fields go through the generic array
        // writer.
        if (SameASCIIText(field.property, "ArtworkOrObject")) {
          metadata.DeletePropertyQuietly(field.namespaceURI, field.property);
          metadata.WriteArtworkOrObjectDetails(field.namespaceURI, field.property, field.details);
        } else if (SameASCIIText(field.property, "Licensor")) {
          metadata.DeletePropertyQuietly(field.namespaceURI, field.property);
          metadata.WriteLicensorDetails(field.namespaceURI, field.property, field.details);
        } else {
          metadata.WriteStructArray(field.namespaceURI, field.property, field.details);
        }
        continue;
      }
      // A checked CreateDate in kXMP_NS_XMP is written from rawValue, and so is a choice. A plain
      // text field outside the date table is written from value.
      const bool raw = field.choice || IsDateProperty(field.property, field.namespaceURI);
      metadata.SetProperty(field.namespaceURI, field.property, raw ? field.rawValue : field.value,
                           false);
    }
  std::string packet;
  metadata.GetXMP().SerializeToBuffer(&packet, kXMP_UseCompactFormat, 0);
  return CString::FromUTF8(packet);
}

int32_t StoreMetadataTemplate(const CString& name, const CString& replacing,
                              const CString& packet) {
  // The library replaces a template of the same name only once the new one
  // is completely written; another spelling is removed only afterwards.
  const int32_t result = FileInfoAddPreset(name, packet);
  // With "Press" stored and "press" saved, the new template is added first and then "Press" is
  // deleted. When both spellings are identical the deletion must be skipped, as it would remove
  // the template just written. The deletion's outcome does not change the returned result.
  if (result == 0 && !replacing.IsEmpty() && replacing != name)
    FileInfoDeletePreset(replacing);
  return result;
}

std::string ReadyTemplatesFolder() {
  CString path;
  if (FileInfoGetPresetPath_Internal(path) != 0 || path.IsEmpty())
    return {};
  const std::string folder = path.UTF8String();
  std::error_code error;
  // create_directories returns false when the folder already exists, so the is_directory test must
  // come first or an existing folder would be reported as a failure. The error_code overloads keep
  // file system errors from throwing.
  if (!std::filesystem::is_directory(folder, error) &&
      !std::filesystem::create_directories(folder, error))
    return {};
  return folder;
}

void ShowTemplatesFolder() {
  // The library is started before it is asked for its folder, and nothing is opened if it cannot
  // start.
  if (!InitializeFileInfoLibrary())
    return;
  const std::string folder = ReadyTemplatesFolder();
  if (!folder.empty())
    plat::app::OpenItem(folder);
}

} // namespace KelvraUI
