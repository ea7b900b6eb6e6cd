//===- application/content/ExpatInterface.h - The XML parser's entry points -===//
//
// Every XML loader of the user interface reaches the XML parser through
// this layer: a process-wide table of the parser's 76 entry points, found
// as the interface suite "ZVexa8ExpatInterface", and wrappers for the seven
// entries the loaders call. When the suite is not registered the wrappers
// do nothing and report failure (a null parser, status 0), so a loader
// finds no document.
//
// The suite here is our own table over the system's Expat; it is
// registered from the start. Every parser it makes has external entities
// and parameter-entity parsing off, whatever the document declares.
//
// The table is acquired once under a lock and fetched again only when the
// registry changes (a suite registered or unregistered), so a loader on a
// worker thread may parse while the main thread does.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_EXPATINTERFACE_H
#define APPLICATION_CONTENT_EXPATINTERFACE_H

#include <cstddef>

namespace KelvraUI {

/// The parser's own types, opaque here.
using Vexa8ExpatParser = struct Vexa8ExpatParserOpaque*;
using Vexa8ExpatStartElementHandler = void (*)(void* userData, const char* name,
                                               const char** attributes);
using Vexa8ExpatEndElementHandler = void (*)(void* userData, const char* name);
using Vexa8ExpatCharacterDataHandler = void (*)(void* userData, const char* text, int length);

/// The number of slots of the suite's table.
inline constexpr std::size_t kVexa8ExpatSlotCount = 76;

/// Slots of the entries the wrappers call.
enum Vexa8ExpatSlot : std::size_t {
  kVexa8Expat_Parse = 17,
  kVexa8Expat_ParserCreate = 19,
  kVexa8Expat_ParserFree = 27,
  kVexa8Expat_SetBase = 29,
  kVexa8Expat_SetUserData = 30,
  kVexa8Expat_SetCharacterDataHandler = 39,
  kVexa8Expat_SetElementHandler = 47,
};

/// The table of entry points; an entry that the system's parser lacks is
/// null.
struct Vexa8ExpatInterface {
  void* slots[kVexa8ExpatSlotCount];
};

/// The short name of a slot ("ParserCreate"); null past the end. The
/// exported name is "Vexa8Expat_" followed by it.
const char* Vexa8ExpatSlotName(std::size_t slot);

/// The suite's table, or null when the suite is not registered.
Vexa8ExpatInterface* GetVexa8ExpatInterface();

Vexa8ExpatParser Vexa8Expat_ParserCreate(const char* encoding);
void Vexa8Expat_SetUserData(Vexa8ExpatParser parser, void* userData);
int Vexa8Expat_SetBase(Vexa8ExpatParser parser, const char* base);
void Vexa8Expat_SetElementHandler(Vexa8ExpatParser parser, Vexa8ExpatStartElementHandler start,
                                  Vexa8ExpatEndElementHandler end);
void Vexa8Expat_SetCharacterDataHandler(Vexa8ExpatParser parser,
                                        Vexa8ExpatCharacterDataHandler handler);
/// 1 on success.
int Vexa8Expat_Parse(Vexa8ExpatParser parser, const char* bytes, int length, int isFinal);
void Vexa8Expat_ParserFree(Vexa8ExpatParser parser);

/// Registers or unregisters the suite; either changes the registry, so the
/// next wrapper call fetches the table again. For tests and shut-down.
void SetVexa8ExpatSuiteRegistered(bool registered);
/// Forgets the wrappers' table: every wrapper call does nothing until the
/// registry changes again (the library behind the suite was restarted).
void DetachVexa8ExpatInterface();
/// How many times the table was filled (tests).
unsigned long Vexa8ExpatAcquisitionCount();

} // namespace KelvraUI

#endif
