//===- application/metadatapanel/FileInfoDialog.cpp -----------------------===//
#include "application/metadatapanel/FileInfoDialog.h"

#include <set>
#include <string>
#include <utility>

#include <boost/make_shared.hpp>

#include "application/metadatapanel/MetadataFields.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/MutableMetadata.h"
#include "platform/fileinfo/PlatFileInfo.h"

namespace KelvraUI {

namespace {

using Tarvo::CString;

// Picks out the property whose text is edited as a displayed date and must be turned back into XMP
// form before it is written.
bool IsDate(const plat::fileinfo::Field& f) {
  return f.ns == kXMP_NS_Tessaline && f.property == "DateCreated";
}

// The object is returned even when parsing failed, so callers must look at parsed before they use
// it.
boost::shared_ptr<KelvraCore::Metadata> Parse(const CString& packet, bool& parsed) {
  const std::string text = packet.UTF8String();
  auto md = boost::make_shared<KelvraCore::Metadata>(text.data(), text.size());
  parsed = !md->ParseFailed();
  return md;
}

} // namespace

// A packet that cannot be parsed still gives the full list of fields, with empty texts.
std::vector<plat::fileinfo::Field> FileInfoFields(const CString& packet) {
  std::vector<plat::fileinfo::Field> fields;
  bool parsed = false;
  const auto md = Parse(packet, parsed);
  // Holds the namespace and property pairs already listed. A property found in two groups appears
  // only under the first.
  std::set<std::pair<std::string, std::string>> taken;
  for (const MetadataGroup& group : GetMetadataGroups(true)) {
    // Only state 2 passes, so a partly shown group (state 1) is left out as well.
    if (group.shownState != 2)
      continue;
    for (const MetadataField& field : group.fields) {
      // The null checks must come before the emplace below, which builds std::string keys from
      // both pointers.
      if (!field.editable || field.choice || field.structured || field.containerKind != 0 ||
          field.namespaceURI == nullptr || *field.namespaceURI == '\0' || field.property == nullptr)
        continue;
      if (!taken.emplace(field.namespaceURI, field.property).second)
        continue;
      plat::fileinfo::Field f;
      CString panel = group.label, label = field.label;
      f.panel = panel.ConvertZString().UTF8String();
      f.label = label.ConvertZString().UTF8String();
      f.ns = field.namespaceURI;
      f.property = field.property;
      f.multiLine = field.multiLine;
      if (parsed) {
        // A property that cannot be read leaves its own text empty and does not end the list.
        try {
          f.text = md->GetDisplayString(field.namespaceURI, field.property).UTF8String();
        } catch (...) {
          f.text.clear();
        }
      }
      fields.push_back(std::move(f));
    }
  }
  return fields;
}

CString ApplyFileInfoFields(const CString& packet, const std::vector<plat::fileinfo::Field>& fields) {
  bool parsed = false;
  const auto md = Parse(packet, parsed);
  if (!parsed)
    return packet;
  // One try covers all edits and the serialising, so a failure returns the old packet and never a
  // half-edited one.
  try {
    KelvraCore::MutableMetadata edited(md);
    for (const plat::fileinfo::Field& f : fields) {
      // Untouched fields are not written back, so their display texts never replace the stored
      // values.
      if (!f.edited || f.readOnly)
        continue;
      CString value = CString::FromUTF8(f.text);
      // Only a non-empty date is converted. A date the user cleared skips this and is written as
      // an empty value.
      if (IsDate(f) && !value.IsEmpty()) {
        value = KelvraCore::DisplayDateToXMP(value);
        if (value.IsEmpty())
          continue; // not a date: the property stays as it was
      }
      edited.SetProperty(f.ns.c_str(), f.property.c_str(), value, true);
    }
    return edited.SerializeToString();
  } catch (...) {
    return packet;
  }
}

// On cancel, edited is left untouched. On OK it is set even if no field changed.
bool RunFileInfoDialog(const CString& packet, bool readOnly, CString& edited) {
  plat::fileinfo::Dialog dialog;
  dialog.readOnly = readOnly;
  dialog.fields = FileInfoFields(packet);
  if (!plat::fileinfo::Run(dialog))
    return false;
  edited = ApplyFileInfoFields(packet, dialog.fields);
  return true;
}

} // namespace KelvraUI
