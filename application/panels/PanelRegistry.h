//===- application/panels/PanelRegistry.h - Inspector panels --------------===//
//
// Inspector panels are defined by scripts: a PanelModel is a named panel
// with a title template, a few flags and an ordered list of panelette
// models. The one PivotViewPanelRegistry keeps the registered panels in
// order (a new panel goes before the first whose order number is at least
// its own), tells its listeners of every change with a PivotPanelNote,
// answers which panels apply to a node, and keeps the user's per-panel
// settings (shown, wide, order number) in "Tovik Kelvra Panel
// Preferences.xml" in the support folder.
//
// The file: UTF-8 without a byte-order mark or final line end,
//   <?xml version='1.0' encoding='UTF-8' standalone='yes' ?>
//   <panelRegistry version='1'>
//   	<panel displayName='...' displayInInspectorView='true' wide='false' orderID='0' />
//   </panelRegistry>
// (one line per panel, a tab before it, values in apostrophes with the
// five XML entities); "displayInPivotView" is read as another name of
// "displayInInspectorView". It is written to a temporary file that then
// replaces it, so a failed write leaves the old file; with no registered
// panel nothing is written. Reading it only copies settings to registered
// panels of the same name: entries of other panels are dropped, and a
// file that cannot be read or parsed changes nothing. Neither reports.
//
// Names of panels and panelettes compare without regard to ASCII case.
//
// Title, target and row templates are parsed when a model is made (and
// rows again by SetRows); SetName and SetTitleTemplate change only the
// stored text.
//
// Main thread only; notes reach the listeners synchronously, after the
// registry has changed.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PANELREGISTRY_H
#define APPLICATION_PANELS_PANELREGISTRY_H

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "application/panels/TextTemplates.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

using InspectorNodeRef = boost::shared_ptr<KelvraCore::KelvraNode>;
using PaneletteRowSources = std::vector<std::pair<Tarvo::CString, Tarvo::CString>>;

/// Names equal byte for byte with ASCII letters folded.
bool InspectorNamesEqual(const Tarvo::CString& a, const Tarvo::CString& b);

/// The parsed templates of one panelette row.
struct PaneletteRowTemplate {
  TextTemplateParts labelParts;
  TextTemplateParts valueParts;
};

/// One block of an inspector panel: a title and one cell per shown node.
class PaneletteModel : public boost::enable_shared_from_this<PaneletteModel> {
public:
  enum Kind : int32_t { kText = 0, kThumbnail = 1, kIcon = 2 };

  /// The four factories; an empty pointer when construction throws.
  static boost::shared_ptr<PaneletteModel> ForTarget(int32_t kind, const Tarvo::CString& name,
                                                     const Tarvo::CString& title,
                                                     const Tarvo::CString& target,
                                                     const PaneletteRowSources& rows);
  static boost::shared_ptr<PaneletteModel>
  ThumbnailForTarget(int32_t kind, const Tarvo::CString& name, const Tarvo::CString& title,
                     const Tarvo::CString& target, const Tarvo::CString& textPosition,
                     const PaneletteRowSources& rows);
  static boost::shared_ptr<PaneletteModel> ForNodes(int32_t kind, const Tarvo::CString& name,
                                                    const Tarvo::CString& title,
                                                    const std::list<InspectorNodeRef>& nodes,
                                                    const PaneletteRowSources& rows);
  static boost::shared_ptr<PaneletteModel>
  ThumbnailForNodes(int32_t kind, const Tarvo::CString& name, const Tarvo::CString& title,
                    const std::list<InspectorNodeRef>& nodes, const Tarvo::CString& textPosition,
                    const PaneletteRowSources& rows);

  /// "Text", "Thumbnail", "Icon", else "Undefined".
  const char* GetKindName() const;
  /// "bottom" or "right" (ASCII case ignored) as given; anything else
  /// stores "right".
  void SetTextPosition(const Tarvo::CString& text);
  void SetRows(const PaneletteRowSources& rows);
  void SetName(const Tarvo::CString& text) { name = text; }
  void SetTitleTemplate(const Tarvo::CString& text) { titleTemplate = text; }
  /// Thumbnail text goes below the thumbnail unless the position is
  /// exactly "right".
  bool TextBelow() const { return kind == kThumbnail && textPosition != Tarvo::CString("right"); }
  /// How many rows of templates the cells get: the thumbnail and icon rows
  /// the kind has, then one per row source.
  size_t RowTemplateCount() const { return rows.size(); }

  /// 0 "this", 1 "these", 2 anything else: blanks trimmed, spaces and
  /// double brackets deleted, then compared with case.
  static int32_t TargetScope(const Tarvo::CString& target);

  Tarvo::CString name;
  Tarvo::CString titleTemplate;
  int32_t kind = kText;
  Tarvo::CString target;
  std::list<InspectorNodeRef> nodes;
  Tarvo::CString textPosition;
  PaneletteRowSources rowSources;
  int32_t targetScope = 2;
  TextTemplateParts titleParts;
  /// The one part a scope-2 target parses to; empty otherwise.
  TextTemplatePart targetPart;
  std::vector<PaneletteRowTemplate> rows;

private:
  PaneletteModel() = default;
  /// Parses the title and, for target models, the target.
  void ParseTemplates(bool targetBased);
  /// The image rows (thumbnail and icon rows when thumbnailRows, the icon
  /// row for an Icon model), then one parsed row per source.
  void BuildRows(bool thumbnailRows);
};

/// The slack each thumbnail column gets when text goes below thumbnails:
/// width W, thumbnail size T, gap between cells.
int32_t PaneletteExtraWidth(int32_t width, int32_t thumbnail, int32_t gap);

class PanelModel : public boost::enable_shared_from_this<PanelModel> {
public:
  /// A script's panel; order outside 1 to 100 becomes 1 (0: none given).
  static boost::shared_ptr<PanelModel> Make(const Tarvo::CString& name,
                                            const Tarvo::CString& titleTemplate, bool active,
                                            bool wide, int32_t orderID);
  /// A panel as read from the file.
  static boost::shared_ptr<PanelModel> MakeDefault();

  /// "Kelvra/Inspector/PanelFlyoutMenu/" and the name without spaces.
  Tarvo::CString GetFlyoutMenuID() const;
  void AddPanelette(const boost::shared_ptr<PaneletteModel>& panelette);
  bool ContainsPanelette(const Tarvo::CString& name) const;
  void RemovePanelette(const Tarvo::CString& name);
  bool IsHiddenForNode(const InspectorNodeRef& node) const;

  Tarvo::CString name;
  Tarvo::CString titleTemplate;
  /// The parsed title; one literal part holding the name for no template.
  TextTemplateParts titleParts;
  bool active = true;
  bool wide = false;
  int32_t orderID = 0;
  std::list<boost::shared_ptr<PaneletteModel>> panelettes;
  bool displayInInspectorView = true;
  std::function<bool(const InspectorNodeRef&, void*)> hideCallback;
  void* hideCallbackData = nullptr;

private:
  PanelModel() = default;
};

using PanelModelRef = boost::shared_ptr<PanelModel>;

class PivotPanelNote : public Tarvo::CMessage {
public:
  PivotPanelNote(Tarvo::CObjID kind, const PanelModelRef& panel)
      : Tarvo::CMessage(kind), fPanel(panel) {}
  Tarvo::CMessage* Clone() const override { return new PivotPanelNote(*this); }
  const PanelModelRef& Panel() const { return fPanel; }

  static Tarvo::CObjID PanelAdded();
  static Tarvo::CObjID PanelRemoved();
  static Tarvo::CObjID PanelReplaced();
  static Tarvo::CObjID PanelChanged();
  static Tarvo::CObjID RefreshPanels();

private:
  PanelModelRef fPanel;
};

inline constexpr const char kPanelRegistryFileName[] = "Tovik Kelvra Panel Preferences.xml";

/// One entry of the registry file.
struct PanelSettings {
  Tarvo::CString name;
  bool displayInInspectorView = true;
  bool wide = false;
  int32_t orderID = 0;
};

/// The file's text for the panels, in order.
std::string PanelRegistryText(const std::list<PanelModelRef>& panels);
/// The entries of a registry file; false when it cannot be parsed.
bool ParsePanelRegistry(const std::string& bytes, std::vector<PanelSettings>& out);

class PivotViewPanelRegistry : public Tarvo::CMessenger {
public:
  static PivotViewPanelRegistry* Instance();
  /// Forgets the instance (tests).
  static void DeleteInstance();
  ~PivotViewPanelRegistry() override;

  void AddListener(Tarvo::CMessenger* listener);
  void RemoveListener(Tarvo::CMessenger* listener);

  void AddPanel(const PanelModelRef& panel);
  void RemovePanel(const PanelModelRef& panel);
  bool ReplacePanel(const PanelModelRef& panel);
  bool ContainsPanel(const PanelModelRef& panel) const;
  PanelModelRef FindPanel(const Tarvo::CString& name) const;
  std::list<PanelModelRef> PanelsForNode(const InspectorNodeRef& node);
  const std::list<PanelModelRef>& Panels() const { return fPanels; }

  void BeginEdit();
  void RevertEdit();
  /// Lets the snapshot go, keeping the panels as they are.
  void EndEdit() { fVisibilitySnapshot.reset(); }
  bool HasVisibilitySnapshot() const { return fVisibilitySnapshot != nullptr; }

  bool Save();
  bool LoadSettings();
  /// The file's path; empty without a support folder.
  static std::string FilePath();

private:
  PivotViewPanelRegistry() = default;
  void Notify(Tarvo::CObjID kind, const PanelModelRef& panel);
  std::list<PanelModelRef>::iterator Find(const Tarvo::CString& name);

  struct Snapshot {
    std::list<PanelModelRef> panels;
    std::vector<bool> shown;
  };
  std::vector<Tarvo::CMessenger*> fListeners;
  std::list<PanelModelRef> fPanels;
  std::unique_ptr<Snapshot> fVisibilitySnapshot;
};

} // namespace KelvraUI

#endif
