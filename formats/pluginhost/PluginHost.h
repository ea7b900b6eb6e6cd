//===- formats/pluginhost/PluginHost.h - Plug-in host start and stop ------===//
//
// StartupQZ hands the plug-in folders to the runtime (the shared "File
// Formats" folder, the application's "Plug-Ins" and "Required" folders;
// with Option and Shift held only "Required"), starts the host's suite
// providers, registers the host as a plug-in with its own suite, restores
// the plug-in list from the cache file or scans, and starts the plug-ins.
// ShutdownQZ shuts them down, writes the cache and stops the runtime. Both
// run on the main thread.
//
// The host keeps a crash journal beside the cache file: the plug-in file
// being loaded or called right now. A journal left by a crash, and a load
// or start that fails, put the file in a skip list; the runtime's file
// filter leaves a listed file out while it is unchanged.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_PLUGINHOST_H
#define FORMATS_PLUGINHOST_PLUGINHOST_H

#include <cstdint>
#include <string>

#include "formats/pluginruntime/QZPluginInterface.h"

namespace Velmira {

/// Throws QZErrException when registering or starting plug-ins fails.
void StartupQZ();
void ShutdownQZ(int& createSum, int& modSum);
/// Whether the runtime runs with the host's providers.
bool IsQZStarted();

/// The application's "Plug-Ins" and "Required" folders; empty when missing.
std::string GetLocalPluginsDirectory();
std::string GetRequiredDirectory();

QZErr AppPluginMain(QZWord caller, QZWord selector, void* message);
QZPlugin* HostPlugin();

void StartupAllProviders();
void ShutdownAllProviders();

/// Makes the format layer start and stop this host (and free its
/// streams) from FBFormatReader::Initialize and Shutdown.
void InstallPluginHost();

/// The modifier keys read at start (Mac modifier bits: 0x100 Command,
/// 0x200 Shift, 0x800 Option); tests replace the live keyboard.
using QZModifierProbe = uint32_t (*)();
void SetQZModifierProbe(QZModifierProbe probe);
/// The name of the maker's help plug-in, which is never started.
void SetHelpPluginName(const std::string& name);

} // namespace Velmira

#endif
