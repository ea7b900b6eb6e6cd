//===- application/metadatapanel/MetadataTemplates.h - Stored metadata templates ===//
//
// Metadata templates are named XMP packets kept by the File Info library
// (FileInfoLibrary.h). This file gathers what the Metadata panel's menu,
// the content's context menu and the template dialog do with them:
//
//   command ids   "AppendMetadata", "ReplaceMetadata", "EditMetadata" (and
//                 the dialog's "JXAppendMetadata", "JXReplaceMetadata")
//                 with the one pair ("MetadataTemplateName", name)
//   submenus      the Append, Replace and Edit submenus of a menu, filled
//                 with the stored templates for a window's selection
//   applying      a template queued as pending metadata edits for every
//                 selected file that can take it
//   composing     the checked fields of a group list as one packet
//   storing       a template saved so that a failed write never loses the
//                 template it replaces
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_METADATATEMPLATES_H
#define APPLICATION_METADATAPANEL_METADATATEMPLATES_H

#include <cstdint>
#include <memory>

#include "application/metadatapanel/MetadataFields.h"
#include "framework/runtime/CObjID.h"

#include "framework/menus/CMenu.h"

namespace KelvraUI {

class BrowserNodeAdapter;
class BrowserWindow;

/// True for the date properties of templates (xmp CreateDate, ModifyDate,
/// MetadataDate, the IPTC DateCreated, tiff DateTime, the exif dates and
/// GPS stamps); namespace and name compared ignoring ASCII case. False for
/// an empty or null namespace.
bool IsDateProperty(const char* property, const char* ns);

/// base?MetadataTemplateName?name (the name escaped).
Tarvo::CItemID TemplateCommandID(const char* base, const Tarvo::CString& name);
/// The template name of a command made by TemplateCommandID with base.
bool TemplateNameOfCommand(const Tarvo::CObjID& id, const char* base, Tarvo::CString& name);

/// Empties (or makes) the menu's "submenu/AppendMetadata",
/// "submenu/ReplaceMetadata" and empties "submenu/EditMetadata", then
/// fills them with the stored templates; the append and replace items are
/// enabled when the adapter's selection holds a file that can take XMP
/// (or more than 200 items). "No Templates" stands alone, disabled, in a
/// submenu without templates. Append and Replace are added to the menu
/// when it had no append submenu.
void FillTemplateSubmenus(Tarvo::CMenu& menu, BrowserNodeAdapter* adapter);

/// The Append and Replace submenus of a menu, emptied; those the menu
/// lacks are made (with their titles and flags 20) and handed over in
/// made, for the caller to add to the menu.
struct TemplateSubmenus {
  Tarvo::CMenu* append = nullptr;
  Tarvo::CMenu* replace = nullptr;
  std::unique_ptr<Tarvo::CMenu> madeAppend, madeReplace;
};
TemplateSubmenus EmptyTemplateSubmenus(Tarvo::CMenu& menu, const char* appendID,
                                       const char* replaceID);

/// Queues the stored template for every selected file that can take it,
/// after the panel's write check allowed; mode 3 appends, 4 replaces.
/// False when nothing was queued.
bool ApplyMetadataTemplate(BrowserWindow* window, const Tarvo::CString& name, int32_t mode);

/// The checked fields of the groups as a compact packet without padding:
/// structures through their writers, dates and choices from the raw value,
/// other fields from the display value.
Tarvo::CString ComposeMetadataTemplate(const MetadataGroupList& groups);

/// Stores the packet as the template name. replacing is the stored name
/// the user agreed to replace (another case of name, or name itself; empty
/// for none): it is removed only after the new template was completely
/// written, so a failed write leaves it as it was. 0 on success.
int32_t StoreMetadataTemplate(const Tarvo::CString& name, const Tarvo::CString& replacing,
                              const Tarvo::CString& packet);

/// The template folder, made when missing; "" when the library names none
/// or it cannot be made.
std::string ReadyTemplatesFolder();
/// Opens the template folder in the file manager; failures are silent.
void ShowTemplatesFolder();

} // namespace KelvraUI

#endif
