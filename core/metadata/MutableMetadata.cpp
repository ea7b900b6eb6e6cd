//===- core/metadata/MutableMetadata.cpp - The writable metadata object ---===//
#include "core/metadata/MutableMetadata.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/metadata/DateFormatting.h"
#include "core/metadata/IptcExtStruct.h"
#include "core/metadata/MetadataNamespaces.h"

namespace KelvraCore {
namespace {

// Turns text into XMP properties of the packet inherited from Metadata. SetProperty picks the form
// from namespace and name first and, where no rule applies, from the form the property already
// has. Its changes go through PropertyWriter, which hands each top-level property to
// PropertyRestorer before altering it, so an exception can be undone and then passed on. The
// structure-array writers change the packet directly, without that undo, and answer false on
// failure. ReplacePacketFromText swaps the packet only after a separate parse has succeeded.
constexpr unsigned kStructItem = kXMP_PropValueIsStruct; // 0x100
constexpr unsigned kBag = kXMP_PropValueIsArray;         // 0x200
constexpr unsigned kSeq = kXMP_PropArrayIsOrdered;       // 0x400
constexpr unsigned kAlt = kXMP_PropArrayIsAlternate;     // 0x800

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Folds only A-Z, like CString::CompareASCII without case sensitivity.
bool IsIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z')
      x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<unsigned char>(y - 'A' + 'a');
    // A terminator differs from a letter, so a shorter string fails here: "Mark" against "Marked"
    // stops at the fifth byte, 0 against 'e'. Past this test both bytes are equal, so one zero
    // means both strings have ended.
    if (x != y)
      return false;
    if (x == 0)
      return true;
  }
}

bool IsOneOf(const char* name, std::initializer_list<const char*> names, bool ignoreCase) {
  for (const char* n : names)
    if (ignoreCase ? IsIgnoringCase(name, n) : Is(name, n))
      return true;
  return false;
}

// The hierarchical keywords' namespace is not one the XMP core starts
// with; writing into a packet that never named it needs its prefix.
void RegisterWrittenNamespaces() {
  static std::once_flag once;
  // The XMP_Error is caught inside the callable, so call_once counts a refused registration as
  // done and does not repeat it, and the constructor that asked for it still succeeds.
  std::call_once(once, [] {
    try {
      std::string prefix;
      SXMPMeta::RegisterNamespace(kNS_HierarchicalKeywords, "lr", &prefix);
    } catch (const XMP_Error&) {
    }
  });
}

// Keeps the top-level properties a write is about to change, and puts
// them back as they were when the write fails.
class PropertyRestorer {
public:
  explicit PropertyRestorer(SXMPMeta& packet) : fPacket(packet) {}

  void Keep(const char* ns, const char* name) {
    // Only the first Keep of a property counts. WriteArray may delete a property of the wrong form
    // and then keep it again; a second record would say that it never existed, and the original
    // would be lost.
    for (const Kept& k : fKept)
      if (k.ns == ns && k.name == name)
        return;
    const bool existed = fPacket.DoesPropertyExist(ns, name);
    if (existed)
      SXMPUtils::DuplicateSubtree(fPacket, &fSaved, ns, name, ns, name, 0);
    // Recorded only after the copy has succeeded. If the copy throws, the caller has not changed
    // the property yet, so there is nothing to put back for it.
    fKept.push_back(Kept{ns, name, existed});
  }

  // Runs while another exception is being handled, so it must not throw. Each property has its own
  // try, and one that cannot be put back does not stop the others.
  void Restore() noexcept {
    for (auto k = fKept.rbegin(); k != fKept.rend(); ++k) {
      try {
        // The deletion comes first because DuplicateSubtree needs a destination that does not
        // exist yet. For a property that the write itself created, the deletion is the whole undo.
        fPacket.DeleteProperty(k->ns.c_str(), k->name.c_str());
        if (k->existed)
          SXMPUtils::DuplicateSubtree(fSaved, &fPacket, k->ns.c_str(), k->name.c_str(),
                                      k->ns.c_str(), k->name.c_str(), 0);
      } catch (...) {
      }
    }
  }

private:
  struct Kept {
    std::string ns, name;
    bool existed;
  };
  SXMPMeta& fPacket;
  // Holds the kept properties under their own namespace and name, so the same path serves for
  // saving and for putting back.
  SXMPMeta fSaved;
  std::vector<Kept> fKept;
};

// Writes one property's text in the forms SetProperty chooses between.
class PropertyWriter {
public:
  PropertyWriter(SXMPMeta& packet, PropertyRestorer& restorer, const std::string& value)
      : fPacket(packet), fRestorer(restorer), fValue(value) {}

  /// Whether the property exists, and its form bits.
  bool Exists(const char* ns, const char* name, unsigned& options) {
    // Cleared first, so that a missing property reads as having no form bits.
    options = 0;
    return fPacket.GetProperty(ns, name, nullptr, &options);
  }

  void Delete(const char* ns, const char* name) {
    fRestorer.Keep(ns, name);
    fPacket.DeleteProperty(ns, name);
  }

  /// Deletes a property that exists without `bit`, then splits the value
  /// into it as an array of that form.
  void WriteArray(const char* ns, const char* name, unsigned bit) {
    // A property stored as simple text has no array bits, so it has to go before the items can be
    // written. With kBag, the value "sky; sea" then becomes the two items "sky" and "sea".
    DeleteUnlessForm(ns, name, bit);
    // Does nothing if the deletion above already kept the property; it is needed when the property
    // was absent or had the right form.
    fRestorer.Keep(ns, name);
    SXMPUtils::SeparateArrayItems(&fPacket, ns, name, bit, fValue.c_str());
  }

  void WriteDefaultLanguage(const char* ns, const char* name) {
    // An existing language alternative is not deleted, so the entries for other languages stay in
    // it.
    DeleteUnlessForm(ns, name, kAlt);
    fRestorer.Keep(ns, name);
    fPacket.SetLocalizedText(ns, name, "", "x-default", fValue.c_str(), 0);
  }

  void WriteSimple(const char* ns, const char* name, const char* value) {
    fRestorer.Keep(ns, name);
    fPacket.SetProperty(ns, name, value, 0);
  }
  void WriteSimple(const char* ns, const char* name) { WriteSimple(ns, name, fValue.c_str()); }

private:
  void DeleteUnlessForm(const char* ns, const char* name, unsigned bit) {
    unsigned options;
    // Tests the one bit that marks the wanted form. An unordered array (0x200) asked for as kSeq
    // (0x400) gives 0 and is deleted; an ordered one (0x600) passes.
    if (Exists(ns, name, options) && !(options & bit))
      Delete(ns, name);
  }

  SXMPMeta& fPacket;
  PropertyRestorer& fRestorer;
  // A reference to the caller's string, which must outlive the writer.
  const std::string& fValue;
};

std::string UTF8(const Tarvo::CString& s) { return s.UTF8String(); }

} // namespace

MutableMetadata::MutableMetadata(const boost::shared_ptr<Metadata>& source) {
  RegisterWrittenNamespaces();
  if (source)
    AssignFrom(source);
}

MutableMetadata::~MutableMetadata() = default;

void MutableMetadata::SetProperty(const Tarvo::CString& ns, const Tarvo::CString& name,
                                  const Tarvo::CString& value, bool deleteIfEmpty) {
  SetProperty(UTF8(ns).c_str(), UTF8(name).c_str(), value, deleteIfEmpty);
}

void MutableMetadata::SetProperty(const char* ns, const char* name, const Tarvo::CString& value,
                                  bool deleteIfEmpty) {
  if (ns == nullptr || name == nullptr)
    return;
  // A named local because the writer keeps a reference to it for the whole call.
  const std::string v = UTF8(ToXMPLineBreaks(value));
  PropertyRestorer restorer(fPacket);
  PropertyWriter w(fPacket, restorer, v);
  try {
    unsigned options = 0;
    // Read once, before any change: the branches below decide by the form the property had when
    // the call began.
    const bool exists = w.Exists(ns, name, options);

    // Rules that hold whatever deleteIfEmpty says.
    if (Is(ns, kNS_XMPRights) && Is(name, "Marked")) {
      // Only the two spellings "True" and "False" are ever stored. "TRUE" is written as "True",
      // while other text, the empty string included, removes the property.
      if (IsIgnoringCase(v.c_str(), "False"))
        w.WriteSimple(ns, name, "False");
      else if (IsIgnoringCase(v.c_str(), "True"))
        w.WriteSimple(ns, name, "True");
      else if (exists)
        w.Delete(ns, name);
      return;
    }
    if (Is(ns, kNS_IPTCExt)) {
      if (IsOneOf(name,
                  {"OrganisationInImageCode", "OrganisationInImageName", "ModelAge",
                   "PersonInImage"},
                  true))
        w.WriteArray(ns, name, kBag);
      else if (IsIgnoringCase(name, "Event"))
        w.WriteDefaultLanguage(ns, name);
      else
        w.WriteSimple(ns, name);
      return;
    }
    if (Is(ns, kNS_PLUS)) {
      if (IsOneOf(name, {"ModelReleaseID", "PropertyReleaseID"}, true))
        w.WriteArray(ns, name, kBag);
      else
        w.WriteSimple(ns, name);
      return;
    }
    if (Is(ns, kNS_IPTCCore) &&
        IsOneOf(name,
                {"CiAdrCity", "CiAdrCtry", "CiAdrPcode", "CiAdrRegion", "CiEmailWork",
                 "CiTelWork", "CiUrlWork", "CiAdrExtadr"},
                false)) {
      // Callers name a contact field as if it were a top-level property, but it is stored inside
      // the CreatorContactInfo struct. A value there that is not a struct cannot hold fields, so
      // it is deleted first.
      unsigned contactOptions;
      if (w.Exists(ns, "CreatorContactInfo", contactOptions) && !(contactOptions & kStructItem))
        w.Delete(ns, "CreatorContactInfo");
      // The whole struct is kept, not just the one field, because the restorer works on top-level
      // properties. The write itself leaves the other contact fields alone.
      restorer.Keep(ns, "CreatorContactInfo");
      fPacket.SetStructField(ns, "CreatorContactInfo", kNS_IPTCCore, name, v.c_str(), 0);
      return;
    }

    const bool isRights = (Is(ns, kNS_DC) && Is(name, "rights")) ||
                          (Is(ns, kNS_XMPDM) && Is(name, "Copyright"));
    if (deleteIfEmpty && v.empty()) {
      if (isRights) {
        w.Delete(kNS_DC, "rights");
        w.Delete(kNS_XMPDM, "Copyright");
      } else if (exists) {
        w.Delete(ns, name);
      }
      return;
    }

    if (isRights) {
      // A copyright always lands in dc "rights"; the dynamic-media copy goes.
      if (exists && !(options & kAlt))
        w.Delete(ns, name);
      // This deletion also goes through the restorer, so if the dc write below fails, the
      // dynamic-media copy comes back too.
      w.Delete(kNS_XMPDM, "Copyright");
      w.WriteDefaultLanguage(kNS_DC, "rights");
    } else if ((Is(ns, kNS_XMPRights) && Is(name, "UsageTerms")) ||
               (Is(ns, kNS_DC) && Is(name, "title"))) {
      w.WriteDefaultLanguage(ns, name);
    } else if ((Is(ns, kNS_IPTCCore) && (Is(name, "Scene") || Is(name, "SubjectCode"))) ||
               Is(name, "Keywords") ||
               (Is(ns, kNS_HierarchicalKeywords) && Is(name, "hierarchicalSubject"))) {
      w.WriteArray(ns, name, kBag);
    } else if (Is(ns, kNS_XMP) && Is(name, "Authors")) {
      w.WriteArray(ns, name, kSeq);
    } else if (exists) {
      // The most specific form is tested first, because array forms include the bits of the
      // simpler ones. A language alternative carries 0x200, 0x400 and 0x800, so testing kBag first
      // would treat it as a plain unordered array.
      if (options & kAlt)
        w.WriteDefaultLanguage(ns, name);
      else if (options & kSeq)
        w.WriteArray(ns, name, kSeq);
      else if (options & kBag)
        w.WriteArray(ns, name, kBag);
      else
        w.WriteSimple(ns, name);
    } else {
      w.WriteSimple(ns, name);
    }
  } catch (...) {
    // What was deleted before the library refused the new form comes back.
    restorer.Restore();
    throw;
  }
}

void MutableMetadata::DeletePropertyQuietly(const char* ns, const char* name) {
  try {
    // No restorer and no result here: a caller cannot tell a property that was absent from a
    // deletion the library refused.
    fPacket.DeleteProperty(ns, name);
  } catch (...) {
  }
}

bool MutableMetadata::WriteStructArray(const char* ns, const char* arrayName,
                                       const IptcExtStructList& items) {
  bool allWritten = true;
  try {
    // The old array goes before the new items are built and is not put back, so after a false
    // result the array may be missing or only partly written.
    fPacket.DeleteProperty(ns, arrayName);
    bool created = false;
    for (const boost::shared_ptr<IptcExtStruct>& item : items) {
      if (!item)
        continue;
      const unsigned arrayOptions = item->IsOrdered() ? kSeq : kBag;
      // Created only when the first non-empty item turns up, so a list without one leaves the
      // property absent. That first item also decides whether the array is made ordered.
      if (!created) {
        fPacket.SetProperty(ns, arrayName, nullptr, arrayOptions);
        created = true;
      }
      fPacket.AppendArrayItem(ns, arrayName, arrayOptions, nullptr, kStructItem);
      std::string itemPath;
      // Composed after the append, so that the last item is the struct just added.
      SXMPUtils::ComposeArrayItemPath(ns, arrayName, kXMP_ArrayLastItem, &itemPath);
      const std::string fieldNS = UTF8(item->GetFieldNamespace());
      for (uint32_t i = 0; i < item->GetFieldCount(); ++i) {
        const Tarvo::CString name = item->GetFieldName(i);
        // A field the library refuses is skipped and only lowers the result; the remaining fields
        // and items are still written. A failure outside this block ends the whole write.
        try {
          std::string fieldPath;
          SXMPUtils::ComposeStructFieldPath(ns, itemPath.c_str(), fieldNS.c_str(),
                                            UTF8(name).c_str(), &fieldPath);
          fPacket.SetProperty(ns, fieldPath.c_str(), UTF8(item->GetFieldValue(name)).c_str(), 0);
        } catch (const XMP_Error&) {
          allWritten = false;
        }
      }
    }
  } catch (...) {
    return false;
  }
  return allWritten;
}

bool MutableMetadata::WriteArtworkOrObjectDetails(const char* ns, const char* arrayName,
                                                  const IptcExtStructList& items) {
  return WriteDedicatedArray(ns, arrayName, items, true);
}

bool MutableMetadata::WriteLicensorDetails(const char* ns, const char* arrayName,
                                           const IptcExtStructList& items) {
  return WriteDedicatedArray(ns, arrayName, items, false);
}

bool MutableMetadata::WriteDedicatedArray(const char* ns, const char* arrayName,
                                          const IptcExtStructList& items, bool artwork) {
  const char* const standardNS = artwork ? kNS_IPTCExt : kNS_PLUS;
  const char* const standardName = artwork ? "ArtworkOrObject" : "Licensor";
  // The URI may differ in ASCII case, but the array name must match exactly.
  if (ns == nullptr || arrayName == nullptr || !IsIgnoringCase(ns, standardNS) ||
      !Is(arrayName, standardName))
    return false;
  // The library knows the namespace by its own spelling of the URI.
  ns = standardNS;
  const unsigned arrayOptions = artwork ? kBag : kSeq;
  bool allWritten = true;
  try {
    fPacket.DeleteProperty(ns, arrayName);
    // Created before the loop, unlike in WriteStructArray, so an empty list still leaves an empty
    // array.
    fPacket.SetProperty(ns, arrayName, nullptr, arrayOptions);
    for (const boost::shared_ptr<IptcExtStruct>& item : items) {
      if (!item)
        continue;
      fPacket.AppendArrayItem(ns, arrayName, arrayOptions, nullptr, kStructItem);
      std::string itemPath;
      SXMPUtils::ComposeArrayItemPath(ns, arrayName, kXMP_ArrayLastItem, &itemPath);
      const std::string fieldNS = UTF8(item->GetFieldNamespace());
      for (uint32_t i = 0; i < item->GetFieldCount(); ++i) {
        const Tarvo::CString name = item->GetFieldName(i);
        const Tarvo::CString value = item->GetFieldValue(name);
        try {
          std::string path;
          SXMPUtils::ComposeStructFieldPath(ns, itemPath.c_str(), fieldNS.c_str(),
                                            UTF8(name).c_str(), &path);
          // The special forms apply only to artwork, and their names match ignoring case; a
          // licensor's fields all fall through to simple text. A creator text "Ann; Ben" becomes
          // an ordered array of two items.
          if (artwork && name.CompareASCII("AOCreator", false) == 0)
            SXMPUtils::SeparateArrayItems(&fPacket, ns, path.c_str(), kSeq, UTF8(value).c_str());
          else if (artwork && name.CompareASCII("AODateCreated", false) == 0)
            fPacket.SetProperty(ns, path.c_str(), UTF8(DisplayDateToXMP(value)).c_str(), 0);
          else if (artwork && name.CompareASCII("AOTitle", false) == 0)
            fPacket.SetLocalizedText(ns, path.c_str(), "", "x-default", UTF8(value).c_str(), 0);
          else
            fPacket.SetProperty(ns, path.c_str(), UTF8(value).c_str(), 0);
        } catch (const XMP_Error&) {
          allWritten = false;
        }
      }
    }
  } catch (...) {
    return false;
  }
  return allWritten;
}

void MutableMetadata::ReplacePacketFromText(const Tarvo::CString& text) {
  // The parser takes an unsigned length, so a larger size would be cut by the cast below: with 32
  // bits, 4294967296 bytes would be passed as 0.
  if (text.Bytes() > UINT_MAX)
    throw XMP_Error(kXMPErr_BadParse, "Packet too large");
  // Parsed apart, so text that does not parse leaves the packet alone.
  SXMPMeta fresh;
  fresh.ParseFromBuffer(reinterpret_cast<const char*>(text.UTF8Bytes()),
                        static_cast<unsigned>(text.Bytes()), 0);
  AssignPacket(fresh);
}

Tarvo::CString MutableMetadata::ToDisplayLineBreaks(const Tarvo::CString& text) {
  const std::string in = UTF8(text);
  // Without an LF there is no CR LF pair either, so the text already has the wanted form.
  if (in.find('\n') == std::string::npos)
    return text;
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A pair is taken as one break and its LF skipped, so "a\r\nb\nc" becomes "a\rb\rc". Working
    // on bytes is sound because UTF-8 never uses these values inside a longer character.
    if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
      out.push_back('\r');
      ++i;
    } else {
      out.push_back(in[i] == '\n' ? '\r' : in[i]);
    }
  }
  return Tarvo::CString::FromUTF8(out);
}

Tarvo::CString MutableMetadata::ToXMPLineBreaks(const Tarvo::CString& text) {
  std::string s = UTF8(text);
  if (s.find('\r') == std::string::npos)
    return text;
  // Replaces byte for byte, so the length stays the same: "a\rb" becomes "a\nb".
  for (char& c : s)
    if (c == '\r')
      c = '\n';
  return Tarvo::CString::FromUTF8(s);
}

} // namespace KelvraCore
