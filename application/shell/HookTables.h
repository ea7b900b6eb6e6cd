//===- application/shell/HookTables.h - The application's hook tables -----===//
//
// The application object reaches the floors above it through the
// interfaces it is made with (ApplicationServices.h, DocumentHost.h). The
// process-wide table of calls below stays: it is a plug-in point of one
// part of the interface, written once before the application object
// starts. The line gives the table, its header and its one writer.
//
//   FileInfoLibraryEntries    shell/ShellLibraries.h       metadatapanel/FileInfoLibrary.cpp
//
// tools/count-hook-tables.sh counts them, and the core's and formats'.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_HOOKTABLES_H
#define APPLICATION_SHELL_HOOKTABLES_H
#endif
