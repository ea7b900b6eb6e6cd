// Panel descriptors and the hub that owns them.
#include "framework/docking/CTabHub.h"

#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabPane.h"

namespace Tarvo {

// Hub ----------------------------------------------------------------------------------------

CTabHub::CTabHub() = default;

// Inside the destructor this call reaches the version of this class, since a subclass's part is
// already gone.
CTabHub::~CTabHub() { DisposePanels(); }

void CTabHub::AddPanel(CTabPanel& panel) {
  fPanels.Append(&panel);
  panel.SetHub(this);
}

void CTabHub::RemovePanel(CTabPanel& panel) {
  panel.SetHub(nullptr);
  fPanels.RemoveItem(&panel);
}

// The numbers need not be contiguous: panels in docks 0 and 2 give 3, although dock 1 has none.
unsigned long CTabHub::DockCount(unsigned long enclosure) const {
  unsigned long n = 0;
  for (CTabPanel* p : fPanels)
    if (p->Enclosure() == enclosure && p->Dock() + 1 > n)
      n = p->Dock() + 1;
  return n;
}

unsigned long CTabHub::TabCount(unsigned long enclosure, unsigned long dock) const {
  unsigned long n = 0;
  for (CTabPanel* p : fPanels)
    if (p->Enclosure() == enclosure && p->Dock() == dock && p->Tab() + 1 > n)
      n = p->Tab() + 1;
  return n;
}

// CTabStack::InsertDock asks for tabs 0, 1, 2 and so on and stops at the first null, so the tab
// numbers of a dock must run without gaps.
CTabPanel* CTabHub::TabPanel(unsigned long enclosure, unsigned long dock, unsigned long tab) const {
  for (CTabPanel* p : fPanels)
    if (p->Enclosure() == enclosure && p->Dock() == dock && p->Tab() == tab)
      return p;
  return nullptr;
}

void CTabHub::SetSelectedTab(unsigned long enclosure, unsigned long dock, unsigned long tab) {
  // This marks the panels; a dock already on screen is switched by CTabPane::Select. If no panel
  // has the tab number, the whole dock ends up deselected.
  for (CTabPanel* p : fPanels)
    if (p->Enclosure() == enclosure && p->Dock() == dock)
      p->SetSelected(p->Tab() == tab);
}

void CTabHub::DisposePanels() {
  // A panel that still has a hub removes itself from fPanels in its destructor, which would change
  // the list while it is being emptied.
  for (CTabPanel* p : fPanels)
    p->SetHub(nullptr);
  fPanels.DeleteAndRemoveAll();
}

// Panel descriptor ---------------------------------------------------------------------------

CTabPanel::CTabPanel(CTabHub& hub, const CString& title, const CPointL& size,
                     const CPointL& minimum, const CPointL& maximum, unsigned long enclosure,
                     unsigned long dock, unsigned long tab, bool selected)
    : fTitle(title), fSize(size), fInitialSize(size), fMinimum(minimum), fMaximum(maximum),
      fEnclosure(enclosure), fDock(dock), fTab(tab) {
  fTitle.ConvertZString();
  SetSelected(selected);
  // Last, so that the hub receives a panel whose fields are set.
  hub.AddPanel(*this);
}

CTabPanel::~CTabPanel() {
  // The undocked pane goes first: its teardown clears fPane, so the test below does not meet a
  // deleted pane. A docked pane is not deleted here, it just loses its panel.
  ClearUndocked();
  if (fPane != nullptr)
    fPane->ForgetPanel();
  if (fHub != nullptr)
    fHub->RemovePanel(*this);
}

void CTabPanel::SetTitle(const CString& t) {
  CString title(t);
  // fTitle holds converted text, so the new title is converted before the two are compared.
  title.ConvertZString();
  if (title == fTitle)
    return;
  fTitle = title;
  if (fPane != nullptr)
    if (CTabDock* dock = fPane->Dock()) {
      dock->InvalidateTabGraphics();
      dock->InvalidateContent();
    }
}

void CTabPanel::ClearUndocked() {
  CTabPane* pane = fUndocked;
  fUndocked = nullptr;
  delete pane;
}

void CTabPanel::SetLocation(unsigned long enclosure, unsigned long dock, unsigned long tab) {
  SetEnclosure(enclosure);
  SetDock(dock);
  SetTab(tab);
}

void CTabPanel::SetWidth(long w) { fSize.x = static_cast<int32_t>(ClampWidth(w, fMinimum.x, fMaximum.x)); }

void CTabPanel::SetHeight(long h) { fSize.y = static_cast<int32_t>(ClampWidth(h, fMinimum.y, fMaximum.y)); }

void CTabPanel::SetSize(const CPointL& size) {
  SetWidth(size.x);
  SetHeight(size.y);
}

void CTabPanel::SetSizeInfo(const CPointL& size, const CPointL& minimum, const CPointL& maximum) {
  // The limits are stored first because SetSize clamps against them. With a minimum width of 150
  // and a maximum of 100 the maximum becomes 150, and a width of 120 is stored as 150.
  fMinimum = minimum;
  fMaximum = CPointL(maximum.x > minimum.x ? maximum.x : minimum.x,
                     maximum.y > minimum.y ? maximum.y : minimum.y);
  SetSize(size);
  fInitialSize = fSize;
}

bool CTabPanel::IsShown() { return fHub != nullptr && fHub->IsEnclosureOpen(fEnclosure) && IsSelected(); }

bool CTabPanel::IsHidden() {
  // Not the opposite of IsShown: a selected panel without a hub is neither shown nor hidden.
  return (fHub != nullptr && fHub->IsEnclosureClosed(fEnclosure)) || !IsSelected();
}

void CTabPanel::Show() {
  if (fHub != nullptr && fHub->IsEnclosureClosed(fEnclosure)) {
    // Selected before the enclosure opens, so that a stack built by the opening finds the flag and
    // selects this tab.
    fHub->SetSelectedTab(fEnclosure, fDock, fTab);
    fHub->OpenEnclosure(fEnclosure);
  } else if (fPane != nullptr) {
    fPane->Select();
  }
}

void CTabPanel::Hide() {
  // Closes the whole enclosure, with the other panels in it.
  if (fHub != nullptr)
    fHub->CloseEnclosure(fEnclosure);
}

void CTabPanel::Toggle() {
  if (IsShown())
    Hide();
  else
    Show();
}

CTabPane* CTabPanel::MakePane(CTabDock& dock) {
  return new CTabPane(*this, dock, CFlags<unsigned long>(kView_Invisible | kView_Target));
}

} // namespace Tarvo
