// PtModuleFiles.h - the one table from the modules' bundle names to module files in the program's folder.
#ifndef FETCHORA_SHELLBASE_PTMODULEFILES_H
#define FETCHORA_SHELLBASE_PTMODULEFILES_H

#include <QString>

// The module file (a bare ".so" name, looked for in the program's folder)
// for a bundle name such as "prefrences.dll" or
// "../Frameworks/VandelithUI.framework"; empty for a name the table lacks,
// which loads nothing.
QString PtModuleFileForBundle(const QString& bundleName);

#endif
