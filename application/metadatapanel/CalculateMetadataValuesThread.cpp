//===- application/metadatapanel/CalculateMetadataValuesThread.cpp --------===//
#include "application/metadatapanel/CalculateMetadataValuesThread.h"

#include <cstring>
#include <string>

#include "application/panels/NodeTests.h"
#include "application/shell/PPreferences.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MutableMetadata.h"
#include "core/metadata/StructArrays.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using KelvraCore::Metadata;
using Tarvo::CString;

constexpr const char kMultipleValuesKey[] =
    "$$$/Kelvra/Metadata/MetadataItem/MultipleValuesExist=(Multiple values)";
constexpr const char kNullValueKey[] = "$$$/Kelvra/Metadata/MetadataItem/NullMetadataValue=---";

CString LocalizedText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// A field may have no property name, and strcmp must not get a null pointer, so such a field
// matches no name.
bool Named(const MetadataField& field, const char* name) {
  return field.property != nullptr && std::strcmp(field.property, name) == 0;
}

/// A field has nothing to show for the selection.
bool IsEmptyField(const MetadataField& field) {
  // List fields keep their content in their own vectors and leave value empty. Testing value alone
  // would make a filled font or plate list look empty.
  if (field.IsNamespace(kXMP_NS_XMP_TPg)) {
    if (Named(field, "Fonts"))
      return field.fonts.empty();
    if (Named(field, "PlateNames"))
      return field.plateNames.empty();
    if (Named(field, "Colorants"))
      return field.colorants.empty();
  }
  if (field.IsProperty(kXMP_NS_XMP_MM, "Ingredients"))
    return field.ingredients.empty();
  return field.value.IsEmpty();
}

/// What one file's read of the swatches leaves for the Colorants field.
struct FileSwatches {
  // Tells "read and found none" from "not read yet", so an empty swatch list can be reused too.
  bool read = false;
  std::vector<KelvraCore::SwatchEntry> swatches;
};

/// Reads one field of one file into the copy.
void ReadField(MetadataField& field, const boost::shared_ptr<KelvraNode>& node,
               const boost::shared_ptr<Metadata>& metadata, bool firstNode,
               FileSwatches& swatches, const CString& multiple) {
  const char* ns = field.namespaceURI;
  if (field.IsNamespace(kXMP_NS_XMP_TPg) &&
      (Named(field, "Fonts") || Named(field, "PlateNames") || Named(field, "Colorants"))) {
    if (Named(field, "Fonts")) {
      KelvraCore::GetDocumentFonts(*metadata, field.fonts);
    } else if (Named(field, "PlateNames")) {
      // GetPlateNames needs the swatches, so they are read first and also kept for this file. A
      // Colorants field later in the table then copies them; one that comes earlier reads them
      // itself.
      KelvraCore::GetSwatches(*metadata, field.colorants);
      swatches.swatches = field.colorants;
      swatches.read = true;
      KelvraCore::GetPlateNames(*metadata, field.plateNames, field.colorants);
    } else if (swatches.read) {
      field.colorants = swatches.swatches;
    } else {
      KelvraCore::GetSwatches(*metadata, field.colorants);
    }
    // Lists are not compared between files. Any file after the first marks the field as multiple,
    // even when both lists are equal.
    if (!firstNode)
      field.multipleValues = true;
    return;
  }
  // Structured fields fill only details and leave value and multipleValues alone. Calculate's skip
  // of fields with multiple values therefore never applies to them, and they are read for each
  // file.
  if (field.structured && field.property != nullptr) {
    if (Named(field, "ArtworkOrObject"))
      KelvraCore::ReadArtworkOrObjectDetails(*metadata, ns, field.property, field.details);
    else if (Named(field, "Licensor"))
      KelvraCore::ReadLicensorDetails(*metadata, ns, field.property, field.details);
    else
      KelvraCore::ReadStructArray(*metadata, ns, field.property, field.details);
    return;
  }
  if (field.IsProperty(kXMP_NS_XMP_MM, "Ingredients")) {
    KelvraCore::GetIngredientFilePaths(*metadata, field.ingredients);
    if (!firstNode)
      field.multipleValues = true;
    return;
  }
  CString text = KelvraCore::GetMetadataDisplayString(node, metadata, ns, field.property, 0);
  // Line breaks are converted before the comparison below, because field.value already holds
  // converted text from the earlier file.
  if (field.multiLine)
    text = KelvraCore::MutableMetadata::ToDisplayLineBreaks(text);
  // The first file sets the value and later files are compared with it. Texts "5" and "5" keep
  // "5"; "5" and "7" give the multiple-values text, and Calculate then skips the field for the
  // remaining files.
  if (firstNode) {
    field.value = text;
    field.multipleValues = false;
  } else if (text != field.value) {
    field.value = multiple;
    field.multipleValues = true;
  } else {
    field.multipleValues = false;
  }
  // A choice field also keeps the stored value beside the display text. It comes from the last
  // file read for this field, which may be the one that differed.
  if (field.choice && ns != nullptr && *ns != '\0')
    field.rawValue = metadata->GetProperty(ns, field.property);
}

} // namespace

// The identifier is built once, on the first call. Initialisation of a local static is
// thread-safe, so the worker may call this as well as the main thread.
Tarvo::CObjID MetadataCalculateID() {
  static const Tarvo::CObjID id("Kelvra/Metadata/MetadataCalculate");
  return id;
}

Tarvo::CObjID MetadataStartEditingID() {
  static const Tarvo::CObjID id("Kelvra/Metadata/MetadataStartEditing");
  return id;
}

// fSelection is declared before fRequestMissing, so it is already filled when the metadata is
// asked for. The target and mutex are kept as plain pointers; the owner must keep the mutex alive
// until the body has ended.
CalculateMetadataValuesThread::CalculateMetadataValuesThread(const MetadataNodeList& selection,
                                                             Tarvo::CMessenger* target,
                                                             Tarvo::CMutex* mutex)
    : fSelection(selection), fTarget(target), fMutex(mutex),
      fRequestMissing(AskForMetadataOnMainThread(fSelection, false)) {}

// The body reads this object's members: it ends before they go.
CalculateMetadataValuesThread::~CalculateMetadataValuesThread() { EndBeforeDestruction(); }

// Gathers what the body must not fetch from the worker thread. Without a preferences object, empty
// fields are hidden.
void CalculateMetadataValuesThread::Prepare() {
  fGroups = GetMetadataGroups(true);
  PPreferences* preferences = GetPreferences();
  fHideEmptyFields = preferences == nullptr || preferences->GetHideEmptyFields();
}

void CalculateMetadataValuesThread::Body() {
  // The merge fills a copy, so fGroups stays as Prepare took it.
  MetadataGroupList groups = fGroups;
  if (!Calculate(groups, fSelection, fRequestMissing, fHideEmptyFields, StopFlag(), fMutex))
    return;
  // A stop can arrive after Calculate's last poll. This check keeps such a run from posting a
  // superseded result.
  if (StopRequested())
    return;
  Tarvo::CMessageEvent::Post(MetadataMessage(MetadataCalculateID(), groups, 0, 0), fTarget,
                             Tarvo::CMessageEvent::kRouteTarget, kMetadataMessagePriority);
}

// Works in three passes: clear old results, merge the files one by one, then decide on rows and
// group states. When it returns false, groups may be half filled and must not be used.
bool CalculateMetadataValuesThread::Calculate(MetadataGroupList& groups,
                                              const MetadataNodeList& selection,
                                              bool requestMissing, bool hideEmptyFields,
                                              const std::atomic<bool>* stop, Tarvo::CMutex* mutex) {
  auto stopped = [stop] { return stop != nullptr && stop->load(); };
  for (MetadataGroup& group : groups)
    for (MetadataField& field : group.fields) {
      // Only results are reset. Settings such as shown and editable stay, since the last pass
      // relies on them.
      field.value = field.rawValue = CString();
      field.colorants.clear();
      field.plateNames.clear();
      field.fonts.clear();
      field.ingredients.clear();
      field.details.clear();
      field.hasRow = field.editableNow = field.edited = field.multipleValues = false;
    }
  const CString multiple = LocalizedText(kMultipleValuesKey);
  bool noMetadataYet = true;
  bool firstNode = true;
  for (const auto& node : selection) {
    if (stopped())
      return false;
    // A null node is passed over without clearing firstNode, so the next real node still counts as
    // the first.
    if (!node)
      continue;
    // Locks for one file at a time and unlocks on every way out of the loop body, including
    // continue and the early return. Between files the mutex is free for its owner. A null mutex
    // means no locking.
    struct Hold {
      Tarvo::CMutex* m;
      explicit Hold(Tarvo::CMutex* mutex) : m(mutex) {
        if (m != nullptr)
          m->Enter();
      }
      ~Hold() {
        if (m != nullptr)
          m->Leave();
      }
    } hold(mutex);
    boost::shared_ptr<Metadata> metadata;
    const bool has = node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(),
                                       KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    if (!has || !metadata) {
      if (requestMissing)
        node->RequestInfoset(KelvraCore::kMetadataInfoset, KelvraCore::kPriorityNormal,
                             KelvraCore::kLevelUnlimited);
      // A file without metadata still counts as the first. The values stay empty, so a later file
      // with text "5" shows as multiple values, while one with an empty text still matches.
      firstNode = false;
      continue;
    }
    const CoreArgHandle none;
    // The tests compare with exactly 1 and 0, so any other answer makes the file count as not
    // writable.
    const bool writable = NodeCanSetXmp(node, none) == 1 && NodeIsWriteProtected(node, none) == 0 &&
                          NodeIsExternalEditInProgress(node, none) == 0;
    // Created anew for each file, so one file's swatches cannot reach another file's Colorants
    // field.
    FileSwatches swatches;
    for (MetadataGroup& group : groups) {
      for (MetadataField& field : group.fields) {
        if (stopped())
          return false;
        // One writable file is enough to make the field editable. This comes before the skip below
        // so that a writable third file still counts when the first two already differ.
        if (field.editable && writable)
          field.editableNow = true;
        if (field.multipleValues)
          continue;
        try {
          ReadField(field, node, metadata, firstNode, swatches, multiple);
        } catch (...) {
          // This field keeps what earlier files gave it.
        }
      }
    }
    firstNode = false;
    noMetadataYet = false;
  }
  // An empty table counts as finished, not as stopped, so Body still posts it.
  if (stopped() || groups.empty())
    return !stopped();

  const CString nullValue = LocalizedText(kNullValueKey);
  for (MetadataGroup& group : groups) {
    uint32_t row = 0;
    size_t withRow = 0;
    for (MetadataField& field : group.fields) {
      if (noMetadataYet) {
        // The placeholder goes into value, so ordinary fields no longer count as empty and keep
        // their rows. List fields are judged by their vectors and can still be hidden.
        field.value = nullValue;
        field.editableNow = field.multipleValues = false;
      }
      // Hiding applies only to empty fields that are neither editable nor of an extension kind. An
      // empty editable field keeps its row so that the user can fill it in.
      field.hasRow = field.shown && !(hideEmptyFields && !field.editable &&
                                      !field.extensionKind && IsEmptyField(field));
      if (field.hasRow) {
        // Rows are numbered within the group and without gaps: if the second of three fields is
        // hidden, the others get rows 0 and 1.
        field.row = row++;
        ++withRow;
      }
      field.edited = false;
    }
    // 0 means no row, 1 some and 2 all: three rows out of five fields give 1. A group without
    // fields gives 0, not 2.
    group.shownState = group.fields.empty() || withRow == 0   ? 0
                       : withRow == group.fields.size() ? 2
                                                        : 1;
  }
  return true;
}

} // namespace KelvraUI
