//===- formats/pluginruntime/QZBundle.h - Plug-in bundles ------------------===//
//
// A bundle is a plug-in's code and resources in one shared object. This is
// the runtime's substitute for the system's bundle objects: a counted
// handle, equal to another when both name the same file (device and inode).
//
// A file is a bundle when its name ends in ".so" and it passes the rule the
// program applies to every module it maps: after every symbolic link is
// followed, the real path still ends in ".so", it is a regular file owned
// by the user or by root, and neither it nor its folder is writable by the
// group or by others. Anything else is not a bundle.
//
// The bundle's resources are its ELF section ".kelvra_rsrc", read from the
// file without mapping any code (platform/res). Its code is mapped with
// dlopen (RTLD_NOW | RTLD_LOCAL, the checked real path) on the first
// function lookup and never unmapped: suite tables and data a plug-in
// handed over may point into it.
//
// The main bundle is the running program: its functions come from the
// program itself and its resources from its own section, when it has one.
//
// Handles are not thread-safe; the runtime serialises its callers.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINRUNTIME_QZBUNDLE_H
#define FORMATS_PLUGINRUNTIME_QZBUNDLE_H

#include <string>

#include "formats/pluginruntime/QZPluginInterface.h"

namespace Velmira::qz {

/// The name of the section that holds a bundle's resource image.
inline constexpr char kResourceSection[] = ".kelvra_rsrc";

/// Whether path names a file that may be a bundle; realPath receives the
/// checked real path.
bool IsAcceptableBundle(const std::string& path, std::string* realPath);
/// A new bundle (count 1) for an acceptable file; null otherwise.
QZBundleRef BundleCreate(const std::string& path);
/// The running program (retained).
QZBundleRef BundleMain();
void BundleRetain(QZBundleRef bundle);
void BundleRelease(QZBundleRef bundle);
/// Same file (device and inode); false when either is null.
bool BundleEqual(QZBundleRef a, QZBundleRef b);
/// The real path of the bundle's file.
const std::string& BundlePath(QZBundleRef bundle);
/// A key naming the bundle's file for the resource chain.
std::string BundleKey(QZBundleRef bundle);
int32_t BundleRetainCount(QZBundleRef bundle);
/// A function of the bundle's code, mapping it first; null when the code
/// cannot be mapped or has no such symbol.
void* BundleFunction(QZBundleRef bundle, const char* name);
/// The bundle's resource image: 0 with the bytes; 1 when it has none; -1
/// when the file is damaged; an errno value when it cannot be read.
int BundleReadResources(QZBundleRef bundle, std::string& bytes);

} // namespace Velmira::qz

#endif
