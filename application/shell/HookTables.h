//===- application/shell/HookTables.h - The application's hook tables -----===//
//
// The application object reaches the floors above it through the
// interfaces it is made with (ApplicationServices.h, DocumentHost.h). The
// process-wide tables of calls below stay: each is a plug-in point of one
// part of the interface, written once before the application object
// starts. Each line gives the table, its header and its one writer.
//
//   WindowCommandCalls        browser/WindowCommandServices.h
//                                                          kelvra/main.cpp (Find, the
//                                                          Preview panel, the
//                                                          full-screen preview and the
//                                                          Export panel fill their
//                                                          entries of its table)
//   FileInfoLibraryEntries    shell/ShellLibraries.h       metadatapanel/FileInfoLibrary.cpp
//
// tools/count-hook-tables.sh counts them, and the core's and formats'.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_HOOKTABLES_H
#define APPLICATION_SHELL_HOOKTABLES_H
#endif
