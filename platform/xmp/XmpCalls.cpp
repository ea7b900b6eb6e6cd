//===- platform/xmp/XmpCalls.cpp ------------------------------------------===//
//
// The library's flat entry points: argument checks, reference counts, and the
// conversion of internal failures into call results.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XMPCalls.h"

#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/xmp/XmpDocOps.h"
#include "platform/xmp/XmpIterator.h"
#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpNamespaces.h"
#include "platform/xmp/XmpPath.h"
#include "platform/xmp/XmpUtilsImpl.h"

using plat::xmp::Fail;
using plat::xmp::Failure;

namespace {

// Runs `body`, reporting any exception in `result`. Nothing leaves an entry.
template <typename F> void Guard(XMPCallResult* result, F body) {
  // On success nothing here touches `result`, so errMessage stays as the caller set it, and the
  // caller has to null it before each call. On failure int32Result is overwritten with the error
  // id, whatever the body had stored there. A caller must therefore test errMessage before reading
  // int32Result as an answer: a 3 can be a count or kXMPErr_BadObject.
  try {
    body();
  } catch (const Failure& f) {
    // The fallback text is needed because a null errMessage reads as success. Only the pointer is
    // kept and `f` is gone once the handler ends, so a Failure must carry text that outlives it,
    // such as a string literal.
    result->errMessage = f.message ? f.message : "XMP failure";
    result->int32Result = static_cast<std::uint32_t>(f.id);
  } catch (const std::bad_alloc&) {
    // bad_alloc and length_error both derive from std::exception, so their handlers have to stand
    // before that one or they would be reported as kXMPErr_StdException.
    result->errMessage = "Out of memory";
    result->int32Result = kXMPErr_NoMemory;
  } catch (const std::length_error&) {
    // A string or container asked to grow past its maximum size throws length_error; callers see
    // it as the same id, 15, as a failed allocation.
    result->errMessage = "Out of memory";
    result->int32Result = kXMPErr_NoMemory;
  } catch (const std::exception&) {
    result->errMessage = "C++ standard library exception";
    result->int32Result = kXMPErr_StdException;
  } catch (...) {
    result->errMessage = "Unknown C++ exception";
    result->int32Result = kXMPErr_UnknownException;
  }
}

// Building a string_view from a null char pointer is undefined, so null becomes an empty view
// here. Code behind this call can't tell null from "". Where that difference may matter, the
// entries below pass the raw pointer instead. The view borrows the caller's bytes and must not
// outlive the entry call.
std::string_view Str(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Hands text to the caller's string through the caller's own setter, so the library never touches
// that string object directly. A null client or setter means the caller doesn't want this output,
// and it is skipped without an error. The setter has to copy the bytes during the call, since
// `text` is usually a local or temporary. The length goes along, so zero bytes inside the text
// survive.
void SetText(void* client, SetClientStringProc setter, const std::string& text) {
  if (client && setter)
    setter(client, text.data(), static_cast<std::uint32_t>(text.size()));
}

// Turns a caller's handle into the object behind it. It throws on null, so call it only inside a
// Guard body. It changes no reference count: the returned reference is good only while the caller
// holds its own count.
plat::xmp::Meta& MetaOf(XMPMetaRef ref) {
  if (!ref)
    Fail(kXMPErr_BadObject, "Null XMP object reference");
  return ref->meta;
}

// fetch_sub returns the count before the subtraction, so 1 means this was the last holder. With a
// count of 2 the first call gets 2 and leaves the object alive; the second gets 1 and deletes it.
// Testing the returned value, not reading the count again, lets just one of several threads do the
// delete.
void ReleaseMeta(XMPMetaRef ref) {
  if (ref->refCount.fetch_sub(1) == 1)
    delete ref;
}

// Process-wide state behind the start, end and notice entries. `lock` guards the other three
// fields, so take it before reading or writing them.
struct LibraryState {
  std::mutex lock;
  int initCount = 0;
  XMP_AssertNotifyProc notify = nullptr;
  // Belongs to `notify`: the two are set and cleared together under the lock, so a procedure is
  // never paired with another caller's refCon.
  void* notifyRefCon = nullptr;
};

// A function-local static is built on first use, under the language's own thread-safe
// initialisation. It is therefore ready even if an entry is called while other static objects are
// still being constructed.
LibraryState& State() {
  static LibraryState state;
  return state;
}

} // namespace

// --- Library start and end --------------------------------------------------

void WXMPMeta_Initialize_1(void* (*)(unsigned long), void (*)(void*), XMPCallResult* result) {
  // The two allocation procedures in the signature are unnamed and ignored. Calls may be nested or
  // repeated: each one adds to the count and answers 1.
  Guard(result, [&] {
    std::lock_guard<std::mutex> guard(State().lock);
    ++State().initCount;
    // Called for its side effect, with the returned prefix dropped. Doing it under the lock keeps
    // two starting threads from running this step at once.
    plat::xmp::Namespaces::PrefixOf(kXMP_NS_XMP); // builds the registry
    result->int32Result = 1;
  });
}

void WXMPMeta_Terminate_1(XMPCallResult* result) {
  Guard(result, [&] {
    std::lock_guard<std::mutex> guard(State().lock);
    // The count stops at zero, so a surplus end call does nothing and cannot cancel out a later
    // start. Reaching zero releases nothing here.
    if (State().initCount > 0)
      --State().initCount;
  });
}

void WXMPMeta_RegisterAssertNotify_1(std::uint32_t, XMP_AssertNotifyProc notify, void* refCon,
                                     XMPCallResult* result) {
  // There is one slot, so a new registration replaces the earlier one. The unnamed first argument
  // is ignored.
  Guard(result, [&] {
    std::lock_guard<std::mutex> guard(State().lock);
    State().notify = notify;
    State().notifyRefCon = refCon;
  });
}

void WXMPMeta_UnregisterAssertNotify_1(XMP_AssertNotifyProc notify, XMPCallResult* result) {
  Guard(result, [&] {
    std::lock_guard<std::mutex> guard(State().lock);
    // Clears the slot only if the caller's procedure is still the one in it. If A registers, then
    // B, a later unregister from A leaves B in place.
    if (State().notify == notify) {
      State().notify = nullptr;
      State().notifyRefCon = nullptr;
    }
  });
}

void WXMPMeta_RegisterNamespace_1(const char* namespaceURI, const char* suggestedPrefix,
                                  void* registeredPrefix, SetClientStringProc setter,
                                  XMPCallResult* result) {
  Guard(result, [&] {
    std::string_view suggested = Str(suggestedPrefix);
    // Callers may write the prefix with or without its colon. "dc:" is cut to "dc" before
    // registering, because the registry call and the comparison below work on the bare name. Only
    // one colon is removed.
    if (!suggested.empty() && suggested.back() == ':')
      suggested.remove_suffix(1);
    std::string prefix = plat::xmp::Namespaces::Register(Str(namespaceURI), suggested);
    // The prefix handed back is the one Register returned, with the colon added again, and it may
    // differ from the suggestion. Callers should build paths from this text.
    SetText(registeredPrefix, setter, prefix + ":");
    // Answers 1 only when the suggestion was taken as it stood. If "dc" was suggested and Register
    // returned another prefix, the answer is 0, which is not an error.
    result->int32Result = prefix == suggested;
  });
}

// --- Meta objects ------------------------------------------------------------

void WXMPMeta_CTor_1(XMPCallResult* result) {
  // If construction throws, the language frees the memory and ptrResult is never assigned, so the
  // caller has nothing to release.
  Guard(result, [&] { result->ptrResult = new XMPMetaObject; });
}

void WXMPMeta_IncrementRefCount_1(XMPMetaRef ref, XMPCallResult* result) {
  Guard(result, [&] {
    // Used only for its null check. It must come first, as the next line dereferences `ref`.
    MetaOf(ref);
    ref->refCount.fetch_add(1);
  });
}

void WXMPMeta_DecrementRefCount_1(XMPMetaRef ref, XMPCallResult* result) {
  Guard(result, [&] {
    // Rejects null before ReleaseMeta, which does not check. The handle may be dangling once this
    // entry returns.
    MetaOf(ref);
    ReleaseMeta(ref);
  });
}

void WXMPMeta_Clone_1(XMPMetaRef ref, std::uint32_t, XMPCallResult* result) {
  Guard(result, [&] {
    // Resolved before the allocation, so a null source fails without creating an object.
    plat::xmp::Meta& source = MetaOf(ref);
    auto* copy = new XMPMetaObject;
    // The copy starts with no owner, unlike an object that already counts its creator. The caller
    // has to increment it once before using it. A decrement without that increment would see 0,
    // not 1, and so would not delete it.
    copy->refCount = 0; // the caller's increment makes it its own
    try {
      copy->meta.copyFrom(source);
    } catch (...) {
      // No caller knows of the copy yet, so it must be freed here if copying fails halfway. The
      // rethrow keeps the original exception, and Guard then reports its proper id.
      delete copy;
      throw;
    }
    result->ptrResult = copy;
  });
}

void WXMPMeta_GetProperty_1(XMPMetaRef ref, const char* schemaNS, const char* path, void* value,
                            std::uint32_t* options, SetClientStringProc setter,
                            XMPCallResult* result) {
  Guard(result, [&] {
    std::string v;
    // The text is collected in a local string first, because the library can reach the caller's
    // string only through the setter.
    bool found = MetaOf(ref).getProperty(Str(schemaNS), Str(path), &v, options);
    // When the property is missing, the caller's string is left as it was and the answer is 0.
    // Callers must look at the answer before using the text, which may be left over from an
    // earlier call.
    if (found)
      SetText(value, setter, v);
    result->int32Result = found;
  });
}

void WXMPMeta_GetArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                             std::int32_t index, void* value, std::uint32_t* options,
                             SetClientStringProc setter, XMPCallResult* result) {
  Guard(result, [&] {
    std::string v;
    // The index is passed on unchanged, so kXMP_ArrayLastItem and out-of-range values are for
    // getArrayItem to deal with.
    bool found = MetaOf(ref).getArrayItem(Str(schemaNS), Str(arrayName), index, &v, options);
    if (found)
      SetText(value, setter, v);
    result->int32Result = found;
  });
}

void WXMPMeta_GetStructField_1(XMPMetaRef ref, const char* schemaNS, const char* structName,
                               const char* fieldNS, const char* fieldName, void* value,
                               std::uint32_t* options, SetClientStringProc setter,
                               XMPCallResult* result) {
  Guard(result, [&] {
    std::string v;
    bool found = MetaOf(ref).getStructField(Str(schemaNS), Str(structName), Str(fieldNS),
                                            Str(fieldName), &v, options);
    if (found)
      SetText(value, setter, v);
    result->int32Result = found;
  });
}

void WXMPMeta_GetLocalizedText_1(XMPMetaRef ref, const char* schemaNS, const char* altTextName,
                                 const char* genericLang, const char* specificLang,
                                 void* actualLang, void* value, std::uint32_t* options,
                                 SetClientStringProc setter, XMPCallResult* result) {
  Guard(result, [&] {
    std::string lang, v;
    bool found = MetaOf(ref).getLocalizedText(Str(schemaNS), Str(altTextName), Str(genericLang),
                                              Str(specificLang), &lang, &v, options);
    if (found) {
      // Language and text come from the same lookup and are handed over together, so actualLang
      // names the language of the text returned. Either output may be null if the caller wants
      // just the other.
      SetText(actualLang, setter, lang);
      SetText(value, setter, v);
    }
    result->int32Result = found;
  });
}

void WXMPMeta_GetProperty_Date_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 XMP_DateTime* value, std::uint32_t* options,
                                 XMPCallResult* result) {
  Guard(result, [&] {
    // `value` and `options` are plain data, so getDate receives the caller's pointers directly and
    // no setter is involved.
    result->int32Result = MetaOf(ref).getDate(Str(schemaNS), Str(path), value, options);
  });
}

void WXMPMeta_GetProperty_Int_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                std::int32_t* value, std::uint32_t* options,
                                XMPCallResult* result) {
  Guard(result, [&] {
    result->int32Result = MetaOf(ref).getInt(Str(schemaNS), Str(path), value, options);
  });
}

void WXMPMeta_GetProperty_Bool_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 std::uint8_t* value, std::uint32_t* options,
                                 XMPCallResult* result) {
  Guard(result, [&] {
    // The interface carries the flag as one byte, while getBool writes a C++ bool. The local keeps
    // the two types apart, and the byte stored is exactly 0 or 1. A missing property leaves *value
    // untouched.
    bool v = false;
    bool found = MetaOf(ref).getBool(Str(schemaNS), Str(path), &v, options);
    if (found && value)
      *value = v ? 1 : 0;
    result->int32Result = found;
  });
}

void WXMPMeta_CountArrayItems_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                                XMPCallResult* result) {
  Guard(result, [&] {
    result->int32Result =
        static_cast<std::uint32_t>(MetaOf(ref).countArrayItems(Str(schemaNS), Str(arrayName)));
  });
}

void WXMPMeta_DoesPropertyExist_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                  XMPCallResult* result) {
  Guard(result,
        [&] { result->int32Result = MetaOf(ref).doesPropertyExist(Str(schemaNS), Str(path)); });
}

void WXMPMeta_DoesStructFieldExist_1(XMPMetaRef ref, const char* schemaNS, const char* structName,
                                     const char* fieldNS, const char* fieldName,
                                     XMPCallResult* result) {
  Guard(result, [&] {
    // There is no separate existence test for fields: this is the normal lookup with both outputs
    // null, so it finds a field under the same rules as WXMPMeta_GetStructField_1.
    result->int32Result = MetaOf(ref).getStructField(Str(schemaNS), Str(structName), Str(fieldNS),
                                                     Str(fieldName), nullptr, nullptr);
  });
}

void WXMPMeta_SetProperty_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                            const char* value, std::uint32_t options, XMPCallResult* result) {
  // `value` goes through as a raw pointer, not through Str, so setProperty can tell a null value
  // from an empty one. Keep it that way when editing; the array and field setters below do the
  // same.
  Guard(result, [&] { MetaOf(ref).setProperty(Str(schemaNS), Str(path), value, options); });
}

void WXMPMeta_SetArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                             std::int32_t index, const char* value, std::uint32_t options,
                             XMPCallResult* result) {
  Guard(result,
        [&] { MetaOf(ref).setArrayItem(Str(schemaNS), Str(arrayName), index, value, options); });
}

void WXMPMeta_AppendArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                                std::uint32_t arrayOptions, const char* value,
                                std::uint32_t itemOptions, XMPCallResult* result) {
  Guard(result, [&] {
    // Two sets of option bits travel here: arrayOptions describes the array, itemOptions the new
    // item. Both are std::uint32_t, so swapping them would compile without complaint.
    MetaOf(ref).appendArrayItem(Str(schemaNS), Str(arrayName), arrayOptions, value, itemOptions);
  });
}

void WXMPMeta_SetStructField_1(XMPMetaRef ref, const char* schemaNS, const char* structName,
                               const char* fieldNS, const char* fieldName, const char* value,
                               std::uint32_t options, XMPCallResult* result) {
  Guard(result, [&] {
    MetaOf(ref).setStructField(Str(schemaNS), Str(structName), Str(fieldNS), Str(fieldName), value,
                               options);
  });
}

void WXMPMeta_SetLocalizedText_1(XMPMetaRef ref, const char* schemaNS, const char* altTextName,
                                 const char* genericLang, const char* specificLang,
                                 const char* value, std::uint32_t options, XMPCallResult* result) {
  Guard(result, [&] {
    // Unlike the other text setters, this one passes the value through Str, so a null value
    // arrives as empty text.
    MetaOf(ref).setLocalizedText(Str(schemaNS), Str(altTextName), Str(genericLang),
                                 Str(specificLang), Str(value), options);
  });
}

void WXMPMeta_SetProperty_Date_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 const XMP_DateTime& value, std::uint32_t options,
                                 XMPCallResult* result) {
  Guard(result, [&] {
    // The date is turned into text before the object is touched. If the conversion throws, the
    // property keeps its old value.
    std::string text = plat::xmp::ConvertFromDate(value);
    MetaOf(ref).setProperty(Str(schemaNS), Str(path), text.c_str(), options);
  });
}

void WXMPMeta_SetProperty_Bool_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                                 std::uint8_t value, std::uint32_t options, XMPCallResult* result) {
  Guard(result, [&] {
    // Booleans are stored as the words "True" and "False", capitalised. Any nonzero byte counts as
    // true, so 2 is stored as "True".
    MetaOf(ref).setProperty(Str(schemaNS), Str(path), value ? "True" : "False", options);
  });
}

void WXMPMeta_DeleteProperty_1(XMPMetaRef ref, const char* schemaNS, const char* path,
                               XMPCallResult* result) {
  Guard(result, [&] { MetaOf(ref).deleteProperty(Str(schemaNS), Str(path)); });
}

void WXMPMeta_DeleteArrayItem_1(XMPMetaRef ref, const char* schemaNS, const char* arrayName,
                                std::int32_t index, XMPCallResult* result) {
  Guard(result, [&] { MetaOf(ref).deleteArrayItem(Str(schemaNS), Str(arrayName), index); });
}

void WXMPMeta_ParseFromBuffer_1(XMPMetaRef ref, const char* buffer, std::uint32_t length,
                                std::uint32_t options, XMPCallResult* result) {
  // The buffer is described by pointer and length and passed on as it is, with no Str, so it is
  // not cut at a zero byte here.
  Guard(result, [&] { MetaOf(ref).parse(buffer, length, options); });
}

void WXMPMeta_SerializeToBuffer_1(XMPMetaRef ref, void* packet, std::uint32_t options,
                                  std::uint32_t padding, const char* newline, const char* indent,
                                  std::int32_t baseIndent, SetClientStringProc setter,
                                  XMPCallResult* result) {
  Guard(result, [&] {
    // The whole packet is built before the setter runs, so a failure while serialising leaves the
    // caller's string unchanged.
    std::string text =
        MetaOf(ref).serialize(options, padding, Str(newline), Str(indent), baseIndent);
    SetText(packet, setter, text);
  });
}

// --- Iterators ---------------------------------------------------------------

void WXMPIterator_PropCTor_1(XMPMetaRef meta, const char* schemaNS, const char* propName,
                             std::uint32_t options, XMPCallResult* result) {
  Guard(result, [&] {
    // A null `meta` throws before the iterator is constructed. A null schemaNS or propName becomes
    // an empty view, so the iterator sees no difference between leaving a name out and passing "".
    result->ptrResult = new XMPIteratorObject(MetaOf(meta), Str(schemaNS), Str(propName), options);
  });
}

void WXMPIterator_DecrementRefCount_1(XMPIteratorRef ref, XMPCallResult* result) {
  Guard(result, [&] {
    if (!ref)
      Fail(kXMPErr_BadObject, "Null iterator reference");
    // Same last-holder rule as ReleaseMeta: the thread that sees a prior count of 1 deletes the
    // iterator.
    if (ref->refCount.fetch_sub(1) == 1)
      delete ref;
  });
}

void WXMPIterator_Next_1(XMPIteratorRef ref, void* schemaNS, void* propPath, void* propValue,
                         std::uint32_t* options, SetClientStringProc setter,
                         XMPCallResult* result) {
  Guard(result, [&] {
    if (!ref)
      Fail(kXMPErr_BadObject, "Null iterator reference");
    const plat::xmp::Iteration::Entry* e = ref->iteration.next();
    // A null entry means the walk has ended. That is a normal answer of 0 with no error message,
    // and none of the outputs are written, so a loop should stop on the answer and not on an empty
    // path.
    result->int32Result = e != nullptr;
    if (!e)
      return;
    // The entry belongs to the iterator, so its texts are copied out here before the caller can
    // advance or release it. Each output is optional.
    SetText(schemaNS, setter, e->ns);
    SetText(propPath, setter, e->path);
    SetText(propValue, setter, e->value);
    if (options)
      *options = e->options;
  });
}

// --- Utilities ---------------------------------------------------------------

void WXMPUtils_ComposeArrayItemPath_1(const char* schemaNS, const char* arrayName,
                                      std::int32_t index, void* path, SetClientStringProc setter,
                                      XMPCallResult* result) {
  Guard(result, [&] {
    // The expanded path is thrown away. The call is here so that a schema or path ExpandPath
    // rejects by throwing ends the entry before any text is composed. The next two composers do
    // the same.
    plat::xmp::ExpandPath(Str(schemaNS), Str(arrayName));
    // Array positions count from 1, and -1 is the one negative value allowed. So 1 and -1 pass,
    // while 0 and -2 fail with kXMPErr_BadParam.
    if (index != kXMP_ArrayLastItem && index < 1)
      Fail(kXMPErr_BadParam, "Array index out of bounds");
    std::string text(Str(arrayName));
    // For the array "dc:creator", index 2 gives "dc:creator[2]" and -1 gives "dc:creator[last()]".
    // The array itself is not consulted, so the item need not exist.
    text += index == kXMP_ArrayLastItem ? "[last()]" : "[" + std::to_string(index) + "]";
    SetText(path, setter, text);
  });
}

void WXMPUtils_ComposeStructFieldPath_1(const char* schemaNS, const char* structName,
                                        const char* fieldNS, const char* fieldName, void* path,
                                        SetClientStringProc setter, XMPCallResult* result) {
  Guard(result, [&] {
    plat::xmp::ExpandPath(Str(schemaNS), Str(structName));
    // The result is the struct's path as the caller wrote it, a slash, then the field name as
    // QualifyName returns it.
    std::string text =
        std::string(Str(structName)) + "/" + plat::xmp::QualifyName(Str(fieldNS), Str(fieldName));
    SetText(path, setter, text);
  });
}

void WXMPUtils_ComposeFieldSelector_1(const char* schemaNS, const char* arrayName,
                                      const char* fieldNS, const char* fieldName,
                                      const char* fieldValue, void* path,
                                      SetClientStringProc setter, XMPCallResult* result) {
  Guard(result, [&] {
    plat::xmp::ExpandPath(Str(schemaNS), Str(arrayName));
    // Builds array[field=value], which picks an item by what a field holds and not by position.
    // The value has to go through QuoteSelectorValue, since it is free text placed inside path
    // syntax.
    std::string text = std::string(Str(arrayName)) + "[" +
                       plat::xmp::QualifyName(Str(fieldNS), Str(fieldName)) + "=" +
                       plat::xmp::QuoteSelectorValue(Str(fieldValue)) + "]";
    SetText(path, setter, text);
  });
}

void WXMPUtils_ConvertToBool_1(const char* text, XMPCallResult* result) {
  Guard(result, [&] { result->int32Result = plat::xmp::ConvertToBool(Str(text)); });
}

void WXMPUtils_ConvertToInt_1(const char* text, XMPCallResult* result) {
  Guard(result, [&] {
    // The result field is unsigned, so a negative number travels as its 32-bit pattern: -1 arrives
    // as 4294967295. The caller has to cast it back to std::int32_t.
    result->int32Result = static_cast<std::uint32_t>(plat::xmp::ConvertToInt(Str(text)));
  });
}

void WXMPUtils_ConvertToDate_1(const char* text, XMP_DateTime* date, XMPCallResult* result) {
  Guard(result, [&] {
    // Parsing goes into a local, so the caller's date is not left half filled if the text is
    // rejected. A null `date` is allowed and makes the call a check of the text alone.
    XMP_DateTime d;
    plat::xmp::ConvertToDate(Str(text), &d);
    if (date)
      *date = d;
  });
}

void WXMPUtils_ConvertFromDate_1(const XMP_DateTime& date, void* text, SetClientStringProc setter,
                                 XMPCallResult* result) {
  Guard(result, [&] { SetText(text, setter, plat::xmp::ConvertFromDate(date)); });
}

void WXMPUtils_CurrentDateTime_1(XMP_DateTime* date, XMPCallResult* result) {
  Guard(result, [&] {
    // The output is required here, as it is the only thing the call produces. This differs from
    // the text outputs, where null means not wanted.
    if (!date)
      Fail(kXMPErr_BadParam, "Null output date");
    *date = plat::xmp::CurrentDateTime();
  });
}

void WXMPUtils_SetTimeZone_1(XMP_DateTime* date, XMPCallResult* result) {
  Guard(result, [&] {
    if (!date)
      Fail(kXMPErr_BadParam, "Null output date");
    // The date is changed in place, and so it is in the two conversions below. A caller that still
    // needs the old value must copy it first.
    plat::xmp::SetTimeZone(date);
  });
}

void WXMPUtils_ConvertToUTCTime_1(XMP_DateTime* date, XMPCallResult* result) {
  Guard(result, [&] {
    if (!date)
      Fail(kXMPErr_BadParam, "Null output date");
    plat::xmp::ConvertToUTCTime(date);
  });
}

void WXMPUtils_ConvertToLocalTime_1(XMP_DateTime* date, XMPCallResult* result) {
  Guard(result, [&] {
    if (!date)
      Fail(kXMPErr_BadParam, "Null output date");
    plat::xmp::ConvertToLocalTime(date);
  });
}

void WXMPUtils_EncodeToBase64_1(const char* raw, std::uint32_t length, void* encoded,
                                SetClientStringProc setter, XMPCallResult* result) {
  Guard(result, [&] {
    // Null with length 0 is accepted as empty input; null with a nonzero length is refused,
    // because the view would then cover memory that isn't there.
    if (!raw && length)
      Fail(kXMPErr_BadParam, "Null raw data");
    SetText(encoded, setter, plat::xmp::EncodeToBase64(std::string_view(raw ? raw : "", length)));
  });
}

void WXMPUtils_DecodeFromBase64_1(const char* encoded, std::uint32_t length, void* raw,
                                  SetClientStringProc setter, XMPCallResult* result) {
  Guard(result, [&] {
    if (!encoded && length)
      Fail(kXMPErr_BadParam, "Null encoded data");
    // Decoded data may contain zero bytes. The client's setter must use the length it is given and
    // not stop at the first zero.
    SetText(raw, setter,
            plat::xmp::DecodeFromBase64(std::string_view(encoded ? encoded : "", length)));
  });
}

void WXMPUtils_CatenateArrayItems_1(XMPMetaRef meta, const char* schemaNS, const char* arrayName,
                                    const char* separator, const char* quotes,
                                    std::uint32_t options, void* text, SetClientStringProc setter,
                                    XMPCallResult* result) {
  Guard(result, [&] {
    // `separator` and `quotes` stay raw pointers, so CatenateArrayItems can tell null from an
    // empty string. Putting Str around them would lose that.
    SetText(text, setter,
            plat::xmp::CatenateArrayItems(MetaOf(meta), Str(schemaNS), Str(arrayName), separator,
                                          quotes, options));
  });
}

void WXMPUtils_SeparateArrayItems_1(XMPMetaRef meta, const char* schemaNS, const char* arrayName,
                                    std::uint32_t options, const char* text,
                                    XMPCallResult* result) {
  Guard(result, [&] {
    plat::xmp::SeparateArrayItems(MetaOf(meta), Str(schemaNS), Str(arrayName), options, Str(text));
  });
}

void WXMPUtils_RemoveProperties_1(XMPMetaRef meta, const char* schemaNS, const char* propName,
                                  std::uint32_t options, XMPCallResult* result) {
  // schemaNS and propName are deliberately not wrapped in Str: a null name reaches
  // RemoveProperties as null and stays distinct from "".
  Guard(result, [&] { plat::xmp::RemoveProperties(MetaOf(meta), schemaNS, propName, options); });
}

void WXMPUtils_AppendProperties_1(XMPMetaRef source, XMPMetaRef dest, std::uint32_t options,
                                  XMPCallResult* result) {
  // Both handles are resolved before the helper starts, so a null on either side fails with
  // neither object changed.
  Guard(result, [&] { plat::xmp::AppendProperties(MetaOf(source), MetaOf(dest), options); });
}

void WXMPUtils_DuplicateSubtree_1(XMPMetaRef source, XMPMetaRef dest, const char* sourceNS,
                                  const char* sourceRoot, const char* destNS, const char* destRoot,
                                  std::uint32_t options, XMPCallResult* result) {
  Guard(result, [&] {
    // Source and destination each have their own namespace and root, in source-then-destination
    // order. All four names are of the same type, so a mix-up would not be caught by the compiler.
    plat::xmp::DuplicateSubtree(MetaOf(source), MetaOf(dest), Str(sourceNS), Str(sourceRoot),
                                Str(destNS), Str(destRoot), options);
  });
}

void WXMPUtils_CollectMultiFileXMP_1(XMPMetaRef input, XMPMetaRef output, std::uint32_t options,
                                     XMPCallResult* result) {
  // The first handle is read as input and the second as output, here and in the distributing call
  // below.
  Guard(result, [&] { plat::xmp::CollectMultiFileXMP(MetaOf(input), MetaOf(output), options); });
}

void WXMPUtils_DistributeMultiFileXMP_1(XMPMetaRef input, XMPMetaRef output, std::uint32_t options,
                                        XMPCallResult* result) {
  Guard(result, [&] { plat::xmp::DistributeMultiFileXMP(MetaOf(input), MetaOf(output), options); });
}

// --- Document operations -------------------------------------------------------

namespace {
// The counterpart of MetaOf for document operations: throws on null, so it belongs inside a Guard
// body, and leaves the reference count alone.
plat::xmp::DocOps& OpsOf(XMPDocOpsRef ref) {
  if (!ref)
    Fail(kXMPErr_BadObject, "Null document operations reference");
  return ref->ops;
}
} // namespace

void WXMPDocOps_CTor_1(XMPCallResult* result) {
  Guard(result, [&] { result->ptrResult = new XMPDocOpsObject; });
}

void WXMPDocOps_IncrementRefCount_1(XMPDocOpsRef ref, XMPCallResult* result) {
  Guard(result, [&] {
    OpsOf(ref);
    ref->refCount.fetch_add(1);
  });
}

void WXMPDocOps_DecrementRefCount_1(XMPDocOpsRef ref, XMPCallResult* result) {
  Guard(result, [&] {
    // The null check has to come before the count is touched. The delete then follows the same
    // last-holder rule as for meta objects.
    OpsOf(ref);
    if (ref->refCount.fetch_sub(1) == 1)
      delete ref;
  });
}

void WXMPDocOps_SetAppName_1(const char* appName, XMPCallResult* result) {
  // The name is set on the class and not on one object, so no handle is needed.
  Guard(result, [&] { plat::xmp::DocOps::SetAppName(Str(appName)); });
}

void WXMPDocOps_OpenXMP_1(XMPDocOpsRef ref, XMPMetaRef meta, const char* mimeType, void*, void*,
                          std::uint32_t options, XMPCallResult* result) {
  // `meta` is passed on as a handle and not resolved with MetaOf, so openXMP receives the
  // reference itself, null included. The two unnamed pointers are ignored.
  Guard(result, [&] { OpsOf(ref).openXMP(meta, Str(mimeType), options); });
}

void WXMPDocOps_NoteChange_1(XMPDocOpsRef ref, const char* const* partNames,
                             std::uint32_t partCount, XMPCallResult* result) {
  Guard(result, [&] {
    plat::xmp::DocOps& ops = OpsOf(ref);
    // A null list is fine when partCount is 0, and the call then does nothing. With a nonzero
    // count the loop would read through the null pointer.
    if (!partNames && partCount)
      Fail(kXMPErr_BadParam, "Null part names");
    // Parts are noted one at a time. If the third of five throws, the first two stay noted and the
    // last two are never reached. A null entry in the list is noted as an empty name.
    for (std::uint32_t i = 0; i < partCount; ++i)
      ops.noteChange(Str(partNames[i]));
  });
}

void WXMPDocOps_PrepareForSave_1(XMPDocOpsRef ref, const char* mimeType, void*, void*,
                                 std::uint32_t options, XMPCallResult* result) {
  Guard(result, [&] { OpsOf(ref).prepareForSave(Str(mimeType), options); });
}

void WXMPDocOps_EnsureIDsExist_1(XMPDocOpsRef ref, std::uint32_t options, XMPCallResult* result) {
  // The answer from ensureIDsExist goes back in int32Result, which holds an error id instead if
  // errMessage is set.
  Guard(result, [&] { result->int32Result = OpsOf(ref).ensureIDsExist(options); });
}
