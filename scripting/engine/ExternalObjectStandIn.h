//===- scripting/engine/ExternalObjectStandIn.h - External libraries -----===//
//
// STAND-IN until the inter-application messaging layer (messaging/) brings
// its external-object factory: the least the host's own script text needs
// of the global "ExternalObject", a search path ("searchFolders") that
// scripts may read and set; making one fails with an error.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_ENGINE_EXTERNALOBJECTSTANDIN_H
#define SCRIPTING_ENGINE_EXTERNALOBJECTSTANDIN_H

namespace RiReravi {

inline constexpr char kExternalObjectStandIn[] =
    "function ExternalObject(name) {"
    "  throw new Error('External libraries cannot be loaded: ' + name);"
    "}"
    "ExternalObject.searchFolders = '';";

} // namespace RiReravi

#endif
