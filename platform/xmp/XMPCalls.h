//===- platform/xmp/XMPCalls.h --------------------------------------------===//
//
// The flat entry points of the XMP library that the client templates forward
// to.
//
// Every entry takes, last, the caller's XMPCallResult whose errMessage the
// caller has set to null; on failure the library sets errMessage to a static
// text and int32Result to the error id, and throws nothing. Operations on an
// object take its reference first. An entry that returns text takes the
// caller's string object (null: not wanted) and the setter the library calls
// with the text before returning. Yes/no answers and counts come back in
// int32Result, new objects in ptrResult.
//
// Reference counts: a CTor or PropCTor object already holds the caller's one
// reference; a Clone object holds none until the caller increments it; the
// library frees an object when DecrementRefCount brings it to zero.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPCALLS_H
#define PLATFORM_XMP_XMPCALLS_H

#include "platform/xmp/XMPTypes.h"

// Throws the library's failure, if any, as the client templates report it.
inline void XMPThrowIfFailed(const XMPCallResult& result) {
  // The message alone marks a failure; int32Result cannot, since 0 is also a valid "no" and 4 a
  // valid count. Callers run this check before they read an answer from the result.
  if (result.errMessage)
    throw XMP_Error(static_cast<std::int32_t>(result.int32Result), result.errMessage);
}

// --- Library start and end --------------------------------------------------

// The allocation procedures are accepted for the callers' sake and not used:
// the library allocates with the C++ runtime.
void WXMPMeta_Initialize_1(void* (*allocate)(unsigned long), void (*release)(void*),
                           XMPCallResult* result);
// TXMPMeta::Terminate does not look at the result, so a failure reported here never reaches the
// client as an exception.
void WXMPMeta_Terminate_1(XMPCallResult* result);
// `refCon` is the caller's own pointer, passed along with the procedure; TXMPMeta passes 0 for
// `zero`.
void WXMPMeta_RegisterAssertNotify_1(std::uint32_t zero, XMP_AssertNotifyProc notify, void* refCon,
                                     XMPCallResult* result);
// Takes no `refCon`, so the procedure pointer alone says which registration to drop.
void WXMPMeta_UnregisterAssertNotify_1(XMP_AssertNotifyProc notify, XMPCallResult* result);
// A zero answer is not a failure: the namespace is registered under another prefix. Code that
// builds qualified names should use the text returned in `registeredPrefix`, not the suggestion.
void WXMPMeta_RegisterNamespace_1(const char* namespaceURI, const char* suggestedPrefix,
                                  void* registeredPrefix, SetClientStringProc setter,
                                  XMPCallResult* result);

// --- Meta objects ------------------------------------------------------------

void WXMPMeta_CTor_1(XMPCallResult* result);
// Needed for each further handle on an object. TXMPMeta's assignment calls it before releasing the
// old object: self-assignment with one handle goes 1, 2, 1, while the opposite order would reach 0
// and free the object still in use.
void WXMPMeta_IncrementRefCount_1(XMPMetaRef ref, XMPCallResult* result);
// Pairs with the CTor's reference or with one increment. An object made by CTor and copied once
// counts 1, 2, then 1 and 0 as the two handles go. TXMPMeta ignores the result here, so its
// destructor does not throw on a reported failure.
void WXMPMeta_DecrementRefCount_1(XMPMetaRef ref, XMPCallResult* result);
// The new object arrives in ptrResult with count 0. TXMPMeta::Clone wraps it with the constructor
// that increments, giving 1; adopting it as DefaultCTor's result is adopted would leave it at 0,
// and the later decrement would have no reference to match.
void WXMPMeta_Clone_1(XMPMetaRef ref, std::uint32_t options, XMPCallResult* result);

// A missing property gives int32Result 0 with errMessage null, so callers must test the answer
// before using `value`. The setter receives `value` as its first argument and copies the text
// during the call.
void WXMPMeta_GetProperty_1(XMPMetaRef ref, const char* schemaNS, const char* path, void* value,
                            std::uint32_t* options, SetClientStringProc setter,
                            XMPCallResult* result);
// The index is signed, which leaves room for kXMP_ArrayLastItem (-1) beside positions counted from
// 1.
void WXMPMeta_GetArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                             std::int32_t index, void* value, std::uint32_t* options,
                             SetClientStringProc setter, XMPCallResult* result);
// Two namespaces are needed because a struct in one schema can hold fields from another.
void WXMPMeta_GetStructField_1(XMPMetaRef ref, const char* schemaNS, const char* structName,
                               const char* fieldNS, const char* fieldName, void* value,
                               std::uint32_t* options, SetClientStringProc setter,
                               XMPCallResult* result);
// One setter fills both `actualLang` and `value`, so both strings must be of the same client type.
// `actualLang` tells which language was picked, which may not be the one asked for.
void WXMPMeta_GetLocalizedText_1(XMPMetaRef ref, const char* schemaNS, const char* altTextName,
                                 const char* genericLang, const char* specificLang,
                                 void* actualLang, void* value, std::uint32_t* options,
                                 SetClientStringProc setter, XMPCallResult* result);
// Needs no setter: the date is written straight into the caller's structure.
void WXMPMeta_GetProperty_Date_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 XMP_DateTime* value, std::uint32_t* options,
                                 XMPCallResult* result);
// The client passes its int and unsigned pointers unconverted, so those types must be the same as
// the fixed-width ones here.
void WXMPMeta_GetProperty_Int_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                std::int32_t* value, std::uint32_t* options, XMPCallResult* result);
// Writes one byte, 0 or 1, into *value when the property is found.
void WXMPMeta_GetProperty_Bool_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 std::uint8_t* value, std::uint32_t* options,
                                 XMPCallResult* result);
// The count shares int32Result with the error id: a result of 4 means four items only while
// errMessage is null.
void WXMPMeta_CountArrayItems_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                                XMPCallResult* result);
void WXMPMeta_DoesPropertyExist_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                  XMPCallResult* result);
void WXMPMeta_DoesStructFieldExist_1(XMPMetaRef ref, const char* schemaNS, const char* structName,
                                     const char* fieldNS, const char* fieldName,
                                     XMPCallResult* result);

// The value carries no length and ends at its first zero byte. Binary data has to go through
// EncodeToBase64 first.
void WXMPMeta_SetProperty_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                            const char* value, std::uint32_t options, XMPCallResult* result);
void WXMPMeta_SetArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                             std::int32_t index, const char* value, std::uint32_t options,
                             XMPCallResult* result);
// The first option word describes the array and the second the item. Both have the same type, so
// exchanging them still compiles.
void WXMPMeta_AppendArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                                std::uint32_t arrayOptions, const char* value,
                                std::uint32_t itemOptions, XMPCallResult* result);
void WXMPMeta_SetStructField_1(XMPMetaRef ref, const char* schemaNS, const char* structName,
                               const char* fieldNS, const char* fieldName, const char* value,
                               std::uint32_t options, XMPCallResult* result);
void WXMPMeta_SetLocalizedText_1(XMPMetaRef ref, const char* schemaNS, const char* altTextName,
                                 const char* genericLang, const char* specificLang,
                                 const char* value, std::uint32_t options, XMPCallResult* result);
// The date comes by reference, unlike in the getter, so there is no null form of it.
void WXMPMeta_SetProperty_Date_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 const XMP_DateTime& value, std::uint32_t options,
                                 XMPCallResult* result);
// The flag crosses as one byte, matching the getter: TXMPMeta sends 1 or 0 and reads back any
// nonzero byte as true.
void WXMPMeta_SetProperty_Bool_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 std::uint8_t value, std::uint32_t options, XMPCallResult* result);
// TXMPMeta's member returns nothing and checks only for failure, so a caller that must know
// whether the property was there asks DoesPropertyExist first.
void WXMPMeta_DeleteProperty_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                               XMPCallResult* result);
// Later items move up by one: after deleting item 2 of 3, the former item 3 is item 2. Loops that
// delete several items should run from the highest index down.
void WXMPMeta_DeleteArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                                std::int32_t index, XMPCallResult* result);

// Fills an object that already exists. TXMPMeta's parsing constructor therefore creates one first,
// and must release it itself on failure, since a destructor does not run for an object whose
// constructor throws.
void WXMPMeta_ParseFromBuffer_1(XMPMetaRef ref, const char* buffer, std::uint32_t length,
                                std::uint32_t options, XMPCallResult* result);
// The packet text is delivered through the setter with its length. TXMPMeta's short overload
// passes empty `newline` and `indent` and a `baseIndent` of 0.
void WXMPMeta_SerializeToBuffer_1(XMPMetaRef ref, void* packet, std::uint32_t options,
                                  std::uint32_t padding, const char* newline, const char* indent,
                                  std::int32_t baseIndent, SetClientStringProc setter,
                                  XMPCallResult* result);

// --- Iterators ---------------------------------------------------------------

void WXMPIterator_PropCTor_1(XMPMetaRef meta, const char* schemaNS, const char* propName,
                             std::uint32_t options, XMPCallResult* result);
// Iterators have no increment entry, so each has a single owner and this one call takes the count
// from 1 to 0. TXMPIterator forbids copying for that reason; a second owner would release it
// twice.
void WXMPIterator_DecrementRefCount_1(XMPIteratorRef ref, XMPCallResult* result);
// Each output may be null when it is not wanted. An int32Result of 0 ends the walk and is not an
// error, so a loop can run on the client's Next alone.
void WXMPIterator_Next_1(XMPIteratorRef ref, void* schemaNS, void* propPath, void* propValue,
                         std::uint32_t* options, SetClientStringProc setter, XMPCallResult* result);

// --- Utilities ---------------------------------------------------------------

void WXMPUtils_ComposeArrayItemPath_1(const char* schemaNS, const char* arrayName,
                                      std::int32_t index, void* path, SetClientStringProc setter,
                                      XMPCallResult* result);
// Like the other path entries, takes no packet reference: it works on names only and does not tell
// whether the struct exists in a packet.
void WXMPUtils_ComposeStructFieldPath_1(const char* schemaNS, const char* structName,
                                        const char* fieldNS, const char* fieldName, void* path,
                                        SetClientStringProc setter, XMPCallResult* result);
void WXMPUtils_ComposeFieldSelector_1(const char* schemaNS, const char* arrayName,
                                      const char* fieldNS, const char* fieldName,
                                      const char* fieldValue, void* path,
                                      SetClientStringProc setter, XMPCallResult* result);

// The yes/no answer is in int32Result, so text that means false and text that is refused differ
// only in errMessage.
void WXMPUtils_ConvertToBool_1(const char* text, XMPCallResult* result);
void WXMPUtils_ConvertToInt_1(const char* text, XMPCallResult* result);
// The date has its own out-parameter, which leaves int32Result free of conversion data.
void WXMPUtils_ConvertToDate_1(const char* text, XMP_DateTime* date, XMPCallResult* result);
void WXMPUtils_ConvertFromDate_1(const XMP_DateTime& date, void* text, SetClientStringProc setter,
                                 XMPCallResult* result);
void WXMPUtils_CurrentDateTime_1(XMP_DateTime* date, XMPCallResult* result);
// Reads and changes the same structure, as the two conversions after it do.
void WXMPUtils_SetTimeZone_1(XMP_DateTime* date, XMPCallResult* result);
void WXMPUtils_ConvertToUTCTime_1(XMP_DateTime* date, XMPCallResult* result);
void WXMPUtils_ConvertToLocalTime_1(XMP_DateTime* date, XMPCallResult* result);

// The length is explicit because raw bytes may include zeros. Each 3 bytes become 4 characters, so
// 6 bytes need 8.
void WXMPUtils_EncodeToBase64_1(const char* raw, std::uint32_t length, void* encoded,
                                SetClientStringProc setter, XMPCallResult* result);
// `raw` is a client string object, not a byte buffer; the setter sizes it, so the caller need not
// compute the decoded length.
void WXMPUtils_DecodeFromBase64_1(const char* encoded, std::uint32_t length, void* raw,
                                  SetClientStringProc setter, XMPCallResult* result);

void WXMPUtils_CatenateArrayItems_1(XMPMetaRef meta, const char* schemaNS, const char* arrayName,
                                    const char* separator, const char* quotes,
                                    std::uint32_t options, void* text, SetClientStringProc setter,
                                    XMPCallResult* result);
// Unlike the entry before it, changes `meta`, which receives the items found in `text`.
void WXMPUtils_SeparateArrayItems_1(XMPMetaRef meta, const char* schemaNS, const char* arrayName,
                                    std::uint32_t options, const char* text, XMPCallResult* result);
// TXMPFiles::GetXMP calls this with both names null and option 1 to empty a packet before filling
// it, while TXMPUtils passes 0 by default.
void WXMPUtils_RemoveProperties_1(XMPMetaRef meta, const char* schemaNS, const char* propName,
                                  std::uint32_t options, XMPCallResult* result);
// Source comes first and destination second. Both are plain XMPMetaRef values, so a swapped pair
// compiles and changes the wrong packet.
void WXMPUtils_AppendProperties_1(XMPMetaRef source, XMPMetaRef dest, std::uint32_t options,
                                  XMPCallResult* result);
void WXMPUtils_DuplicateSubtree_1(XMPMetaRef source, XMPMetaRef dest, const char* sourceNS,
                                  const char* sourceRoot, const char* destNS, const char* destRoot,
                                  std::uint32_t options, XMPCallResult* result);
void WXMPUtils_CollectMultiFileXMP_1(XMPMetaRef input, XMPMetaRef output, std::uint32_t options,
                                     XMPCallResult* result);
// Has the same parameter types as the collecting entry, but `input` is the packet of several files
// and `output` that of a single one.
void WXMPUtils_DistributeMultiFileXMP_1(XMPMetaRef input, XMPMetaRef output, std::uint32_t options,
                                        XMPCallResult* result);

// --- Document operations -------------------------------------------------------

void WXMPDocOps_CTor_1(XMPCallResult* result);
void WXMPDocOps_IncrementRefCount_1(XMPDocOpsRef ref, XMPCallResult* result);
// TXMPDocOps calls this once, from its destructor, and cannot be copied, so the CTor's reference
// is released exactly once.
void WXMPDocOps_DecrementRefCount_1(XMPDocOpsRef ref, XMPCallResult* result);
// Takes no object reference, so the name is not tied to one document; the client member is static
// as well.
void WXMPDocOps_SetAppName_1(const char* appName, XMPCallResult* result);
// Binds the packet that later calls on the same object work with, as those take no packet of their
// own. It therefore comes before NoteChange and PrepareForSave.
void WXMPDocOps_OpenXMP_1(XMPDocOpsRef ref, XMPMetaRef meta, const char* mimeType, void* reserved1,
                          void* reserved2, std::uint32_t options, XMPCallResult* result);
// Takes an array of names and its length. TXMPDocOps passes the address of its single name with a
// count of 1, so it records one part per call.
void WXMPDocOps_NoteChange_1(XMPDocOpsRef ref, const char* const* partNames,
                             std::uint32_t partCount, XMPCallResult* result);
// Updates the bound packet, so it belongs before the packet is serialized or given to PutXMP; text
// made earlier lacks the new instance id and dates.
void WXMPDocOps_PrepareForSave_1(XMPDocOpsRef ref, const char* mimeType, void* reserved1,
                                 void* reserved2, std::uint32_t options, XMPCallResult* result);
void WXMPDocOps_EnsureIDsExist_1(XMPDocOpsRef ref, std::uint32_t options, XMPCallResult* result);

#endif // PLATFORM_XMP_XMPCALLS_H
