//===- application/panels/PanelRegistry.cpp -------------------------------===//
#include "application/panels/PanelRegistry.h"

#include <algorithm>
#include <cstdlib>

#include "application/content/ExpatInterface.h"
#include "application/panels/KeywordFiles.h"
#include "application/shell/PPreferences.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// A registry file larger than this is not read.
constexpr uint64_t kMaxRegistryFileBytes = 16ull << 20;

// Folds only A to Z and ignores the locale, so the bytes of a multi-byte UTF-8 character pass
// through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// b must end in a null character. Both strings have to end at the same index: "TRUE" matches
// "true", but "tru" and "true " do not.
bool SameASCII(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  return i == a.size() && b[i] == '\0';
}

// Deletes the space character only; tabs and line ends stay.
std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The search resumes at the point of the erasure, so "[[[[" is cleared in two passes and "[[["
// leaves "[". The pattern must not be empty: an empty one is found again at the same place and the
// loop would not end.
void EraseAll(std::string& text, const std::string& what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

// Handed to the parser callbacks as their user data. The vector belongs to ParsePanelRegistry and
// has to outlive the parse.
struct ParseRecord {
  long version = 0;
  std::vector<PanelSettings>* panels;
};

// Attributes come as name, value, name, value, closed by a null pointer, hence the steps of two.
// Elements with other names are passed over without an error.
void RegistryStart(void* data, const char* element, const char** attributes) {
  auto* record = static_cast<ParseRecord*>(data);
  const std::string name(element);
  if (name == "panelRegistry") {
    for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
      if (std::string(a[0]) == "version")
        record->version = std::strtol(a[1], nullptr, 10);
    return;
  }
  if (name != "panel")
    return;
  // Starts from the defaults of PanelSettings, so an attribute the element lacks keeps its
  // default, for example shown when neither display attribute is there.
  PanelSettings settings;
  for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
    // Unknown attributes are ignored. If an element carries both display attributes, the later one
    // decides.
    const std::string key(a[0]);
    if (key == "displayName")
      settings.name = CString::FromUTF8(a[1]);
    else if (key == "displayInPivotView" || key == "displayInInspectorView")
      settings.displayInInspectorView = SameASCII(a[1], "true");
    else if (key == "wide")
      settings.wide = SameASCII(a[1], "true");
    else if (key == "orderID")
      settings.orderID = static_cast<int32_t>(std::strtol(a[1], nullptr, 10));
  }
  record->panels->push_back(std::move(settings));
}

// Nothing is left to do at an end tag, because an entry is complete once the attributes of its
// start tag are read.
void RegistryEnd(void*, const char*) {}

} // namespace

// SameASCII sees b only up to its first null character. The size comparison therefore keeps "ab"
// from matching a name that goes on after a null character.
bool InspectorNamesEqual(const CString& a, const CString& b) {
  return SameASCII(a.UTF8String(), b.UTF8String().c_str()) &&
         a.UTF8String().size() == b.UTF8String().size();
}

// Panelette models --------------------------------------------------------------------------------

int32_t PaneletteModel::TargetScope(const CString& target) {
  // Example: " [[ this ]] " is trimmed to "[[ this ]]", becomes "[[this]]" and then "this", scope
  // 0. "[[These]]" ends as "These", which differs in case from "these", so it is scope 2.
  std::string text = target.UTF8String();
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // Spaces go before the brackets, so a pair split by a space, as in "[ [this] ]", closes up and
  // is then deleted as well.
  text = WithoutSpaces(text);
  EraseAll(text, "[[");
  EraseAll(text, "]]");
  if (text == "this")
    return 0;
  if (text == "these")
    return 1;
  return 2;
}

boost::shared_ptr<PaneletteModel> PaneletteModel::ForTarget(int32_t kind, const CString& name,
                                                            const CString& title,
                                                            const CString& target,
                                                            const PaneletteRowSources& rows) {
  try {
    boost::shared_ptr<PaneletteModel> model(new PaneletteModel);
    model->name = name;
    model->titleTemplate = title;
    model->kind = kind;
    model->target = target;
    model->rowSources = rows;
    // The scope has to be set before ParseTemplates, which reads it to decide whether the target
    // is parsed.
    model->targetScope = TargetScope(target);
    model->ParseTemplates(true);
    model->BuildRows(false);
    return model;
  } catch (...) {
    // Exceptions stop here, including any from template parsing; callers must test the pointer.
    return {};
  }
}

boost::shared_ptr<PaneletteModel>
PaneletteModel::ThumbnailForTarget(int32_t kind, const CString& name, const CString& title,
                                   const CString& target, const CString& textPosition,
                                   const PaneletteRowSources& rows) {
  // ForTarget has already built the rows without the thumbnail row. The second BuildRows starts
  // from an empty list, so it replaces them and adds nothing twice.
  boost::shared_ptr<PaneletteModel> model = ForTarget(kind, name, title, target, rows);
  if (model) {
    try {
      model->textPosition = textPosition;
      model->BuildRows(true);
    } catch (...) {
      return {};
    }
  }
  return model;
}

boost::shared_ptr<PaneletteModel> PaneletteModel::ForNodes(int32_t kind, const CString& name,
                                                           const CString& title,
                                                           const std::list<InspectorNodeRef>& nodes,
                                                           const PaneletteRowSources& rows) {
  try {
    boost::shared_ptr<PaneletteModel> model(new PaneletteModel);
    model->name = name;
    model->titleTemplate = title;
    model->kind = kind;
    model->nodes = nodes;
    model->rowSources = rows;
    // With false the target is left unparsed: a model made from nodes keeps the default scope 2
    // and an empty targetPart.
    model->ParseTemplates(false);
    model->BuildRows(false);
    return model;
  } catch (...) {
    return {};
  }
}

boost::shared_ptr<PaneletteModel>
PaneletteModel::ThumbnailForNodes(int32_t kind, const CString& name, const CString& title,
                                  const std::list<InspectorNodeRef>& nodes,
                                  const CString& textPosition, const PaneletteRowSources& rows) {
  boost::shared_ptr<PaneletteModel> model = ForNodes(kind, name, title, nodes, rows);
  if (model) {
    try {
      model->textPosition = textPosition;
      model->BuildRows(true);
    } catch (...) {
      return {};
    }
  }
  return model;
}

const char* PaneletteModel::GetKindName() const {
  switch (kind) {
  case kText: return "Text";
  case kThumbnail: return "Thumbnail";
  case kIcon: return "Icon";
  default: return "Undefined";
  }
}

void PaneletteModel::SetTextPosition(const CString& text) {
  const std::string value = text.UTF8String();
  textPosition = SameASCII(value, "bottom") || SameASCII(value, "right") ? text : CString("right");
}

void PaneletteModel::SetRows(const PaneletteRowSources& sources) {
  // Here the kind alone decides whether the thumbnail and icon rows come back in front of the new
  // sources; the parsed title is not touched.
  rowSources = sources;
  BuildRows(kind == kThumbnail);
}

namespace {

// Makes the name one literal part, so brackets in a name are shown as they are and not read as a
// template.
TextTemplateParts NameParts(const CString& name) {
  TextTemplatePart part;
  part.kind = TextTemplatePart::kLiteral;
  part.text = name;
  return {part};
}

TextTemplatePart ImagePart(int32_t kind, int32_t infoset, const char* member) {
  TextTemplatePart part;
  part.kind = kind;
  part.member.infosetKind = infoset;
  part.member.memberName = CString(member);
  return part;
}

// The label holds a single default part. The value pairs the thumbnail with its rotation, in that
// order.
PaneletteRowTemplate ThumbnailRow() {
  PaneletteRowTemplate row;
  row.labelParts.push_back(TextTemplatePart());
  row.valueParts.push_back(ImagePart(TextTemplatePart::kThumbnail, 7, "thumbnail"));
  row.valueParts.push_back(ImagePart(TextTemplatePart::kRotation, 13, "rotation"));
  return row;
}

PaneletteRowTemplate IconRow() {
  PaneletteRowTemplate row;
  row.labelParts.push_back(TextTemplatePart());
  row.valueParts.push_back(ImagePart(TextTemplatePart::kIcon, 4, "bitmap"));
  return row;
}

} // namespace

void PaneletteModel::ParseTemplates(bool targetBased) {
  if (titleTemplate.IsEmpty())
    titleParts = NameParts(name);
  else
    ParseTextTemplate(titleTemplate, titleParts);
  // A target of scope 0 or 1 is fully described by targetScope, so only scope 2 needs its text
  // parsed.
  if (targetBased && targetScope == 2) {
    TextTemplateParts parts;
    ParseTextTemplate(target, parts);
    // A target that parses to no part, or to several, leaves targetPart at its default.
    if (parts.size() == 1)
      targetPart = parts.front();
  }
}

// Rebuilds the list from nothing, so it may be called repeatedly. With two row sources, a call
// with thumbnailRows gives four rows (thumbnail, icon, two sources), an Icon model three and a
// Text model two.
void PaneletteModel::BuildRows(bool thumbnailRows) {
  rows.clear();
  if (thumbnailRows)
    rows.push_back(ThumbnailRow());
  if (thumbnailRows || kind == kIcon)
    rows.push_back(IconRow());
  for (const auto& [label, value] : rowSources) {
    PaneletteRowTemplate row;
    ParseTextTemplate(label, row.labelParts);
    ParseTextTemplate(value, row.valueParts);
    rows.push_back(std::move(row));
  }
}

// Example: width 350, thumbnail 100, gap 5. n = 345 / 105 = 3 columns, g = 4 * 5 = 20 for the gaps
// around them, rest = 350 % 100 = 50, so each column gets (50 - 20) / 3 = 10. The early return
// also keeps a zero thumbnail size out of the remainder below.
int32_t PaneletteExtraWidth(int32_t width, int32_t thumbnail, int32_t gap) {
  if (thumbnail <= 0 || thumbnail >= width)
    return 0;
  const int32_t n = (width - gap) / (thumbnail + gap);
  const int32_t g = (n + 1) * gap;
  const int32_t rest = width % thumbnail;
  // n can be 0 while g < rest, as with width 115, thumbnail 100 and gap 10 (g 10, rest 15); the
  // test on n prevents a division by zero.
  return g < rest && n > 0 ? (rest - g) / n : 0;
}

// Panel models ------------------------------------------------------------------------------------

PanelModelRef PanelModel::Make(const CString& name, const CString& titleTemplate, bool active,
                               bool wide, int32_t orderID) {
  try {
    PanelModelRef panel(new PanelModel);
    panel->name = name;
    panel->titleTemplate = titleTemplate;
    panel->active = active;
    panel->wide = wide;
    // A number out of range is not moved to the nearer end: 250 becomes 1, not 100, and so sorts
    // near the front.
    panel->orderID = orderID == 0 ? 0 : (orderID >= 1 && orderID <= 100 ? orderID : 1);
    if (titleTemplate.IsEmpty())
      panel->titleParts = NameParts(name);
    else
      ParseTextTemplate(titleTemplate, panel->titleParts);
    return panel;
  } catch (...) {
    return {};
  }
}

PanelModelRef PanelModel::MakeDefault() {
  try {
    return PanelModelRef(new PanelModel);
  } catch (...) {
    return {};
  }
}

CString PanelModel::GetFlyoutMenuID() const {
  // Case is kept and only spaces go, so "My Panel" and "MyPanel" share one menu id.
  return CString::FromUTF8("Kelvra/Inspector/PanelFlyoutMenu/" + WithoutSpaces(name.UTF8String()));
}

bool PanelModel::ContainsPanelette(const CString& panelette) const {
  return std::any_of(panelettes.begin(), panelettes.end(), [&](const auto& p) {
    return p && InspectorNamesEqual(p->name, panelette);
  });
}

void PanelModel::AddPanelette(const boost::shared_ptr<PaneletteModel>& panelette) {
  // A second panelette of the same name is dropped silently and the first one stays.
  if (panelette && !ContainsPanelette(panelette->name))
    panelettes.push_back(panelette);
}

void PanelModel::RemovePanelette(const CString& panelette) {
  // Erasing the first match is enough as long as panelettes are added through AddPanelette, which
  // keeps names unique. An unknown name changes nothing.
  auto it = std::find_if(panelettes.begin(), panelettes.end(), [&](const auto& p) {
    return p && InspectorNamesEqual(p->name, panelette);
  });
  if (it != panelettes.end())
    panelettes.erase(it);
}

bool PanelModel::IsHiddenForNode(const InspectorNodeRef& node) const {
  // A panel without a callback is shown for every node.
  return hideCallback ? hideCallback(node, hideCallbackData) : false;
}

// Notes --------------------------------------------------------------------------------------------

Tarvo::CObjID PivotPanelNote::PanelAdded() { return Tarvo::CObjID("kNotePanelAdded"); }
Tarvo::CObjID PivotPanelNote::PanelRemoved() { return Tarvo::CObjID("kNotePanelRemoved"); }
Tarvo::CObjID PivotPanelNote::PanelReplaced() { return Tarvo::CObjID("kNotePanelReplaced"); }
// RevertEdit sends this kind with an empty panel, because several panels may have changed at once.
// Listeners must check Panel() before using it.
Tarvo::CObjID PivotPanelNote::PanelChanged() { return Tarvo::CObjID("kNotePanelChanged"); }
Tarvo::CObjID PivotPanelNote::RefreshPanels() { return Tarvo::CObjID("kNoteRefreshPanels"); }

// The file ----------------------------------------------------------------------------------------

std::string PanelRegistryText(const std::list<PanelModelRef>& panels) {
  std::string text = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>";
  text += "\n<panelRegistry version='1'>";
  for (const PanelModelRef& panel : panels) {
    if (!panel)
      continue;
    // The name is the only free text in the element, so it alone needs escaping; the other values
    // are "true", "false" or a number.
    text += "\n\t<panel displayName='" + XmlAttributeText(panel->name) + "' ";
    text += std::string("displayInInspectorView='") +
            (panel->displayInInspectorView ? "true" : "false") + "' ";
    text += std::string("wide='") + (panel->wide ? "true" : "false") + "' ";
    text += "orderID='" + std::to_string(panel->orderID) + "' />";
  }
  text += "\n</panelRegistry>";
  return text;
}

bool ParsePanelRegistry(const std::string& bytes, std::vector<PanelSettings>& out) {
  // The limit also keeps the size within the int that the parse call takes.
  if (bytes.size() > kMaxRegistryFileBytes)
    return false;
  std::vector<PanelSettings> panels;
  // The entries collect in a local vector, and out is assigned only after a successful parse, so a
  // failure leaves the caller's vector as it was.
  ParseRecord record{0, &panels};
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  if (parser == nullptr)
    return false;
  Vexa8Expat_SetUserData(parser, &record);
  Vexa8Expat_SetBase(parser, "Panel Registry XML");
  Vexa8Expat_SetElementHandler(parser, &RegistryStart, &RegistryEnd);
  // The last argument marks this buffer as the end of the document, so a file cut off in the
  // middle is an error and not a partial result.
  const int status = Vexa8Expat_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1);
  // Freed before the status is looked at, so success and failure both release the parser.
  Vexa8Expat_ParserFree(parser);
  if (status != 1)
    return false;
  out = std::move(panels);
  return true;
}

// The registry ------------------------------------------------------------------------------------

namespace {
PivotViewPanelRegistry* gRegistry = nullptr;
} // namespace

PivotViewPanelRegistry* PivotViewPanelRegistry::Instance() {
  // Made on first use, without a lock, which relies on the main thread rule.
  if (gRegistry == nullptr)
    gRegistry = new PivotViewPanelRegistry();
  return gRegistry;
}

// The next Instance() call makes a new registry with no panels and no listeners. Pointers from
// earlier Instance() calls are invalid after this.
void PivotViewPanelRegistry::DeleteInstance() {
  delete gRegistry;
  gRegistry = nullptr;
}

PivotViewPanelRegistry::~PivotViewPanelRegistry() {
  PPreferences::RemoveListener(this);
  // Clears the global pointer however the shared object comes to be deleted, so Instance() cannot
  // return a destroyed registry.
  if (gRegistry == this)
    gRegistry = nullptr;
}

void PivotViewPanelRegistry::AddListener(Tarvo::CMessenger* listener) {
  // Removing first means that a listener added twice still hears each note once; adding it again
  // moves it to the end. The registry does not own listeners, so they must remove themselves
  // before they are destroyed.
  RemoveListener(listener);
  fListeners.push_back(listener);
}

void PivotViewPanelRegistry::RemoveListener(Tarvo::CMessenger* listener) {
  fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

void PivotViewPanelRegistry::Notify(Tarvo::CObjID kind, const PanelModelRef& panel) {
  // The note lives on the stack for this call only. A listener that wants it later has to Clone()
  // it.
  const PivotPanelNote note(kind, panel);
  // A copy: a listener may leave while it hears the note.
  const std::vector<Tarvo::CMessenger*> listeners = fListeners;
  // The lookup in the live list skips a listener that an earlier one removed during this round.
  // One added during the round is not in the copy and first hears the next note.
  for (Tarvo::CMessenger* listener : listeners)
    if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
      listener->HandleOther(note);
}

// Returns an iterator so that callers can erase or replace the entry; fPanels.end() means no such
// name.
std::list<PanelModelRef>::iterator PivotViewPanelRegistry::Find(const CString& name) {
  return std::find_if(fPanels.begin(), fPanels.end(), [&](const PanelModelRef& p) {
    return p && InspectorNamesEqual(p->name, name);
  });
}

// Compares by name, not by object: a different panel with the same name counts as contained.
bool PivotViewPanelRegistry::ContainsPanel(const PanelModelRef& panel) const {
  return panel && FindPanel(panel->name) != nullptr;
}

PanelModelRef PivotViewPanelRegistry::FindPanel(const CString& name) const {
  for (const PanelModelRef& p : fPanels)
    if (p && InspectorNamesEqual(p->name, name))
      return p;
  return {};
}

void PivotViewPanelRegistry::AddPanel(const PanelModelRef& panel) {
  if (!panel || ContainsPanel(panel))
    return;
  // Example: with orders 10, 20, 20 a new panel of order 20 goes in right after the 10, ahead of
  // both equals. p is used without a null test because AddPanel and ReplacePanel keep null panels
  // out of the list.
  auto at = std::find_if(fPanels.begin(), fPanels.end(),
                         [&](const PanelModelRef& p) { return p->orderID >= panel->orderID; });
  fPanels.insert(at, panel);
  // Has to come after the insertion, since settings are copied only to registered panels, and
  // before the note, so that listeners find the user's settings in place.
  LoadSettings();
  Notify(PivotPanelNote::PanelAdded(), panel);
}

void PivotViewPanelRegistry::RemovePanel(const PanelModelRef& panel) {
  if (!panel)
    return;
  // The entry is found by name, so the object passed in need not be the registered one; the note
  // carries the object passed in.
  auto it = Find(panel->name);
  if (it == fPanels.end())
    return;
  fPanels.erase(it);
  Save();
  Notify(PivotPanelNote::PanelRemoved(), panel);
}

bool PivotViewPanelRegistry::ReplacePanel(const PanelModelRef& panel) {
  if (!panel)
    return false;
  // The new panel takes the old one's place in the list whatever its own order number, and keeps
  // the flags it came with, as the settings file is not read here.
  auto it = Find(panel->name);
  if (it == fPanels.end())
    return false;
  *it = panel;
  Notify(PivotPanelNote::PanelReplaced(), panel);
  return true;
}

std::list<PanelModelRef> PivotViewPanelRegistry::PanelsForNode(const InspectorNodeRef& node) {
  std::list<PanelModelRef> out;
  for (const PanelModelRef& panel : fPanels)
    if (panel && !panel->IsHiddenForNode(node)) {
      // A side effect on the shared model: a panel that applies to the node is marked active,
      // while a hidden one keeps the flag it had.
      panel->active = true;
      out.push_back(panel);
    }
  return out;
}

// The list copy shares its panel objects with fPanels, so it preserves membership and order but
// not the flags. That is why the shown flags are saved separately, one per entry at the same
// index. A second BeginEdit replaces the first snapshot.
void PivotViewPanelRegistry::BeginEdit() {
  auto snapshot = std::make_unique<Snapshot>();
  snapshot->panels = fPanels;
  for (const PanelModelRef& panel : fPanels)
    snapshot->shown.push_back(panel && panel->displayInInspectorView);
  fVisibilitySnapshot = std::move(snapshot);
}

void PivotViewPanelRegistry::RevertEdit() {
  if (!fVisibilitySnapshot)
    return;
  // Taking the snapshot out ends the edit, so a second RevertEdit does nothing.
  std::unique_ptr<Snapshot> snapshot = std::move(fVisibilitySnapshot);
  // Panels added since BeginEdit drop out and removed ones return. Of the settings only the shown
  // flag is put back; wide and orderID keep their present values.
  fPanels = snapshot->panels;
  size_t i = 0;
  for (const PanelModelRef& panel : fPanels) {
    if (panel && i < snapshot->shown.size())
      panel->displayInInspectorView = snapshot->shown[i];
    // Advances for each entry, null or not, to stay in step with the flags that BeginEdit stored.
    ++i;
  }
  // The restored state is written before listeners hear of it, so one that reloads the settings
  // reads the reverted flags if the write succeeded.
  Save();
  Notify(PivotPanelNote::PanelChanged(), PanelModelRef());
}

std::string PivotViewPanelRegistry::FilePath() { return AppSupportFilePath(kPanelRegistryFileName); }

bool PivotViewPanelRegistry::Save() {
  if (fPanels.empty())
    return false;
  const std::string path = FilePath();
  if (path.empty())
    return false;
  const std::string text = PanelRegistryText(fPanels);
  // Splits the path into folder and file name: "/a/b/x.xml" gives "/a/b" and "x.xml".
  const std::size_t slash = path.rfind('/');
  return plat::fs::ReplaceFileContents(path.substr(0, slash), path.substr(slash + 1), text.data(),
                                       text.size()) == 0;
}

bool PivotViewPanelRegistry::LoadSettings() {
  const std::string path = FilePath();
  std::string bytes;
  // Uses the same size limit as the parser. A first run without a file ends here, and the panels
  // keep the settings they were made with.
  if (path.empty() || !plat::fs::ReadSmallFile(path, bytes, kMaxRegistryFileBytes))
    return false;
  std::vector<PanelSettings> entries;
  if (!ParsePanelRegistry(bytes, entries))
    return false;
  // The three settings are copied as a set, so an attribute absent from the file resets its field
  // to the PanelSettings default. If a name occurs twice, the later entry wins.
  for (const PanelSettings& entry : entries)
    if (PanelModelRef panel = FindPanel(entry.name)) {
      panel->displayInInspectorView = entry.displayInInspectorView;
      panel->wide = entry.wide;
      panel->orderID = entry.orderID;
    }
  return true;
}

} // namespace KelvraUI
