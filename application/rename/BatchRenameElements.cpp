//===- application/rename/BatchRenameElements.cpp - Tables and simple kinds ===//

#include "application/rename/BatchRenameElements.h"

#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/cache/KelvraNode.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Holds the three tables that tie type, option and format codes to stored tokens and display
// labels, and the evaluation of the kinds that take their text from typed input, the file's name,
// its folder or a running count. A table row's position is its code, so lookups index directly and
// parsing returns the index of the matching row. Evaluate puts an element's piece into out; the
// sequence kinds also move their counter on, so the order and number of calls decide which number
// or letter a file gets. The factory at the end turns a type code into a new element.
struct CodeEntry {
  const char* token;
  const char* label;
};

// The array size is fixed by the count constant: an extra row fails to compile, while a missing
// one leaves null pointers at the end, which Token, Label and Parse would then use. Rows must stay
// in the order of the type codes, since nothing else links the two.
constexpr CodeEntry kTypes[kBatchRenameTypeCount] = {
    {"Text", "$$$/Kelvra/BatchRename/Text=Text"},
    {"NewExtension", "$$$/Kelvra/BatchRename/NewExtension=New Extension"},
    {"CurrentFilename", "$$$/Kelvra/BatchRename/CurrentFilename=Current Filename"},
    {"PreservedFilename", "$$$/Kelvra/BatchRename/PreservedFilename=Preserved Filename"},
    {"SequenceNumber", "$$$/Kelvra/BatchRename/SequenceNumber=Sequence Number"},
    {"SequenceLetter", "$$$/Kelvra/BatchRename/SequenceLetter=Sequence Letter"},
    {"Date", "$$$/Kelvra/BatchRename/DateTime=Date Time"},
    {"Metadata", "$$$/Kelvra/BrowserWindow/MetadataTab=Metadata"},
    {"Compatibility", "$$$/Kelvra/BatchRename/Compatibility=Compatibility"},
    {"PreserveFilename", "$$$/Kelvra/BatchRename/PreserveFilename=Preserve Filename"},
    {"AutoExtension", "$$$/Kelvra/BatchRename/AutoExtension=Auto-Extension"},
    {"FolderName", "$$$/Kelvra/BatchRename/FolderName=Folder Name"},
    {"StringSubstitution", "$$$/Kelvra/BatchRename/StringSubstitution=String Substitution"},
};

// Codes that belong together sit next to each other, because elements test validity by range.
// CurrentFilenameElement, for example, accepts everything from NameExtension through NumberSuffix,
// so a row put between those would become valid for it too.
constexpr CodeEntry kOptions[kBatchRenameOptionCount] = {
    {"NotUsed", "Unknown"},
    {"Aperture", "$$$/Kelvra/Metadata/Exif/ApertureValue=Aperture Value"},
    {"ExposureTime", "$$$/Kelvra/BatchRename/ExposureTime=Exposure Time"},
    {"ExposureBias", "$$$/Kelvra/Metadata/Exif/ExposureBiasValue=Exposure Bias Value"},
    {"ISORating", "$$$/Kelvra/BatchRename/ISORating=ISO Rating"},
    {"BrightnessValue", "$$$/Kelvra/Metadata/Exif/BrightnessValue=Brightness Value"},
    {"Lens", "$$$/Kelvra/BatchRename/Lens=Lens"},
    {"FocalLength", "$$$/Kelvra/BatchRename/FocalLength=Focal Length"},
    {"Width", "$$$/Kelvra/Metadata/File/Width=Width"},
    {"Height", "$$$/Kelvra/Metadata/File/Height=Height"},
    {"Resolution", "$$$/Kelvra/Metadata/File/Resolution=Resolution"},
    {"ColorProfile", "$$$/Kelvra/Metadata/File/ColorProfile=Color Profile"},
    {"WhiteBalance", "$$$/Kelvra/Metadata/Exif/WhiteBalance=White Balance"},
    {"ImageUniqueID", "$$$/Kelvra/BatchRename/ImageUniqueID=Image Unique ID"},
    {"Creator", "$$$/Kelvra/Metadata/IPTCCore/Creator=Creator"},
    {"Headline", "$$$/Kelvra/Metadata/IPTC/CaptionHeadline=Headline"},
    {"Urgency", "$$$/Kelvra/Metadata/IPTC/Urgency=Urgency"},
    {"Title", "$$$/Kelvra/Metadata/IPTC/Title=Title"},
    {"Windows", "$$$/Kelvra/BatchRename/Windows=Windows"},
    {"Macintosh", "$$$/Kelvra/BatchRename/Macintosh=Mac and Linux"},
    {"Unix", "$$$/Kelvra/BatchRename/Unix=Unix"},
    {"Yes", "$$$/Kelvra/BatchRename/Yes=Yes"},
    {"No", "$$$/Kelvra/BatchRename/No=No"},
    {"DateCreated", "$$$/Kelvra/BatchRename/DateCreated=Date Created"},
    {"DateModified", "$$$/Kelvra/BatchRename/DateFileModified=Date File Modified"},
    {"Today", "$$$/Kelvra/BatchRename/Today=Today"},
    {"Yesterday", "$$$/Kelvra/BatchRename/Yesterday=Yesterday"},
    {"NameExtension", "$$$/Kelvra/BatchRename/NameAndExtension=Name + Extension"},
    {"Name", "$$$/Kelvra/BatchRename/Name=Name"},
    {"Extension", "$$$/Kelvra/BatchRename/Extension=Extension"},
    {"NumberSuffix", "$$$/Kelvra/BatchRename/NumberSuffix=Number Suffix"},
    {"OriginalFilename", "$$$/Kelvra/BatchRename/OriginalFilename=Original Filename"},
    {"IntermediateFilename", "$$$/Kelvra/BatchRename/IntermediateFilename=Intermediate Filename"},
};

// Three runs share this table: date and time layouts, digit counts, and letter case. The digit run
// must stay gapless and ascending, since SequenceNumberElement::Evaluate computes its width by
// subtracting the code of OneDigit.
constexpr CodeEntry kFormats[kBatchRenameFormatCount] = {
    {"None", "$$$/Kelvra/BatchRename/None=None"},
    {"MMDDYYYY", "$$$/Kelvra/BatchRename/MMDDYYYY=MMDDYYYY"},
    {"MMDDYY", "$$$/Kelvra/BatchRename/MMDDYY=MMDDYY"},
    {"YYYYMMDD", "$$$/Kelvra/BatchRename/YYYYMMDD=YYYYMMDD"},
    {"YYMMDD", "$$$/Kelvra/BatchRename/YYMMDD=YYMMDD"},
    {"DDMMYYYY", "$$$/Kelvra/BatchRename/DDMMYYYY=DDMMYYYY"},
    {"DDMMYY", "$$$/Kelvra/BatchRename/DDMMYY=DDMMYY"},
    {"YYYY", "$$$/Kelvra/BatchRename/YYYY=YYYY"},
    {"YY", "$$$/Kelvra/BatchRename/YY=YY"},
    {"MM", "$$$/Kelvra/BatchRename/MM=MM"},
    {"DD", "$$$/Kelvra/BatchRename/DD=DD"},
    {"HHMMSS", "$$$/Kelvra/BatchRename/HHMMSS=HHMMSS"},
    {"HHMM", "$$$/Kelvra/BatchRename/HHMM=HHMM"},
    {"MS", "$$$/Kelvra/BatchRename/MS=Milliseconds"},
    {"OneDigit", "$$$/Kelvra/BatchRename/OneDigit=One Digit"},
    {"TwoDigits", "$$$/Kelvra/BatchRename/TwoDigits=Two Digits"},
    {"ThreeDigits", "$$$/Kelvra/BatchRename/ThreeDigits=Three Digits"},
    {"FourDigits", "$$$/Kelvra/BatchRename/FourDigits=Four Digits"},
    {"FiveDigits", "$$$/Kelvra/BatchRename/FiveDigits=Five Digits"},
    {"SixDigits", "$$$/Kelvra/BatchRename/SixDigits=Six Digits"},
    {"OriginalCase", "$$$/Kelvra/BatchRename/OriginalCase=Original Case"},
    {"UPPERCASE", "$$$/Kelvra/BatchRename/Uppercase=UPPERCASE"},
    {"lowercase", "$$$/Kelvra/BatchRename/Lowercase=lowercase"},
};

// N is deduced from the table passed in, so the bounds test follows the table's own size. The code
// is unsigned, so a negative value converted on the way in becomes huge and also ends up as
// "Unknown".
template <std::size_t N>
CString Token(const CodeEntry (&table)[N], uint32_t code) {
  return CString(code < N ? table[code].token : "Unknown");
}

// The result is the raw string, a key followed by the default text after '='. Turning it into the
// user's language is left to the caller, as BatchRenamePane::Fill does with Localised.
template <std::size_t N>
CString Label(const CodeEntry (&table)[N], uint32_t code) {
  // The option table's code 0 has no label of its own.
  return CString(code < N ? table[code].label : "Unknown");
}

// A linear search whose result is the row index. A token that matches no row gives 0, the same as
// a match on the first row, so callers cannot tell the two apart: an unmatched type reads as Text,
// an option as NotUsed, a format as None.
template <std::size_t N>
int32_t Parse(const CodeEntry (&table)[N], const CString& token) {
  for (std::size_t i = 0; i < N; ++i)
    if (token.CompareASCII(table[i].token, false) == 0)
      return static_cast<int32_t>(i);
  return 0;
}

bool IsDigit(unsigned long ch) { return ch >= '0' && ch <= '9'; }

} // namespace

CString GetBatchRenameTypeLabel(uint32_t code) { return Label(kTypes, code); }
CString GetBatchRenameOptionLabel(uint32_t code) { return Label(kOptions, code); }
CString GetBatchRenameFormatLabel(uint32_t code) { return Label(kFormats, code); }
CString GetBatchRenameTypeToken(uint32_t code) { return Token(kTypes, code); }
CString GetBatchRenameOptionToken(uint32_t code) { return Token(kOptions, code); }
CString GetBatchRenameFormatToken(uint32_t code) { return Token(kFormats, code); }

// Spellings that differ from the table's tokens are tried first, then the table itself. "Sequence
// Number" is found in the list and "SequenceNumber" in kTypes; without the list the first would
// match no token and come back as 0. "EXIF Metadata" leads to the same type as "Metadata".
int32_t ParseBatchRenameType(const CString& token) {
  static constexpr struct {
    const char* spelling;
    int32_t type;
  } kOlder[] = {
      {"Current Filename", kBatchRenameCurrentFilename},
      {"Preserved Filename", kBatchRenamePreservedFilename},
      {"Sequence Number", kBatchRenameSequenceNumber},
      {"Sequence Letter", kBatchRenameSequenceLetter},
      {"New Extension", kBatchRenameNewExtension},
      {"EXIF Metadata", kBatchRenameMetadata},
      {"Preserve Filename", kBatchRenamePreserveFilename},
      {"Auto-Extension", kBatchRenameAutoExtension},
      {"String Substitution", kBatchRenameStringSubstitution},
  };
  for (const auto& older : kOlder)
    if (token.CompareASCII(older.spelling, false) == 0)
      return older.type;
  return Parse(kTypes, token);
}

int32_t ParseBatchRenameOption(const CString& token) { return Parse(kOptions, token); }
int32_t ParseBatchRenameFormat(const CString& token) { return Parse(kFormats, token); }

// Any format other than the two named here, original case included, leaves the text as it is, so
// callers can pass their format without checking it first.
void ApplyBatchRenameCase(CString& text, int32_t format) {
  if (format == kFormatUppercase)
    text.SetUppercase();
  else if (format == kFormatLowercase)
    text.SetLowercase();
}

// The base ------------------------------------------------------------------------

bool BatchRenameElement::SetFormat(int32_t option) {
  // The code tested by IsValidFormat is kept in fOption, and the one tested by IsValidOption in
  // fFormat; the pane's pop-ups rely on this pairing. A refused code changes nothing.
  if (!IsValidFormat(option))
    return false;
  fOption = option;
  return true;
}

// Validity may depend on the option already set: CurrentFilenameElement refuses every format while
// fOption is the number suffix. When both change, the option therefore has to be set before the
// format.
bool BatchRenameElement::SetOption(int32_t format) {
  if (!IsValidOption(format))
    return false;
  fFormat = format;
  return true;
}

// Text and New Extension ------------------------------------------------------------

bool UserInputElement::Evaluate(const CString&, BatchRenameNodeRef, CString& out) {
  out = fValue;
  return true;
}

bool UserInputElement::SetValue(const CString& value) {
  fValue = value;
  return true;
}

// "jpg" gives ".jpg". The first-character test keeps a second evaluation from adding another dot,
// and an empty value stays empty instead of becoming a lone dot.
bool NewExtensionElement::Evaluate(const CString&, BatchRenameNodeRef, CString& out) {
  // The element keeps the dotted value, so a preset written later holds it.
  if (fValue.NotEmpty() && fValue.CharacterAt(0) != '.')
    fValue.Prepend('.');
  out = fValue;
  return true;
}

// File-name parts ---------------------------------------------------------------------

CurrentFilenameElement::CurrentFilenameElement(int32_t type) : BatchRenameElement(type) {
  // Both fields are assigned directly, so the defaults do not pass through the validity checks.
  // PreservedFilenameElement gets the same defaults by passing its own type to this constructor.
  fOption = kOptionNameExtension;
  fFormat = kFormatOriginalCase;
}

bool CurrentFilenameElement::ProvidesExtension() const {
  return fOption == kOptionNameExtension || fOption == kOptionExtension;
}

bool CurrentFilenameElement::IsValidFormat(int32_t option) const {
  return option >= kOptionNameExtension && option <= kOptionNumberSuffix;
}

bool CurrentFilenameElement::IsValidOption(int32_t format) const {
  // A number suffix consists of digits only, so no case applies to it and every format is refused.
  return fOption != kOptionNumberSuffix && format >= kFormatOriginalCase &&
         format <= kFormatLowercase;
}

// Shared by the current and the preserved file name, which differ only in the name they pass in.
// The whole-name option returns early because it needs no split.
void CurrentFilenameElement::TakePart(const CString& fileName, CString& out) const {
  if (fOption == kOptionNameExtension) {
    out = fileName;
    ApplyBatchRenameCase(out, fFormat);
    return;
  }
  CString name, extension;
  fileName.FileNameExtension(name, extension, false);
  switch (fOption) {
  case kOptionName:
    out = name;
    break;
  case kOptionExtension:
    // The split yields the extension without its dot, so the dot is put back here. A name with no
    // extension leaves out as the caller passed it, not a single dot.
    if (extension.NotEmpty())
      out = CString(CString("."), extension);
    break;
  case kOptionNumberSuffix: {
    // Walks back from the end of the name over its digits. For "IMG_0042.jpg" the name is
    // "IMG_0042", start goes from 8 down to 4, and out becomes "0042" with its zeros kept. A name
    // that ends in no digit gives an empty string, and one made of digits is taken whole.
    unsigned long start = name.Count();
    while (start > 0 && IsDigit(name.CharacterAt(start - 1)))
      --start;
    out = CString(name, start, name.Count() - start);
    return; // no case for digits
  }
  default:
    return;
  }
  ApplyBatchRenameCase(out, fFormat);
}

bool CurrentFilenameElement::Evaluate(const CString& input, BatchRenameNodeRef, CString& out) {
  TakePart(input, out);
  return true;
}

bool PreservedFilenameElement::Evaluate(const CString&, BatchRenameNodeRef node, CString& out) {
  // Without a node there is nothing to read; the element reports success and leaves out untouched.
  if (!node)
    return true;
  boost::shared_ptr<KelvraCore::Metadata> metadata;
  // A false result is passed straight on, before out is written. Success does not guarantee an
  // object, which is why the pointer is tested again below.
  if (!node->GetMetadata(&metadata, true, KelvraCore::CallbackRef(), 2, 4))
    return false;
  CString preserved;
  if (metadata)
    preserved = metadata->GetDisplayString(KelvraCore::kNS_XMPMM, "PreservedFileName");
  // Covers both missing metadata and an empty property: the file's present name stands in, so the
  // option and case steps have a name to work on.
  if (preserved.IsEmpty())
    preserved = node->GetPhysicalFileName();
  TakePart(preserved, out);
  return true;
}

// Sequences ---------------------------------------------------------------------------

SequenceNumberElement::SequenceNumberElement() : BatchRenameElement(kBatchRenameSequenceNumber) {
  fFormat = kFormatThreeDigits;
  // Going through SetValue fills the start, the current number and both texts together. Called
  // from a constructor, it runs this class's own version.
  SetValue(CString("1"));
}

bool SequenceNumberElement::SetValue(const CString& value) {
  // The range is checked before anything is assigned, so a refused number leaves the sequence as
  // it was. An accepted one also moves fCurrent, so setting the value restarts the count there.
  const int32_t number = Tarvo::StringToInt32(value);
  if (number < 0 || number > 999999)
    return false;
  fStart = fCurrent = number;
  fValue = Tarvo::Int32ToString(number);
  fNextNumber = fValue;
  return true;
}

// Returns to the last accepted start. The next-number text goes back too, because GetPresetValue
// hands it out.
void SequenceNumberElement::ResetSequence() {
  fCurrent = fStart;
  fValue = Tarvo::Int32ToString(fStart);
  fNextNumber = fValue;
}

// With fCurrent at 7 and three digits, fValue becomes "7", fNextNumber "8" and out "007". fValue
// and fNextNumber stay unpadded; only out gets the zeros.
bool SequenceNumberElement::Evaluate(const CString&, BatchRenameNodeRef, CString& out) {
  fValue = Tarvo::Int32ToString(fCurrent);
  fNextNumber = Tarvo::Int32ToString(fCurrent + 1);
  out = fValue;
  if (fFormat >= kFormatOneDigit && fFormat <= kFormatSixDigits) {
    // The codes from OneDigit to SixDigits follow one another, so the distance from the first plus
    // one is the number of digits: ThreeDigits is two further on and gives 3.
    const unsigned long width = static_cast<unsigned long>(fFormat - kFormatOneDigit + 1);
    if (width > 1)
      out.Prepend('0', width - 1);
    // Zeros are added without looking at the number's length, and the surplus is cut from the
    // left: 42 at width 3 becomes "0042", then "042". A number longer than the width keeps only
    // its last digits, so 1234 gives "234".
    if (out.Count() > width)
      out = CString(out, out.Count() - width, width);
  }
  // Advancing last leaves fValue holding the number this file received.
  ++fCurrent;
  return true;
}

SequenceLetterElement::SequenceLetterElement() : BatchRenameElement(kBatchRenameSequenceLetter) {
  fFormat = kFormatUppercase;
}

bool SequenceLetterElement::Evaluate(const CString&, BatchRenameNodeRef, CString& out) {
  // The n-th file (from 1) in bijective base 26: a to z, aa to zz, then
  // aaa on, where a single character table would run past z.
  uint64_t n = static_cast<uint64_t>(fCounter - 97) + 1;
  CString letters;
  while (n > 0) {
    // The letters stand for 1 to 26 with no zero, so one is taken off before each division. For n
    // = 28, 27 % 26 gives 'b' and 27 / 26 leaves 1, which gives 'a': "ab". Without the step, 26
    // would come out as "ba" instead of "z".
    --n;
    // The rightmost letter is computed first, so each further one goes in front.
    letters.Prepend(static_cast<unsigned long>('a' + n % 26));
    n /= 26;
  }
  ApplyBatchRenameCase(letters, fFormat);
  fValue = letters;
  out = letters;
  ++fCounter;
  return true;
}

// Folder Name -------------------------------------------------------------------------

FolderNameElement::FolderNameElement() : BatchRenameElement(kBatchRenameFolderName) {
  fFormat = kFormatOriginalCase;
}

bool FolderNameElement::Evaluate(const CString&, BatchRenameNodeRef node, CString& out) {
  if (!node)
    return true;
  KelvraCore::KelvraNodeRef parent = node->GetParent();
  // No parent can show up either as an empty reference or as the shared null node, so both are
  // tested. In either case out stays as passed in and the element still succeeds.
  if (parent && parent != KelvraCore::KelvraNode::NullNode()) {
    out = parent->GetName();
    ApplyBatchRenameCase(out, fFormat);
  }
  return true;
}

// The factory -------------------------------------------------------------------------

BatchRenameElement* CreateBatchRenameElement(BatchRenameTool* tool, uint32_t type) {
  switch (type) {
  case kBatchRenameText:
    return new UserInputElement();
  case kBatchRenameNewExtension:
    return new NewExtensionElement();
  case kBatchRenameCurrentFilename:
    return new CurrentFilenameElement();
  case kBatchRenamePreservedFilename:
    return new PreservedFilenameElement();
  case kBatchRenameSequenceNumber:
    return new SequenceNumberElement();
  case kBatchRenameSequenceLetter:
    return new SequenceLetterElement();
  case kBatchRenameDate:
    return new DateElement();
  case kBatchRenameMetadata:
    return new MetadataElement();
  case kBatchRenameCompatibility:
    return new CompatibilityElement();
  case kBatchRenamePreserveFilename:
    return new PreserveFilenameElement(tool);
  case kBatchRenameAutoExtension:
    return new AutoExtensionElement();
  case kBatchRenameFolderName:
    return new FolderNameElement();
  case kBatchRenameStringSubstitution:
    return new StringSubstitutionElement();
  default:
    // What is thrown is a string literal, so a handler has to catch const char*; one for
    // std::exception does not match.
    throw "Unknown element type requested - probably a new type";
  }
}

} // namespace KelvraUI
