//===- platform/xmp/TXMPUtils.h -------------------------------------------===//
//
// The client's XMP utilities: paths, conversions, base64 and packet-wide
// operations.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_TXMPUTILS_H
#define PLATFORM_XMP_TXMPUTILS_H

#include "platform/xmp/TXMPMeta.h"

// Static members only; never instantiated. Members that write into an
// output packet refuse a null one with XMP_Error id 4 before calling the
// library.
template <class tStringObj> class TXMPUtils {
public:
  typedef TXMPMeta<tStringObj> Meta;

  // The deleted constructor makes an attempt to create a TXMPUtils object a compile error; each
  // call keeps its own XMPCallResult on the stack, so nothing carries over from one call to the
  // next here.
  TXMPUtils() = delete;

  // Handed to the library as a plain function pointer, so the string travels as void* and is cast
  // back here. The pointer given to an entry must therefore be a tStringObj* of this same
  // instantiation.
  static void SetClientString(void* clientString, const char* text, std::uint32_t length) {
    // Assigning by length, not up to a terminating null, keeps zero bytes inside the text;
    // DecodeFromBase64 depends on that for binary data.
    static_cast<tStringObj*>(clientString)->assign(text, length);
  }

  // --- Paths ---
  // `index` counts from 1; kXMP_ArrayLastItem (-1) names the last item.
  static void ComposeArrayItemPath(const char* ns, const char* arrayName, int index,
                                   tStringObj* path) {
    XMPCallResult r;
    // The composed text comes back through the setter during this call, so `path` is complete once
    // the failure check below has passed.
    WXMPUtils_ComposeArrayItemPath_1(ns, arrayName, index, path, SetClientString, &r);
    XMPThrowIfFailed(r);
  }
  // `ns` belongs to the struct and `fieldNS` to the field; the two may differ, so neither stands
  // in for the other.
  static void ComposeStructFieldPath(const char* ns, const char* structName, const char* fieldNS,
                                     const char* fieldName, tStringObj* path) {
    XMPCallResult r;
    WXMPUtils_ComposeStructFieldPath_1(ns, structName, fieldNS, fieldName, path, SetClientString,
                                       &r);
    XMPThrowIfFailed(r);
  }
  // Builds a path that picks an array item by the value of one of its fields instead of by its
  // index.
  static void ComposeFieldSelector(const char* ns, const char* arrayName, const char* fieldNS,
                                   const char* fieldName, const char* fieldValue,
                                   tStringObj* path) {
    XMPCallResult r;
    WXMPUtils_ComposeFieldSelector_1(ns, arrayName, fieldNS, fieldName, fieldValue, path,
                                     SetClientString, &r);
    XMPThrowIfFailed(r);
  }

  // --- Conversions ---
  static bool ConvertToBool(const char* text) {
    XMPCallResult r;
    WXMPUtils_ConvertToBool_1(text, &r);
    XMPThrowIfFailed(r);
    // Read only after the failure check, because on failure the same field holds the error id: id
    // 4 would otherwise look like true.
    return r.int32Result != 0;
  }
  static bool ConvertToBool(const tStringObj& text) { return ConvertToBool(text.c_str()); }
  static int ConvertToInt(const char* text) {
    XMPCallResult r;
    WXMPUtils_ConvertToInt_1(text, &r);
    XMPThrowIfFailed(r);
    // The number and the error id share int32Result, so a returned 4 is a converted value, while a
    // failure with id 4 has already thrown. The cast gives the number back as signed.
    return static_cast<std::int32_t>(r.int32Result);
  }
  static int ConvertToInt(const tStringObj& text) { return ConvertToInt(text.c_str()); }
  static void ConvertToDate(const char* text, XMP_DateTime* date) {
    XMPCallResult r;
    WXMPUtils_ConvertToDate_1(text, date, &r);
    XMPThrowIfFailed(r);
  }
  static void ConvertToDate(const tStringObj& text, XMP_DateTime* date) {
    ConvertToDate(text.c_str(), date);
  }
  // Counterpart of ConvertToDate. The date is a const reference and stays unchanged; only `text`
  // is written.
  static void ConvertFromDate(const XMP_DateTime& date, tStringObj* text) {
    XMPCallResult r;
    WXMPUtils_ConvertFromDate_1(date, text, SetClientString, &r);
    XMPThrowIfFailed(r);
  }

  // --- Dates and the clock ---
  static void CurrentDateTime(XMP_DateTime* date) {
    XMPCallResult r;
    WXMPUtils_CurrentDateTime_1(date, &r);
    XMPThrowIfFailed(r);
  }
  // This call and the two conversions below work on the caller's own structure through the one
  // pointer. Copy the date first if the earlier value is still needed.
  static void SetTimeZone(XMP_DateTime* date) {
    XMPCallResult r;
    WXMPUtils_SetTimeZone_1(date, &r);
    XMPThrowIfFailed(r);
  }
  static void ConvertToUTCTime(XMP_DateTime* date) {
    XMPCallResult r;
    WXMPUtils_ConvertToUTCTime_1(date, &r);
    XMPThrowIfFailed(r);
  }
  static void ConvertToLocalTime(XMP_DateTime* date) {
    XMPCallResult r;
    WXMPUtils_ConvertToLocalTime_1(date, &r);
    XMPThrowIfFailed(r);
  }

  // --- Base64 ---
  static void EncodeToBase64(const char* raw, unsigned length, tStringObj* encoded) {
    XMPCallResult r;
    WXMPUtils_EncodeToBase64_1(raw, length, encoded, SetClientString, &r);
    XMPThrowIfFailed(r);
  }
  // `raw` may receive arbitrary bytes, so use its size and not a search for a terminating null to
  // find its end.
  static void DecodeFromBase64(const char* encoded, unsigned length, tStringObj* raw) {
    XMPCallResult r;
    WXMPUtils_DecodeFromBase64_1(encoded, length, raw, SetClientString, &r);
    XMPThrowIfFailed(r);
  }
  static void DecodeFromBase64(const tStringObj& encoded, tStringObj* raw) {
    // The explicit size tells the library where the encoded text ends.
    DecodeFromBase64(encoded.c_str(), static_cast<unsigned>(encoded.size()), raw);
  }

  // --- Array text ---
  // Null or empty separator and quotes mean "; " and the double quote.
  static void CatenateArrayItems(const Meta& meta, const char* ns, const char* arrayName,
                                 const char* separator, const char* quotes, unsigned options,
                                 tStringObj* text) {
    XMPCallResult r;
    // Only the array's reference is passed in; the joined items go to `text`, and the packet is
    // taken as const.
    WXMPUtils_CatenateArrayItems_1(meta.GetInternalRef(), ns, arrayName, separator, quotes, options,
                                   text, SetClientString, &r);
    XMPThrowIfFailed(r);
  }
  // The reverse of CatenateArrayItems, with the packet as output and the text as input. There is
  // no separator or quotes argument here, so a custom pair used for joining cannot be passed
  // along.
  static void SeparateArrayItems(Meta* out, const char* ns, const char* arrayName, unsigned options,
                                 const char* text) {
    // Must come before GetInternalRef, which would otherwise be called through a null pointer.
    RefuseNull(out);
    XMPCallResult r;
    WXMPUtils_SeparateArrayItems_1(out->GetInternalRef(), ns, arrayName, options, text, &r);
    XMPThrowIfFailed(r);
  }

  // --- Packet operations ---
  static void RemoveProperties(Meta* out, const char* ns = nullptr, const char* propName = nullptr,
                               unsigned options = 0) {
    // The change reaches the shared library object, so every TXMPMeta copied from `out` sees it
    // too; use Clone beforehand when the old content must survive.
    RefuseNull(out);
    XMPCallResult r;
    WXMPUtils_RemoveProperties_1(out->GetInternalRef(), ns, propName, options, &r);
    XMPThrowIfFailed(r);
  }
  // `source` is a reference and `dest` a pointer, which keeps the two packets from being swapped
  // unnoticed, although the entry below takes two arguments of the same type.
  static void AppendProperties(const Meta& source, Meta* dest, unsigned options = 0) {
    RefuseNull(dest);
    XMPCallResult r;
    WXMPUtils_AppendProperties_1(source.GetInternalRef(), dest->GetInternalRef(), options, &r);
    XMPThrowIfFailed(r);
  }
  static void DuplicateSubtree(const Meta& source, Meta* dest, const char* sourceNS,
                               const char* sourceRoot, const char* destNS = nullptr,
                               const char* destRoot = nullptr, unsigned options = 0) {
    RefuseNull(dest);
    XMPCallResult r;
    // Omitted destination names reach the library as null; no substitution by the source names is
    // made here.
    WXMPUtils_DuplicateSubtree_1(source.GetInternalRef(), dest->GetInternalRef(), sourceNS,
                                 sourceRoot, destNS, destRoot, options, &r);
    XMPThrowIfFailed(r);
  }
  // Merges one file's packet into `output`, the packet of several files:
  // properties that differ between the files are left out of it.
  static void CollectMultiFileXMP(const Meta& input, Meta* output, unsigned options = 0) {
    // Meant to be called once per file with the same `output`. With ratings 3 and 5 in two files
    // and one common creator, the result holds the creator and no rating.
    RefuseNull(output);
    XMPCallResult r;
    WXMPUtils_CollectMultiFileXMP_1(input.GetInternalRef(), output->GetInternalRef(), options, &r);
    XMPThrowIfFailed(r);
  }
  // Writes an edited packet of several files back into one file's packet:
  // its properties replace the file's, and properties that all files shared
  // and that the edit removed are removed.
  static void DistributeMultiFileXMP(const Meta& input, Meta* output, unsigned options = 0) {
    // The roles are the reverse of CollectMultiFileXMP: here the shared packet is `input`, and
    // each file's own packet is in turn the `output` that changes.
    RefuseNull(output);
    XMPCallResult r;
    WXMPUtils_DistributeMultiFileXMP_1(input.GetInternalRef(), output->GetInternalRef(), options,
                                       &r);
    XMPThrowIfFailed(r);
  }

private:
  static void RefuseNull(const Meta* meta) {
    // Throws the same XMP_Error type as XMPThrowIfFailed, so callers handle a null output and a
    // library failure in one catch clause.
    if (!meta)
      throw XMP_Error(kXMPErr_BadParam, "Null output SXMPMeta pointer");
  }
};

#endif // PLATFORM_XMP_TXMPUTILS_H
