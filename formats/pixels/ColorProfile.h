//===- formats/pixels/ColorProfile.h - Colour profiles and working spaces --===//
//
// ColorProfile is a counted reference to a profile of the colour engine
// (plat::colour); copies share it. The built-in and default profiles, the
// engine's CMYK profile list, and ColorState, the process's working colour
// spaces and conversion options, read from the colour-settings file of the
// colour workflow, the default settings file or fixed fallbacks.
//
// Engine failures raise YCXException. ColorState is shared: Instance()
// hands out a shared pointer that keeps the state alive while used, and
// every read and update takes the state's lock, so drawing threads copy
// working profiles while the main thread reloads them.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_COLORPROFILE_H
#define FORMATS_PIXELS_COLORPROFILE_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <mutex>

#include "framework/runtime/CError.h"
#include "framework/text/CString.h"
#include "platform/colour/PlatColour.h"

namespace Tarvo {
class CMemoryBlock;
class CMonitor;
} // namespace Tarvo

namespace Velmira {

/// A failing colour-engine call: "A color management error has occurred.
/// Error code: <code>".
class YCXException : public Tarvo::CError {
public:
  explicit YCXException(int32_t code);
  YCXException(const YCXException&) = default;
  ~YCXException() override;
  int32_t Code() const { return fCode; }

private:
  int32_t fCode;
};

/// Throws YCXException unless code is 0.
void YCXThrowIfError(int32_t code);

/// The bytes of an ICC profile.
struct ICCProfile {
  boost::shared_ptr<Tarvo::CMemoryBlock> block;
  const void* Data() const;
  unsigned long Size() const;
};

class ColorProfile {
public:
  // Construction
  ColorProfile() = default;
  ColorProfile(const ColorProfile& other);
  ColorProfile(ColorProfile&& other) noexcept : fProfile(other.fProfile) { other.fProfile = nullptr; }
  /// A null profile for an empty block; raises YCXException for bytes the
  /// engine refuses.
  explicit ColorProfile(const ICCProfile& icc);
  /// Takes over one reference of an engine profile.
  static ColorProfile Adopt(plat::colour::YCX_Profile profile);
  ColorProfile& operator=(const ColorProfile& other);
  ColorProfile& operator=(ColorProfile&& other) noexcept;
  ~ColorProfile();

  // Queries
  bool IsNullProfile() const { return fProfile == nullptr; }
  /// True when the engine answers 'vMon' on it.
  bool IsValid() const;
  /// The ICC colour-space signature; 0 for a null profile or on error.
  uint32_t GetColorSpace() const;
  /// The handle with one more reference for the caller; null for none.
  plat::colour::YCX_Profile GetYCXProfile() const;
  /// The handle without a new reference (valid while this lives).
  plat::colour::YCX_Profile Handle() const { return fProfile; }
  bool operator==(const ColorProfile& other) const;
  bool operator!=(const ColorProfile& other) const { return !(*this == other); }
  uint32_t RawByteCount() const;
  void GetRawBytes(void* buffer) const;
  ICCProfile AsICCProfile() const;
  /// Never raises: empty on any failure.
  Tarvo::CString GetDescription() const;

  // Built-in and default profiles
  static ColorProfile GetDefaultRGBProfile();
  static ColorProfile GetTovikRGBProfile();
  static ColorProfile GetDefaultGrayProfile();
  static ColorProfile GetDefaultLabProfile();
  static ColorProfile GetXYZProfile();
  static ColorProfile GetBuiltInCMYK();
  /// "U.S. Web Coated (SWOP) v2" among the installed CMYK profiles, else
  /// the first of them, else the built-in CMYK; never raises.
  static ColorProfile GetDefaultCMYKProfile();
  /// The installed profile of that description, else the built-in CMYK.
  static ColorProfile GetProfileByDescription(const Tarvo::CString& description);
  /// The profile of the monitor's display (by its display id).
  static ColorProfile MakeMonitor(const Tarvo::CMonitor& monitor);

private:
  plat::colour::YCX_Profile fProfile = nullptr;
};

/// The engine's list of installed profiles of one selector ('cSIn': CMYK).
class YCXProfileList {
public:
  /// Builds the profile database first when this process has not.
  static boost::shared_ptr<YCXProfileList> Make(uint32_t selector);
  ~YCXProfileList();
  YCXProfileList(const YCXProfileList&) = delete;
  YCXProfileList& operator=(const YCXProfileList&) = delete;

  int32_t Count() const { return fCount; }
  /// The description of an item, trailing zero units kept.
  Tarvo::CString GetItemString(int32_t index) const;

private:
  YCXProfileList() = default;
  plat::colour::YCX_ProfileList fList = nullptr;
  int32_t fCount = 0;
};

/// The process's working colour spaces and conversion options.
class ColorState {
public:
  ~ColorState();
  ColorState(const ColorState&) = delete;
  ColorState& operator=(const ColorState&) = delete;

  /// Makes the state on first use (reading the settings or the fallbacks).
  static boost::shared_ptr<ColorState> Instance();
  static boost::shared_ptr<const ColorState> ConstInstance();
  /// Drops the process's state; holders of it keep theirs until released.
  static void Shutdown();

  /// True when the state was reloaded from the workflow's settings file.
  bool UpdateColorState(bool force);
  /// Reads one colour-settings file; raises YCXException.
  bool UpdateColorStateFromCSF(const plat::colour::YCX_FileSpec& file);
  void SetToFallbackDefaults();
  /// The preset file named "North America General Purpose.csf" (any
  /// letter case), when the engine has one.
  static bool LocateDefaultColorSettings(plat::colour::YCX_FileSpec& file);

  ColorProfile GetWorkingRGBProfile() const;
  ColorProfile GetWorkingCMYKProfile() const;
  ColorProfile GetWorkingGrayProfile() const;
  ColorProfile GetWorkingLabProfile() const;

  struct Options {
    uint32_t renderingIntent = 1;
    uint32_t blackPointCompensation = 1;
    uint32_t colorManagementSystem = 0;
    uint32_t colorMatchingModule = 0;
    uint32_t dither = 1;
    uint32_t mce = 0;
    uint32_t mcp = 0;
  };
  Options GetOptions() const;
  bool IsInitialized() const;

private:
  ColorState() = default;

  mutable std::recursive_mutex fLock;
  bool fInitialized = false;
  ColorProfile fWorkingRGB;
  ColorProfile fWorkingCMYK;
  ColorProfile fWorkingGray;
  ColorProfile fWorkingLab;
  Options fOptions;
};

/// Starts the colour engine once and registers the program with it and the
/// colour settings it ships; the handle stays 0 when the engine could not
/// start. The format layer's start-up calls it first (FormatEngines.h);
/// later calls do nothing.
void InitializeYCX();
/// The engine's handle of the registered program, 0 when none.
plat::colour::YCX_Application GetYCXApplication();

} // namespace Velmira

#endif
