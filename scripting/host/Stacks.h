//===- scripting/host/Stacks.h - The script classes of a window's stacks -===//
//
// KelvraDomStack ("KelvraDomStack") is one stack of a browser window's
// content pane: its members as Thumbnails ("thumbnails": an expanded stack's
// members in cell order; a collapsed stack's top item, then its hidden
// members in the pane's order) and its script properties ("properties").
// StackProperties ("StackProperties") holds those properties: every name a
// script uses on it becomes a member, read and written in the stack record
// (texts, whole numbers as text, booleans; undefined removes one), and the
// pane's stacks file keeps them.
//
// A stack object refers to a record that the pane may drop or rebuild at
// any time (another folder, a regrouping), so every member first checks
// that the record still stands in the pane's stacks with the serial it had
// when the object was made, and answers 45 when it does not; isValid()
// answers false then. The document and the record are plain pointers,
// touched only after that check.
//
// Scripts cannot construct either class. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_STACKS_H
#define SCRIPTING_HOST_STACKS_H

#include <cstdint>

#include "scripting/host/RowNames.h"
#include "scripting/host/ScriptClass.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraUI {
class BrowserDocument;
class KelvraStack;
} // namespace KelvraUI

namespace KelvraScripting {

/// The answer of a stack that is gone.
constexpr int32_t kStackGone = 45;

class KelvraDomStack : public NbCore::LiveObject {
public:
  KelvraDomStack(KelvraUI::KelvraStack* stack, KelvraUI::BrowserDocument* document);

  /// True while the document is open and its pane holds the record, in
  /// use and with members, under the same serial.
  bool IsValid() const;
  /// The record; only after IsValid.
  KelvraUI::KelvraStack* Record() const { return fStack; }

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  /// New stack objects for the stacks of the document's folder that have
  /// members, by stack number; undefined without a content pane.
  static void StacksOf(KelvraUI::BrowserDocument* document, NbCore::Variant& result);

private:
  int32_t GetThumbnails(NbCore::Variant& result) const;

  NbCore::LivePropertyManager fManager;
  KelvraUI::BrowserDocument* fDocument;
  int32_t fDocumentNumber;
  KelvraUI::KelvraStack* fStack;
  int32_t fSerial;
};

class StackProperties : public NbCore::LiveObject {
public:
  explicit StackProperties(KelvraDomStack* stack);
  ~StackProperties() override;

  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

private:
  NbCore::LivePropertyManager fManager;
  mutable RowNames fRowNames;
  KelvraDomStack* fStack; // held
};

} // namespace KelvraScripting

#endif
