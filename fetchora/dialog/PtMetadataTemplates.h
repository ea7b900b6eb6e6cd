// PtMetadataTemplates.h - the file-information framework of the download dialog: metadata templates
// kept as .xmp files of the user's data folder.
//
// The four entry points the dialog relies on, over the folder
// "$XDG_DATA_HOME/fetchora/Metadata Templates" (the folder can be changed
// for tests):
//   - enumerate: the template names (file names without ".xmp"), sorted,
//     then the custom-metadata entry (the dialog's "Custom Metadata" text);
//   - presetXmp: the text of one template, only when our XMP core reads it
//     as XMP (a template file is outside data: anything else is no packet);
//   - fiOpenFileInfoDialog: the File Info dialog (platform/fileinfo) over the
//     description fields of the packet given; a name typed into its "Save
//     as Template" field keeps the result as that template too;
//   - fiRelease: frees a text handed out.
// The folder is made (0700) when a user has none yet.
// A template name never leaves the folder: names holding '/' or NUL, ".",
// ".." and names starting with a dot are not templates.
#ifndef FETCHORA_DIALOG_PTMETADATATEMPLATES_H
#define FETCHORA_DIALOG_PTMETADATATEMPLATES_H

#include <QString>
#include <QStringList>

#include <string>

namespace PtMetadataTemplates {

// The templates' folder.
QString folder();
// Replaces the folder (tests); empty restores the default.
void setFolderForTest(const QString& path);
// The folder can be read (made first when missing): the framework is there.
bool available();
// The custom-metadata entry's name.
QString customText();

// False when the framework is missing (no folder); names otherwise.
bool enumerate(QStringList& names);
// 1 with a NUL-terminated copy of the packet in *xmp (free it with
// fiRelease); 0 and *xmp null otherwise. Packets larger than 4 MiB are
// refused.
int presetXmp(const QString& name, char** xmp);
// Runs the File Info dialog titled NAME over XMP (null: none) as a child of
// the program's window WINDOW (a native id; null: none). 1 when the user
// chose OK, with a NUL-terminated copy of the resulting packet in *xmpOut
// (free it with fiRelease); 0 and *xmpOut null otherwise.
int fiOpenFileInfoDialog(const char* name, void* window, const char* xmp, bool readOnly,
                         char** xmpOut);
// Keeps PACKET as the template NAME (replacing one of that name once the
// new one is written); false for a name that is no template's.
bool addTemplate(const QString& name, const std::string& packet);
void fiRelease(char* text);

} // namespace PtMetadataTemplates

#endif
