// PtMetadataTemplates.h - the file-information framework of the download dialog: metadata templates
// kept as .xmp files of the user's data folder.
//
// The four entry points the dialog relies on, over the folder
// "$XDG_DATA_HOME/fetchora/Metadata Templates" (the folder can be changed
// for tests):
//   - enumerate: the template names (file names without ".xmp"), sorted;
//   - presetXmp: the text of one template, only when our XMP core reads it
//     as XMP (a template file is outside data: anything else is no packet);
//   - openFileInfoDialog: the File Info dialog is not part of this program,
//     so it is never confirmed;
//   - release: frees a text handed out.
// A template name never leaves the folder: names holding '/' or NUL, ".",
// ".." and names starting with a dot are not templates.
#ifndef FETCHORA_DIALOG_PTMETADATATEMPLATES_H
#define FETCHORA_DIALOG_PTMETADATATEMPLATES_H

#include <QString>
#include <QStringList>

namespace PtMetadataTemplates {

// The templates' folder.
QString folder();
// Replaces the folder (tests); empty restores the default.
void setFolderForTest(const QString& path);
// The folder can be read: the framework is there.
bool available();

// False when the framework is missing (no folder); names otherwise.
bool enumerate(QStringList& names);
// 1 with a NUL-terminated copy of the packet in *xmp (free it with
// release); 0 and *xmp null otherwise. Packets larger than 4 MiB are
// refused.
int presetXmp(const QString& name, char** xmp);
// Always 0: there is no File Info dialog; *xmpOut is left null.
int openFileInfoDialog(const char* name, void* window, const char* xmp, bool readOnly,
                       char** xmpOut);
void release(char* text);

} // namespace PtMetadataTemplates

#endif
