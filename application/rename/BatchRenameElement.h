//===- application/rename/BatchRenameElement.h - One piece of a new name --===//
//
// A batch rename builds each file's new name from an ordered list of naming
// elements. An element either produces a piece of text that is appended to
// the name being built, or (TransformsWholeName) rewrites the whole name
// built so far. Each element carries a type code (its kind, 0 to 12), an
// option code (which variant of the kind, 0 to 32), a value text and a
// format code (how the result is rendered, 0 to 22); the three code tables
// are shared by the presets and the dialog, which show their labels and
// write their tokens.
//
// Evaluate answers false when a datum of the node (its metadata, its
// capabilities) is not loaded yet; the tool then waits for the node's
// notice and tries the whole file again. Elements never block.
//
// Owned by the BatchRenameTool that lists them; main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEELEMENT_H
#define APPLICATION_RENAME_BATCHRENAMEELEMENT_H

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
}

namespace KelvraUI {

class BatchRenameTool;

using BatchRenameNodeRef = boost::shared_ptr<KelvraCore::KelvraNode>;
using BatchRenameSettings = std::map<Tarvo::CString, Tarvo::CString>;

/// Type codes.
enum BatchRenameType : int32_t {
  kBatchRenameText = 0,
  kBatchRenameNewExtension = 1,
  kBatchRenameCurrentFilename = 2,
  kBatchRenamePreservedFilename = 3,
  kBatchRenameSequenceNumber = 4,
  kBatchRenameSequenceLetter = 5,
  kBatchRenameDate = 6,
  kBatchRenameMetadata = 7,
  kBatchRenameCompatibility = 8,
  kBatchRenamePreserveFilename = 9,
  kBatchRenameAutoExtension = 10,
  kBatchRenameFolderName = 11,
  kBatchRenameStringSubstitution = 12,
  kBatchRenameTypeCount = 13,
};

/// Option codes (which variant of a kind).
enum BatchRenameOption : int32_t {
  kOptionNotUsed = 0,
  kOptionAperture = 1,
  kOptionExposureTime,
  kOptionExposureBias,
  kOptionISORating,
  kOptionBrightnessValue,
  kOptionLens,
  kOptionFocalLength,
  kOptionWidth,
  kOptionHeight,
  kOptionResolution,
  kOptionColorProfile,
  kOptionWhiteBalance,
  kOptionImageUniqueID,
  kOptionCreator,
  kOptionHeadline,
  kOptionUrgency,
  kOptionTitle = 17,
  kOptionWindows = 18,
  kOptionMacintosh = 19,
  kOptionUnix = 20,
  kOptionYes = 21,
  kOptionNo = 22,
  kOptionDateCreated = 23,
  kOptionDateModified = 24,
  kOptionToday = 25,
  kOptionYesterday = 26,
  kOptionNameExtension = 27,
  kOptionName = 28,
  kOptionExtension = 29,
  kOptionNumberSuffix = 30,
  kOptionOriginalFilename = 31,
  kOptionIntermediateFilename = 32,
  kBatchRenameOptionCount = 33,
};

/// Format codes (how a result is rendered).
enum BatchRenameFormat : int32_t {
  kFormatNone = 0,
  kFormatMMDDYYYY = 1,
  kFormatMMDDYY,
  kFormatYYYYMMDD,
  kFormatYYMMDD,
  kFormatDDMMYYYY,
  kFormatDDMMYY,
  kFormatYYYY,
  kFormatYY,
  kFormatMM,
  kFormatDD,
  kFormatHHMMSS = 11,
  kFormatHHMM = 12,
  kFormatMS = 13,
  kFormatOneDigit = 14,
  kFormatTwoDigits,
  kFormatThreeDigits,
  kFormatFourDigits,
  kFormatFiveDigits,
  kFormatSixDigits = 19,
  kFormatOriginalCase = 20,
  kFormatUppercase = 21,
  kFormatLowercase = 22,
  kBatchRenameFormatCount = 23,
};

class BatchRenameElement {
public:
  explicit BatchRenameElement(int32_t type) : fType(type) {}
  BatchRenameElement(const BatchRenameElement&) = delete;
  BatchRenameElement& operator=(const BatchRenameElement&) = delete;

  // Slot order of the original's virtual table.
  virtual ~BatchRenameElement() = default;
  virtual void SetSavedInPreset(bool saved) { fSavedInPreset = saved; }
  virtual bool IsSavedInPreset() const { return fSavedInPreset; }
  /// Extra attributes for a preset file; none in the base.
  virtual void WriteSettings(BatchRenameSettings&) const {}
  virtual void ReadSettings(const BatchRenameSettings&) {}
  /// The element's text for one file into out (passed empty); input is the
  /// file's current name, or the name built so far for whole-name kinds.
  virtual bool Evaluate(const Tarvo::CString& input, BatchRenameNodeRef node,
                        Tarvo::CString& out) = 0;
  /// Stores an option code when IsValidFormat accepts it.
  virtual bool SetFormat(int32_t option);
  virtual bool SetValue(const Tarvo::CString&) { return false; }
  /// Stores a format code when IsValidOption accepts it.
  virtual bool SetOption(int32_t format);
  virtual unsigned long GetValueLength() const { return 0; }
  virtual unsigned long GetMaxValueLength() const { return 0; }
  /// True when the settings are unusable, with a localised-string key in
  /// message and the control to focus in kind.
  virtual bool ValidateValue(Tarvo::CString&, int32_t&) { return false; }
  virtual void ResetSequence() {}
  virtual bool IsSequence() const {
    return fType == kBatchRenameSequenceNumber || fType == kBatchRenameSequenceLetter;
  }
  virtual bool TransformsWholeName() const { return false; }
  virtual bool ProvidesExtension() const { return false; }
  virtual bool ContributesText() const { return true; }
  virtual bool IsValidFormat(int32_t) const { return false; }
  virtual bool IsValidOption(int32_t) const { return false; }

  int32_t GetType() const { return fType; }
  /// The option code (written as a preset's enumerated value).
  int32_t GetOptionCode() const { return fOption; }
  /// The format code (written as a preset's format).
  int32_t GetFormatCode() const { return fFormat; }
  const Tarvo::CString& GetValue() const { return fValue; }
  /// The value text a preset stores; the next number for Sequence Number.
  virtual Tarvo::CString GetPresetValue() const { return fValue; }

protected:
  int32_t fType;
  int32_t fOption = 0;
  Tarvo::CString fValue;
  int32_t fFormat = 0;
  bool fSavedInPreset = true;
};

/// A new element of the kind with its defaults; the caller owns it. A type
/// code above 12 throws the C string "Unknown element type requested -
/// probably a new type".
BatchRenameElement* CreateBatchRenameElement(BatchRenameTool* tool, uint32_t type);

/// Label keys (unconverted localised-string keys) and preset tokens of the
/// three code tables; "Unknown" outside them.
Tarvo::CString GetBatchRenameTypeLabel(uint32_t code);
Tarvo::CString GetBatchRenameOptionLabel(uint32_t code);
Tarvo::CString GetBatchRenameFormatLabel(uint32_t code);
Tarvo::CString GetBatchRenameTypeToken(uint32_t code);
Tarvo::CString GetBatchRenameOptionToken(uint32_t code);
Tarvo::CString GetBatchRenameFormatToken(uint32_t code);
/// Token to code, ASCII letters compared without case; 0 for no match. The
/// type parser also takes the older spellings ("Sequence Number" ...).
int32_t ParseBatchRenameType(const Tarvo::CString& token);
int32_t ParseBatchRenameOption(const Tarvo::CString& token);
int32_t ParseBatchRenameFormat(const Tarvo::CString& token);
/// Format 21 upper case, 22 lower case, any other code leaves the text.
void ApplyBatchRenameCase(Tarvo::CString& text, int32_t format);

} // namespace KelvraUI

#endif
