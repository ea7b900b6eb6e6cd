//===- application/content/ExpatInterface.cpp - The XML parser's entry points ===//
#include "application/content/ExpatInterface.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <expat.h>

namespace KelvraUI {

namespace {

// Gives the XML loaders a process-wide table of Expat functions and the wrappers that call through
// it. Filling the table looks up each name listed here, so a name's position is its slot number
// and must agree with Vexa8ExpatSlot: "Parse" is at 17, counting from 0. A wrapper asks Cached for
// the table, which takes the locked path through GetVexa8ExpatInterface only when the registry
// count differs from the one it last saw. Registering and unregistering raise that count;
// detaching blanks the cached pointer and leaves the count alone.
const char* const kSlotNames[kVexa8ExpatSlotCount] = {
    "DefaultCurrent", "ErrorString", "ExpatVersion", "ExpatVersionInfo", "GetBase", "GetBuffer",
    "GetCurrentByteCount", "GetCurrentByteIndex", "GetCurrentColumnNumber",
    "GetCurrentLineNumber", "GetErrorCode", "GetExtendedErrorCode", "GetFeatureList",
    "GetIdAttributeIndex", "GetInputContext", "GetSpecifiedAttributeCount", "GetUserData", "Parse",
    "ParseBuffer", "ParserCreate", "ParserCreateMM", "ParserCreateNS",
    "ExternalEntityParserCreate", "FreeContentModel", "ExpatMemMalloc", "ExpatMemRealloc",
    "ExpatMemFree", "ParserFree", "ParserReset", "SetBase", "SetUserData", "SetUserHandlerError",
    "UseForeignDTD", "UseParserAsHandlerArg", "SetAttlistDeclHandler", "SetElementDeclHandler",
    "SetEntityDeclHandler", "SetXmlDeclHandler", "SetCdataSectionHandler",
    "SetCharacterDataHandler", "SetCommentHandler", "SetDefaultHandler",
    "SetDefaultHandlerExpand", "SetDoctypeDeclHandler", "SetDocTypeNameHandler",
    "SetDocTypePublicIDHandler", "SetDocTypeSystemIDHandler", "SetElementHandler", "SetEncoding",
    "SetEndCdataSectionHandler", "SetEndDoctypeDeclHandler", "SetEndElementHandler",
    "SetEndNamespaceDeclHandler", "SetExternalEntityRefHandler",
    "SetExternalEntityRefHandlerArg", "SetExtErrorParmHandler", "SetInternalEntityDeclHandler",
    "SetNamespaceDeclHandler", "SetNotationDeclHandler", "SetNotStandaloneHandler",
    "SetParamEntityParsing", "SetProcessingInstructionHandler", "SetPrologTokenRoleHandler",
    "SetReturnNSTriplet", "SetSkippedEntityHandler", "SetStartCdataSectionHandler",
    "SetStartDoctypeDeclHandler", "SetStartElementHandler", "SetStartNamespaceDeclHandler",
    "SetUnknownEncodingHandler", "SetUnparsedEntityDeclHandler", "SetNamespaceResolverHandler",
    "GetLimit", "SetLimit", "SetLimitHandler", "IsValidXMLName",
};

// Stores functions of different signatures in one table. The signature is lost here, so SlotOf
// must be given exactly the type that went in; a call through another type is undefined behaviour.
template <class F> void* Entry(F function) { return reinterpret_cast<void*>(function); }

// Parsers of the suite never read external entities or parameter entities:
// no external-entity handler is ever installed (the suite offers none) and
// parameter-entity parsing is off from the start.
XML_Parser SafeParserCreate(const XML_Char* encoding) {
  XML_Parser parser = XML_ParserCreate(encoding);
  // This has to come between creation and the first parse, because Expat refuses to change the
  // setting once parsing has begun. A null from XML_ParserCreate, which means no memory, is handed
  // on to the caller.
  if (parser != nullptr)
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  return parser;
}

// Expat defines XML_GetUserData as a macro over the parser's first field, so it has no address to
// put in the table; this function supplies one.
void* GetUserDataEntry(XML_Parser parser) { return XML_GetUserData(parser); }

// Our registry of the suite: the system parser's entries by short name.
// Entries that would let a document reach outside itself (external
// entities, foreign DTDs, parameter entities) are not offered.
void* LookUp(const char* name) {
  static const struct {
    const char* name;
    void* entry;
  } kEntries[] = {
      {"DefaultCurrent", Entry(&XML_DefaultCurrent)},
      {"ErrorString", Entry(&XML_ErrorString)},
      {"ExpatVersion", Entry(&XML_ExpatVersion)},
      {"ExpatVersionInfo", Entry(&XML_ExpatVersionInfo)},
      {"GetBase", Entry(&XML_GetBase)},
      {"GetBuffer", Entry(&XML_GetBuffer)},
      {"GetCurrentByteCount", Entry(&XML_GetCurrentByteCount)},
      {"GetCurrentByteIndex", Entry(&XML_GetCurrentByteIndex)},
      {"GetCurrentColumnNumber", Entry(&XML_GetCurrentColumnNumber)},
      {"GetCurrentLineNumber", Entry(&XML_GetCurrentLineNumber)},
      {"GetErrorCode", Entry(&XML_GetErrorCode)},
      {"GetFeatureList", Entry(&XML_GetFeatureList)},
      {"GetIdAttributeIndex", Entry(&XML_GetIdAttributeIndex)},
      {"GetInputContext", Entry(&XML_GetInputContext)},
      {"GetSpecifiedAttributeCount", Entry(&XML_GetSpecifiedAttributeCount)},
      {"GetUserData", Entry(&GetUserDataEntry)},
      {"Parse", Entry(&XML_Parse)},
      {"ParseBuffer", Entry(&XML_ParseBuffer)},
      {"ParserCreate", Entry(&SafeParserCreate)},
      {"FreeContentModel", Entry(&XML_FreeContentModel)},
      {"ExpatMemMalloc", Entry(&XML_MemMalloc)},
      {"ExpatMemRealloc", Entry(&XML_MemRealloc)},
      {"ExpatMemFree", Entry(&XML_MemFree)},
      {"ParserFree", Entry(&XML_ParserFree)},
      {"SetBase", Entry(&XML_SetBase)},
      {"SetUserData", Entry(&XML_SetUserData)},
      {"UseParserAsHandlerArg", Entry(&XML_UseParserAsHandlerArg)},
      {"SetAttlistDeclHandler", Entry(&XML_SetAttlistDeclHandler)},
      {"SetElementDeclHandler", Entry(&XML_SetElementDeclHandler)},
      {"SetEntityDeclHandler", Entry(&XML_SetEntityDeclHandler)},
      {"SetXmlDeclHandler", Entry(&XML_SetXmlDeclHandler)},
      {"SetCdataSectionHandler", Entry(&XML_SetCdataSectionHandler)},
      {"SetCharacterDataHandler", Entry(&XML_SetCharacterDataHandler)},
      {"SetCommentHandler", Entry(&XML_SetCommentHandler)},
      {"SetDefaultHandler", Entry(&XML_SetDefaultHandler)},
      {"SetDefaultHandlerExpand", Entry(&XML_SetDefaultHandlerExpand)},
      {"SetDoctypeDeclHandler", Entry(&XML_SetDoctypeDeclHandler)},
      {"SetElementHandler", Entry(&XML_SetElementHandler)},
      {"SetEncoding", Entry(&XML_SetEncoding)},
      {"SetEndCdataSectionHandler", Entry(&XML_SetEndCdataSectionHandler)},
      {"SetEndDoctypeDeclHandler", Entry(&XML_SetEndDoctypeDeclHandler)},
      {"SetEndElementHandler", Entry(&XML_SetEndElementHandler)},
      {"SetEndNamespaceDeclHandler", Entry(&XML_SetEndNamespaceDeclHandler)},
      {"SetNamespaceDeclHandler", Entry(&XML_SetNamespaceDeclHandler)},
      {"SetNotationDeclHandler", Entry(&XML_SetNotationDeclHandler)},
      {"SetNotStandaloneHandler", Entry(&XML_SetNotStandaloneHandler)},
      {"SetProcessingInstructionHandler", Entry(&XML_SetProcessingInstructionHandler)},
      {"SetReturnNSTriplet", Entry(&XML_SetReturnNSTriplet)},
      {"SetSkippedEntityHandler", Entry(&XML_SetSkippedEntityHandler)},
      {"SetStartCdataSectionHandler", Entry(&XML_SetStartCdataSectionHandler)},
      {"SetStartDoctypeDeclHandler", Entry(&XML_SetStartDoctypeDeclHandler)},
      {"SetStartElementHandler", Entry(&XML_SetStartElementHandler)},
      {"SetStartNamespaceDeclHandler", Entry(&XML_SetStartNamespaceDeclHandler)},
      {"SetUnknownEncodingHandler", Entry(&XML_SetUnknownEncodingHandler)},
      {"SetUnparsedEntityDeclHandler", Entry(&XML_SetUnparsedEntityDeclHandler)},
  };
  for (const auto& entry : kEntries)
    if (std::strcmp(entry.name, name) == 0)
      return entry.entry;
  // Names such as "GetLimit" or "ParserCreateNS" end here and leave a null slot, so code that uses
  // the raw table must test a slot before calling it. The slots the wrappers use all have an entry
  // above.
  return nullptr;
}

// The registry's change count starts at 1 so that the first call fetches
// the table; every registration change adds one.
std::atomic<uint32_t> gRegistryCount{1};
std::atomic<bool> gRegistered{true};

// Guards the filling of gTable and orders it against registration changes. It is not recursive, so
// neither GetVexa8ExpatInterface nor Cached may be called while it is held.
std::mutex gLock;
Vexa8ExpatInterface gTable{};
uint32_t gRecordedCount = 0; // guarded by gLock
std::atomic<unsigned long> gAcquisitions{0};
std::atomic<uint32_t> gCachedCount{0};
std::atomic<Vexa8ExpatInterface*> gCached{nullptr};

Vexa8ExpatInterface* Cached() {
  // Read before the fetch: if the registry changes while the table is being fetched, gCachedCount
  // receives the older number and the next call fetches again.
  const uint32_t count = gRegistryCount.load();
  // Equal counts mean no lock is taken. A detached state also passes through here: the counts
  // agree, gCached is null, and the wrapper gets null without a fetch.
  if (count != gCachedCount.load()) {
    Vexa8ExpatInterface* table = GetVexa8ExpatInterface();
    gCached.store(table);
    // A failed acquisition is retried by the next call.
    if (table != nullptr)
      gCachedCount.store(count);
  }
  return gCached.load();
}

template <class F> F SlotOf(Vexa8ExpatInterface* table, std::size_t slot) {
  return reinterpret_cast<F>(table->slots[slot]);
}

} // namespace

const char* Vexa8ExpatSlotName(std::size_t slot) {
  return slot < kVexa8ExpatSlotCount ? kSlotNames[slot] : nullptr;
}

// One cycle in numbers: the registry count starts at 1 and gRecordedCount at 0, so the first call
// fills the table and records 1. Unregistering makes the count 2, and calls return null without
// recording it. Registering again makes it 3; the next call fills the table a second time and
// records 3.
Vexa8ExpatInterface* GetVexa8ExpatInterface() {
  std::lock_guard<std::mutex> hold(gLock);
  const uint32_t count = gRegistryCount.load();
  if (count == gRecordedCount)
    return gTable.slots[0] != nullptr ? &gTable : nullptr;
  if (!gRegistered.load()) {
    // A null slot 0 marks the table as not available. gRecordedCount keeps its old value, so later
    // calls reach this test again until the suite is registered.
    gTable.slots[0] = nullptr;
    return nullptr;
  }
  for (std::size_t slot = 0; slot < kVexa8ExpatSlotCount; ++slot)
    gTable.slots[slot] = LookUp(kSlotNames[slot]);
  gRecordedCount = count;
  gAcquisitions.fetch_add(1);
  return &gTable;
}

// The count rises even when the flag keeps its value, so registering an already registered suite
// forces a refill and also ends a detachment.
void SetVexa8ExpatSuiteRegistered(bool registered) {
  std::lock_guard<std::mutex> hold(gLock);
  gRegistered.store(registered);
  gRegistryCount.fetch_add(1);
}

void DetachVexa8ExpatInterface() {
  std::lock_guard<std::mutex> hold(gLock);
  gCached.store(nullptr);
  // Without the current count beside the null pointer, the next Cached call could see a difference
  // and fetch the table again. GetVexa8ExpatInterface is not affected and still returns the table.
  gCachedCount.store(gRegistryCount.load());
}

unsigned long Vexa8ExpatAcquisitionCount() { return gAcquisitions.load(); }

Vexa8ExpatParser Vexa8Expat_ParserCreate(const char* encoding) {
  Vexa8ExpatInterface* table = Cached();
  if (table == nullptr)
    return nullptr;
  return reinterpret_cast<Vexa8ExpatParser>(
      SlotOf<XML_Parser (*)(const XML_Char*)>(table, kVexa8Expat_ParserCreate)(encoding));
}

void Vexa8Expat_SetUserData(Vexa8ExpatParser parser, void* userData) {
  if (Vexa8ExpatInterface* table = Cached(); table != nullptr && parser != nullptr)
    SlotOf<void (*)(XML_Parser, void*)>(table, kVexa8Expat_SetUserData)(
        reinterpret_cast<XML_Parser>(parser), userData);
}

// Expat keeps its own copy of base, so the caller's string may go afterwards. 0 covers a missing
// table, a null parser and a failed copy.
int Vexa8Expat_SetBase(Vexa8ExpatParser parser, const char* base) {
  Vexa8ExpatInterface* table = Cached();
  if (table == nullptr || parser == nullptr)
    return 0;
  return SlotOf<XML_Status (*)(XML_Parser, const XML_Char*)>(table, kVexa8Expat_SetBase)(
      reinterpret_cast<XML_Parser>(parser), base);
}

// Both handlers are set together, and a null removes the one it stands for. They pass without a
// cast because XML_Char is char in Expat's UTF-8 build; a wide-character build would not compile
// here.
void Vexa8Expat_SetElementHandler(Vexa8ExpatParser parser, Vexa8ExpatStartElementHandler start,
                                  Vexa8ExpatEndElementHandler end) {
  if (Vexa8ExpatInterface* table = Cached(); table != nullptr && parser != nullptr)
    SlotOf<void (*)(XML_Parser, XML_StartElementHandler, XML_EndElementHandler)>(
        table, kVexa8Expat_SetElementHandler)(reinterpret_cast<XML_Parser>(parser), start, end);
}

// Expat may deliver one run of text in several calls, and the text has no terminating null, so a
// handler must append exactly length bytes each time.
void Vexa8Expat_SetCharacterDataHandler(Vexa8ExpatParser parser,
                                        Vexa8ExpatCharacterDataHandler handler) {
  if (Vexa8ExpatInterface* table = Cached(); table != nullptr && parser != nullptr)
    SlotOf<void (*)(XML_Parser, XML_CharacterDataHandler)>(
        table, kVexa8Expat_SetCharacterDataHandler)(reinterpret_cast<XML_Parser>(parser), handler);
}

// A document may come in pieces, with isFinal non-zero only for the last one, which may be empty.
// 0 is Expat's error status but also the answer for a missing table or null parser, so it does not
// prove that Expat saw the bytes.
int Vexa8Expat_Parse(Vexa8ExpatParser parser, const char* bytes, int length, int isFinal) {
  Vexa8ExpatInterface* table = Cached();
  if (table == nullptr || parser == nullptr)
    return 0;
  return SlotOf<XML_Status (*)(XML_Parser, const char*, int, int)>(table, kVexa8Expat_Parse)(
      reinterpret_cast<XML_Parser>(parser), bytes, length, isFinal);
}

// Needs the table like the other wrappers, so parsers must be freed before the suite is
// unregistered or detached; afterwards this call does nothing.
void Vexa8Expat_ParserFree(Vexa8ExpatParser parser) {
  if (Vexa8ExpatInterface* table = Cached(); table != nullptr && parser != nullptr)
    SlotOf<void (*)(XML_Parser)>(table, kVexa8Expat_ParserFree)(
        reinterpret_cast<XML_Parser>(parser));
}

} // namespace KelvraUI
