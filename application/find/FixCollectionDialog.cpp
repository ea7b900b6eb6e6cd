//===- application/find/FixCollectionDialog.cpp - Finding missing members -===//
#include "application/find/FixCollectionDialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ArbitraryCollection.h"
#include "core/query/SearchSpecification.h"
#include "core/services/KelvraController.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/files/CNavigator.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// FindChildPane and HandleCommand recognise the dialog's controls by these ids. Each lookup is
// cast with dynamic_cast, which gives null for an absent control or one of another type, so the
// message text and the location field are tested before use.
constexpr char kFixLocationID[] = "Kelvra/FixCollectionDialog/CollectionLocationEdit";
constexpr char kFixMissingTextID[] = "Kelvra/FixCollectionDialog/MissingFileText";
constexpr char kFixBrowseID[] = "Kelvra/FixCollectionDialog/BrowseButton";
constexpr char kFixRemoveID[] = "Kelvra/FixCollectionDialog/RemoveButton";
constexpr char kFixSkipID[] = "Kelvra/FixCollectionDialog/SkipButton";
constexpr char kFixOKID[] = "Kelvra/FixCollectionDialog/OKButton";
constexpr char kFixCancelID[] = "Kelvra/FixCollectionDialog/CancelButton";

class FixCollectionBuilder : public Tarvo::CWindowBuilder<FixCollectionDialog> {
public:
  FixCollectionBuilder() : Tarvo::CWindowBuilder<FixCollectionDialog>("FixCollectionDialog") {}
};

/// The file name a member's URI ends with, as the user knows it.
CString MemberName(const CString& uri) {
  // Takes what follows the last slash: in "a/b/c.jpg" the slash is at 3, so the leaf starts at 4
  // and is "c.jpg". A URI without a slash is taken whole.
  const std::string text = uri.UTF8String();
  const size_t slash = text.find_last_of('/');
  const CString leaf = CString::FromUTF8(slash == std::string::npos ? text : text.substr(slash + 1));
  const CString decoded = KelvraCore::UnescapeQueryValue(leaf);
  // When unescaping yields nothing, the raw leaf is used, so the message still has a name to show.
  return decoded.IsEmpty() ? leaf : decoded;
}

} // namespace

FixCollectionDialog::FixCollectionDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

Tarvo::CViewBuilderBase* FixCollectionDialog::GetBuilder() {
  // Built on the first call and shared by all later ones, so callers must not delete it.
  static FixCollectionBuilder builder;
  return &builder;
}

Tarvo::CPushButton* FixCollectionDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kFixOKID), true));
}

Tarvo::CPushButton* FixCollectionDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kFixCancelID), true));
}

bool FixCollectionDialog::SetCollection(const KelvraCore::KelvraNodeRef& collection) {
  // A null collection, or one whose model is not that of a hand-made collection, leaves fModel
  // null, and the function returns false below.
  fModel = collection ? boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(
                            collection->GetModel())
                      : nullptr;
  // What was skipped in an earlier collection must not hide members of this one.
  fSkipped.clear();
  fCurrent.Clear();
  if (!fModel)
    return false;
  // Next() either finds a member to ask about or marks the dialog as closing, so fCurrent alone
  // gives the result.
  Next();
  return fCurrent.NotEmpty();
}

// Asks the model for its missing members afresh each time, because one relocation can settle
// several of them. The first one not skipped becomes current: with A, B and C missing and A
// skipped, that is B.
void FixCollectionDialog::Next() {
  fCurrent.Clear();
  if (fModel) {
    std::vector<CString> missing;
    fModel->GetMissingMembers(missing);
    for (const CString& uri : missing)
      if (std::find(fSkipped.begin(), fSkipped.end(), uri) == fSkipped.end()) {
        fCurrent = uri;
        break;
      }
  }
  // This can also happen inside SetCollection(), before the dialog runs; RunFixCollectionDialog()
  // then gets false and does not run it.
  if (fCurrent.IsEmpty())
    SetClosing(true);
  else
    ShowCurrent();
}

void FixCollectionDialog::ShowCurrent() {
  if (auto* text = dynamic_cast<Tarvo::CStaticText*>(FindChildPane(CObjID(kFixMissingTextID), true))) {
    // The file name goes in after the text has been localised, so a translation may put ^0
    // wherever its grammar needs it.
    CString message("$$$/Kelvra/FixCollectionDialog/Missing=The file \"^0\" cannot be found. Where is it now?");
    message.ConvertZString();
    std::string shown = message.UTF8String();
    const size_t at = shown.find("^0");
    if (at != std::string::npos)
      shown.replace(at, 2, MemberName(fCurrent).UTF8String());
    text->SetText(CString::FromUTF8(shown), true);
  }
  // Emptied for each member, so that a path entered for the previous file is not applied to this
  // one by OK.
  if (auto* field = dynamic_cast<Tarvo::CEditString*>(FindChildPane(CObjID(kFixLocationID), true)))
    field->SetString(CString(), false, true);
}

bool FixCollectionDialog::Relocate(const CString& path) {
  struct stat st;
  // stat() follows symbolic links, so a link to a regular file is accepted, while a folder or a
  // dangling link is refused. All checks come before the first change, which keeps a refused path
  // without effect.
  if (fCurrent.IsEmpty() || path.IsEmpty() || ::stat(path.UTF8String().c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return false;
  const CString uri = KelvraCore::MakeFileSystemUri(path);
  if (uri.IsEmpty())
    return false;
  // This collection follows at once (with its other missing files of the
  // same folder); every other hand-made collection through the core.
  fModel->RenamePath(fCurrent, uri);
  KelvraCore::RenamePathInCollections(fCurrent, uri);
  // Must come after both renames, since it replaces fCurrent, the old URI that they need.
  Next();
  return true;
}

void FixCollectionDialog::Remove() {
  // This test also guards fModel: Next() sets fCurrent only when there is a model, and
  // SetCollection() clears it whenever the model changes.
  if (fCurrent.IsEmpty())
    return;
  // A missing member renamed to nothing leaves the collection.
  fModel->RenamePath(fCurrent, CString());
  Next();
}

void FixCollectionDialog::Skip() {
  // Skipping is remembered only in the dialog. The collection is unchanged, and the member is
  // asked about again when SetCollection() is next called.
  if (fCurrent.NotEmpty())
    fSkipped.push_back(fCurrent);
  Next();
}

bool FixCollectionDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  auto* field = dynamic_cast<Tarvo::CEditString*>(FindChildPane(CObjID(kFixLocationID), true));
  if (id == CObjID(kFixOKID)) {
    // The result is not needed: on success Next() has already moved on or closed the dialog, and
    // on failure the same member and the entered path stay for another try.
    if (field != nullptr)
      Relocate(field->GetString());
    return true;
  }
  if (id == CObjID(kFixBrowseID)) {
    Tarvo::COpenFile chooser(GetExecutable(), Tarvo::CFlags<unsigned long>(0), 0x4F536967);
    Tarvo::CFile file;
    // Browse only fills in the field; the member is relocated when OK is pressed. Cancelling the
    // chooser leaves the field as it was.
    if (chooser.SelectFile(file) && field != nullptr) {
      CString path;
      file.GetPath(path);
      field->SetString(path, false, true);
    }
    return true;
  }
  if (id == CObjID(kFixRemoveID)) {
    Remove();
    return true;
  }
  if (id == CObjID(kFixSkipID)) {
    Skip();
    return true;
  }
  if (id == CObjID(kFixCancelID)) {
    // Cancel ends the questions but takes nothing back: members already relocated or removed stay
    // so.
    SetClosing(true);
    return true;
  }
  return Tarvo::CDialog::HandleCommand(msg);
}

bool RunFixCollectionDialog(BrowserWindow* window) {
  if (window == nullptr || window->GetDocument() == nullptr)
    return false;
  // Makes sure the builder exists before the window is built from its resource.
  FixCollectionDialog::GetBuilder();
  // The unique_ptr owns the window on every way out, including when it turns out to be of another
  // class or has no missing member to show.
  std::unique_ptr<Tarvo::CWindow> made(
      Tarvo::MakeWindowFromResourceName("FixCollectionDialog.yvo", window));
  auto* dialog = dynamic_cast<FixCollectionDialog*>(made.get());
  if (dialog == nullptr || !dialog->SetCollection(window->GetDocument()->GetLeaf()))
    return false;
  dialog->Run();
  return true;
}

} // namespace KelvraUI
