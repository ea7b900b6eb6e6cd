// BNBlendModes.h - the blend suite's normal, separable, lighter/darker colour, arithmetic and
// hue/saturation/colour/luminosity kernels, with their slots in BNBlend.
//
// Argument order throughout: constant values, source planes, destination
// planes, mask, rows, columns, source row bytes, destination row bytes, mask
// row bytes, then the family's own parameters. Name suffixes: none 8-bit
// with mask, 2 a constant source with mask, 3 or Rect no mask, Deep 16-bit
// (32768 full), 32 or Float float (1.0 full), Mask8 an 8-bit mask on deeper
// data, Merge an 8-bit opacity in place of a mask. 16-bit kernels halve
// their row bytes, float kernels quarter them. Kernels check no arguments;
// rows or columns of 0 or less write nothing. Source and destination may be
// the same plane. Every 8-bit and 16-bit constant comes in an integer
// argument whose value lies in the depth's range.
#pragma once

#include "formats/kernels/blend/BNBlend.h"

#include <stdint.h>

extern "C" {

// Numbers the entries of the shared BNBlend table and declares the C functions that belong in
// them. BNInstallBlendModeSlots puts the kernels into their slots, so it has to run before
// anything calls through the table, CBlendConst3 and CBlendConst4 included. A kernel gets its
// planes, strides and parameters as plain arguments and writes its result straight into the
// caller's planes. A few also lean on shared state: soft light on the midtone delta tables,
// division and the 8-bit ratio kernel on pDivTable. The two colour macros declare whole families
// with one argument order, so a change to a macro changes the signature of each family built from
// it.
enum BNBlendModeSlot {
  kBNBlendOverhead = 0,
  kBNAdjustOpacity = 1,
  kBNBlendRect = 2,
  kBNBlendConst = 3,
  kBNBlendConst3 = 4,
  kBNBlendConst4 = 5,
  kBNBlendBitRect = 6,
  kBNDarkenOnly = 7,
  kBNDarkenOnly2 = 8,
  kBNDarkenBitRect = 9,
  kBNLightenOnly = 10,
  kBNLightenOnly2 = 11,
  kBNLightenBitRect = 12,
  // Colour takes hue and saturation from the source and keeps the destination's luminosity. The
  // three slots in a row are the masked, constant-source and unmasked forms, an order the hue and
  // luminosity groups repeat.
  kBNColorOnly = 13,
  kBNColorOnly2 = 14,
  kBNColorOnly3 = 15,
  // Hue takes just the hue from the source; saturation and luminosity stay the destination's. A
  // grey source has no hue to give, so the result is a grey of the destination's luminosity.
  kBNHueOnly = 16,
  kBNHueOnly2 = 17,
  kBNHueOnly3 = 18,
  // Luminosity is the colour mode with the two roles exchanged: the source gives the brightness,
  // the destination keeps its hue and saturation.
  kBNLuminosityOnly = 19,
  kBNLuminosityOnly2 = 20,
  kBNLuminosityOnly3 = 21,
  kBNMultiplyBlend = 22,
  kBNMultiplyBlend2 = 23,
  kBNMultiplyRect = 24,
  kBNScreenBlend = 25,
  kBNScreenBlend2 = 26,
  kBNScreenRect = 27,
  kBNMaximumRect = 28,
  kBNMinimumRect = 29,
  kBNThresholdBlend = 30,
  kBNThresholdBlend2 = 31,
  // The numbers are positions in the table, not a running count, and they have gaps, as here from
  // 31 to 37. Keep the explicit values when adding or moving a name; letting the enum count on by
  // itself would point names at other kernels' slots.
  kBNLabHueOnly = 37,
  kBNLabHueOnly2 = 38,
  kBNLabHueOnly3 = 39,
  kBNBlendFactor = 40,
  kBNDifferenceRect = 41,
  kBNAddRect = 42,
  kBNSubtractRect = 43,
  kBNXorRect = 44,
  kBNSatOnly = 45,
  kBNLabSatOnly = 46,
  kBNOverlayBlend = 47,
  kBNOverlayBlend2 = 48,
  kBNOverlayBlend3 = 49,
  kBNHardLightBlend = 50,
  kBNHardLightBlend2 = 51,
  kBNHardLightBlend3 = 52,
  kBNMergeNormal = 55,
  kBNMergeMultiply = 56,
  kBNMergeScreen = 57,
  kBNMergeOverlay = 58,
  kBNMergeHardLight = 59,
  kBNDesaturate = 60,
  kBNSaturate = 61,
  kBNGrayDesaturate = 62,
  kBNLabSaturate = 63,
  kBNDivideRect = 64,
  kBNSoftLightBlend = 68,
  kBNSoftLightBlend2 = 69,
  kBNSoftLightBlend3 = 70,
  kBNMergeSoftLight = 71,
  kBNReverseBlend = 73,
  kBNReverseBlend16Mask8 = 114,
  kBNOverlapRect = 115,
  kBNMaxAlphaWithRatios = 127,
  // There is no fixed distance between an 8-bit slot and its 16-bit partner: kBNMultiplyRect to
  // its Deep form is 24 to 194, kBNMinimumRect to its Deep form 29 to 196. Pick the depth by name,
  // not by adding an offset.
  kBNAdjustOpacityDeep = 193,
  kBNMultiplyRectDeep = 194,
  kBNMinimumRectDeep = 196,
  kBNColorOnlyDeep = 199,
  kBNColorOnly2Deep = 200,
  kBNColorOnly3Deep = 201,
  kBNHueOnlyDeep = 202,
  kBNHueOnly2Deep = 203,
  kBNHueOnly3Deep = 204,
  kBNLuminosityOnlyDeep = 205,
  kBNLuminosityOnly2Deep = 206,
  kBNLuminosityOnly3Deep = 207,
  kBNSatOnlyDeep = 208,
  kBNLabSatOnlyDeep = 209,
  kBNLabHueOnlyDeep = 210,
  kBNLabHueOnly2Deep = 211,
  kBNLabHueOnly3Deep = 212,
  kBNSaturateDeep = 213,
  kBNDesaturateDeep = 214,
  kBNLabSaturateDeep = 215,
  kBNOverlapRectDeep = 223,
  kBNMaxAlphaWithRatiosDeep = 224,
  kBNThresholdRect = 225,
  kBNThresholdRectDeep = 226,
  kBNBlendRectDeep = 235,
  // The constant-source saturation slots lie far from their masked partners (45 and 208), so the
  // step of one from masked to constant form that holds for hue, colour and luminosity does not
  // hold here. Saturation has no unmasked form in this list.
  kBNSatOnly2 = 236,
  kBNSatOnly2Deep = 237,
  kBNPosterizeRectDeep = 238,
  kBNBlendConstDeep = 239,
  kBNLabSatOnly2 = 240,
  kBNLabSatOnly2Deep = 241,
  kBNGrayDesaturateDeep = 242,
  // The 16-bit maximum does not sit beside the 16-bit minimum at 196, although the 8-bit and float
  // pairs are neighbours.
  kBNMaximumRectDeep = 245,
  kBNStepMultiplyRect = 250,
  kBNMultiplyXYZFilter = 254,
  kBNMergeNormalDeep = 255,
  kBNMergeMultiplyDeep = 256,
  kBNMergeScreenDeep = 257,
  kBNScreenRectDeep = 258,
  kBNMultiplyBlendDeep = 259,
  kBNScreenBlendDeep = 260,
  kBNSubtractRectDeep = 261,
  kBNStepMultiplyRect8By16 = 266,
  kBNStepMultiplyRect8By32 = 269,
  kBNReverseBlendFloatMask8 = 271,
  kBNAdjustOpacity32 = 273,
  kBNThresholdRectFloat = 280,
  kBNMultiplyXYZFilterFloat = 281,
  kBNMultiplyRect32 = 285,
  kBNMinimumRect32 = 289,
  kBNMaximumRect32 = 290,
  kBNColorOnlyFloat = 291,
  kBNColorOnly2Float = 292,
  kBNColorOnly3Float = 293,
  kBNHueOnlyFloat = 294,
  kBNHueOnly2Float = 295,
  kBNHueOnly3Float = 296,
  kBNLuminosityOnlyFloat = 297,
  kBNLuminosityOnly2Float = 298,
  kBNLuminosityOnly3Float = 299,
  kBNSatOnlyFloat = 300,
  kBNSatOnly2Float = 301,
  kBNMaxAlphaWithRatiosFloat = 307,
  kBNBlendRect32 = 316,
  kBNBlendConstFloat = 332,
  kBNBlendConstDeepMask8 = 333,
  kBNBlendConstFloatMask8 = 334,
  // This block is regular: the form adds 0, 1 or 2 (masked, constant, unmasked), the depth adds 0,
  // 3 or 6 (8-bit, 16-bit, float), and darker adds 9 to lighter. So kBNDarkerColor2Deep is 335 + 1
  // + 3 + 9 = 348. Code that works out a slot this way depends on the block staying unbroken.
  kBNLighterColor = 335,
  kBNLighterColor2 = 336,
  kBNLighterColor3 = 337,
  kBNLighterColorDeep = 338,
  kBNLighterColor2Deep = 339,
  kBNLighterColor3Deep = 340,
  kBNLighterColorFloat = 341,
  kBNLighterColor2Float = 342,
  kBNLighterColor3Float = 343,
  kBNDarkerColor = 344,
  kBNDarkerColor2 = 345,
  kBNDarkerColor3 = 346,
  kBNDarkerColorDeep = 347,
  kBNDarkerColor2Deep = 348,
  kBNDarkerColor3Deep = 349,
  kBNDarkerColorFloat = 350,
  kBNDarkerColor2Float = 351,
  kBNDarkerColor3Float = 352,
  // The CMYK and Lab variants leave the pattern above: they have masked forms in 8 and 16 bits,
  // with no constant, unmasked or float slot.
  kBNLighterColorCMYK = 353,
  kBNLighterColorCMYKDeep = 354,
  kBNDarkerColorCMYK = 355,
  kBNDarkerColorCMYKDeep = 356,
  kBNLighterColorLAB = 357,
  kBNLighterColorLABDeep = 358,
  kBNDarkerColorLAB = 359,
  kBNDarkerColorLABDeep = 360,
};

/// Fills the slots of this header's kernels (the fastest forms this
/// processor runs); the table's own installer calls it at load.
void BNInstallBlendModeSlots(void);

// ---- Normal blends, opacity and copies -------------------------------------

/// 1024, for plug-ins that budget per-call overhead.
int32_t CBlendOverhead(void);

/// p = p * opacity / full, in place.
void RefBNAdjustOpacity(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, int32_t opacity);
// Full is 32768, so an opacity of 16384 turns 20000 into 10000. The row stride is still given in
// bytes and then halved, so it has to be even; a stride of 201 would step 100 samples, or 200
// bytes, and drift by a byte per row.
void RefBNAdjustOpacityDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, int32_t opacity);
// Full is 1.0, which makes the opacity a plain factor: 0.25 turns 0.8 into 0.2. The stride in
// bytes has to be a multiple of 4, since it is divided by 4 to step whole samples.
void RefBNAdjustOpacity32(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, float opacity);

/// The destination moved towards the source by the mask.
void RefBNBlendRect(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t maskRowBytes);
// The mask is 16-bit as well, so its stride is halved like those of the planes. With destination
// 8000, source 24000 and mask 16384 the result lies halfway, at 16000; mask 0 keeps the
// destination and 32768 gives the source.
void RefBNBlendRectDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// Here the mask is a float plane too, with 1.0 giving the source. A tightly packed mask of 100
// columns therefore has a stride of 400, the same as the planes.
void RefBNBlendRect32(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);

/// The destination moved towards a constant by the mask.
void RefBNBlendConst(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                     int32_t maskRowBytes);
// The value is int32_t where the 8-bit kernel takes int16_t, because full is 32768 and an int16_t
// ends at 32767. Narrowing it on the way in would turn white into a negative number.
void RefBNBlendConstDeep(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t dstRowBytes, int32_t maskRowBytes);
// The strides are in different units of storage: the destination's is halved to samples, while the
// mask has one byte per pixel and its stride is used as it stands. A mask of 51 is a fifth of 255,
// so value 30000 over 10000 gives 14000.
void RefBNBlendConstDeepMask8(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                              int32_t dstRowBytes, int32_t maskRowBytes);
// Both the value and the mask are floats. Use RefBNBlendConstFloatMask8 for a byte mask; nothing
// in the void pointer tells the two apart, and the compiler will not object to the wrong one.
void RefBNBlendConstFloat(float value, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, int32_t maskRowBytes);
// For 100 tightly packed columns the destination stride is 400 and the mask stride 100. A mask
// byte of 255 stands for a weight of 1.0.
void RefBNBlendConstFloatMask8(float value, void* dst, const void* mask, int32_t rows, int32_t columns,
                               int32_t dstRowBytes, int32_t maskRowBytes);
/// RefBNBlendConst through its slot on each plane in turn (one shared mask).
void CBlendConst3(int32_t value0, int32_t value1, int32_t value2, void* plane0, void* plane1, void* plane2,
                  const void* mask, int32_t rows, int32_t columns, int32_t planeRowBytes, int32_t maskRowBytes);
// The four planes share one stride and one mask, so they must be laid out alike. As the work goes
// through the kBNBlendConst slot, that slot has to be filled first, and whatever kernel is
// installed there does the blending.
void CBlendConst4(int32_t value0, int32_t value1, int32_t value2, int32_t value3, void* plane0, void* plane1,
                  void* plane2, void* plane3, const void* mask, int32_t rows, int32_t columns, int32_t planeRowBytes,
                  int32_t maskRowBytes);

/// The source moved towards the destination by a constant factor (255 keeps the destination).
void RefBNBlendFactor(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t factor);

/// Normal blend through mask times opacity; pixels with a zero mask are skipped.
void RefBNMergeNormal(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes, int32_t opacity);
// This takes a mask as well as an opacity, nine arguments in all, so it does not fit BNMergeProc,
// which has seven and no mask. Skipping pixels with a zero mask leaves their destination samples
// unwritten.
void RefBNMergeNormalDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes, int32_t opacity);

/// The mask weights the destination: 0 copies the source, full keeps the destination.
void CReverseBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                   int32_t dstRowBytes, int32_t maskRowBytes);
// Weights run opposite to RefBNBlendRectDeep: with source 10000, destination 20000 and mask 51 the
// destination counts for a fifth, giving 12000. The mask stride is in bytes and is not halved.
void CReverseBlend16Mask8(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// A zero mask still writes here, as it copies the source; that is the reverse of RefBNMergeNormal,
// where zero means skip. Source 0.5, destination 1.0 and mask 51 give 0.6.
void CReverseBlendFloatMask8(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                             int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);

/// Copies where the mask is 128 or more.
void RefBNThresholdBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The mask works as a switch with no mixing: 127 leaves the destination as it is, 128 stores the
// value outright. Soft mask edges therefore come out hard.
void RefBNThresholdBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, int32_t maskRowBytes);

/// 1-bit planes, first pixel in the most significant bit, each starting
/// bitOffset pixels into its row; an 8-bit mask of 128 or more selects.
void RefBNBlendBitRect(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
                       int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
                       int32_t maskRowBytes);
/// Sets the destination bit where the source bit is set.
void RefBNDarkenBitRect(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
                        int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
                        int32_t maskRowBytes);
/// Clears the destination bit where the source bit is clear.
void RefBNLightenBitRect(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
                         int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
                         int32_t maskRowBytes);

// ---- Separable modes --------------------------------------------------------
// Patterns: masked (src, dst, mask, rows, columns, srcRB, dstRB, maskRB);
// constant (value, dst, mask, rows, columns, dstRB, maskRB); rect (src, dst,
// rows, columns, srcRB, dstRB); merge (rect + 8-bit opacity).

typedef void (*BNMaskedProc)(const void*, void*, const void*, int32_t, int32_t, int32_t, int32_t, int32_t);
// Shared by the unmasked kernels that have no parameter of their own, at any depth, since the
// planes are void pointers and the strides are bytes. RefBNAddRect and RefBNSubtractRect do not
// fit, because scale and offset follow the strides.
typedef void (*BNRectProc)(const void*, void*, int32_t, int32_t, int32_t, int32_t);
// BNRectProc with the opacity as its last argument. The depth is not part of the type, so the
// caller must pair the procedure with planes of the right depth.
typedef void (*BNMergeProc)(const void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t);

// Takes the smaller of source and destination, then moves the destination towards it by the mask.
// Source 100 over destination 180 with mask 51 gives 180 - 80 / 5 = 164; a source that is not
// darker leaves the pixel alone whatever the mask.
void RefBNDarkenOnly(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The constant stands in for the source plane, so there is no source stride, and the strides that
// remain are the destination's and the mask's, in that order.
void RefBNDarkenOnly2(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                      int32_t maskRowBytes);
// The mirror of RefBNDarkenOnly with the larger sample: source 180 over destination 100 with mask
// 51 gives 100 + 80 / 5 = 116.
void RefBNLightenOnly(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// A constant of 0 can change nothing, since no 8-bit sample is below it; 255 moves the destination
// towards white by the mask.
void RefBNLightenOnly2(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                       int32_t dstRowBytes, int32_t maskRowBytes);

// The smaller sample wins in a single plane. Run over three planes it can mix the two colours:
// (10, 200, 30) and (100, 50, 60) give (10, 50, 30), which is neither input. Use the darker colour
// kernels when a colour must stay whole.
void RefBNMinimumRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes);
// Samples must be compared as unsigned: full is 32768, which read as a signed 16-bit number is
// -32768 and would win every minimum.
void RefBNMinimumRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes);
void RefBNMinimumRect32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes);
// The larger sample wins, plane by plane, so (10, 200, 30) and (100, 50, 60) give (100, 200, 60).
void RefBNMaximumRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes);
// The unsigned comparison matters here too; read as signed, a full sample of 32768 would lose to
// 0.
void RefBNMaximumRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes);
void RefBNMaximumRect32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes);

// The product is divided by 255, so 255 keeps the destination, 0 clears it, and 51 over 200 gives
// 40. Swapping source and destination gives the same value.
void RefBNMultiplyRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes);
// The divisor is 32768: 16384 over 16384 gives 8192. The largest product, 32768 times 32768, is 2
// to the power 30 and still fits a signed 32-bit integer.
void RefBNMultiplyRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes);
// Since 1.0 is full, the product needs no division: 0.5 over 0.5 gives 0.25.
void RefBNMultiplyRect32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes);
// The product is formed first and the mask then moves the destination towards it. With source 51,
// destination 200 and mask 51 the product is 40, and a fifth of the way from 200 to 40 is 168.
void RefBNMultiplyBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The constant is int32_t here but int16_t in the darken and lighten kernels, so the constant
// forms cannot all be called through one function pointer type, although the values have the same
// 0 to 255 range.
void RefBNMultiplyBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t dstRowBytes, int32_t maskRowBytes);
// The mask is 16-bit like the planes, and its stride is halved along with theirs; a byte mask
// needs widening before the call.
void RefBNMultiplyBlendDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// Behaves like RefBNMultiplyBlend with one mask value for the whole rectangle: source 51,
// destination 200 and opacity 51 give 168, and an opacity of 0 leaves the destination's values as
// they are.
void RefBNMergeMultiply(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes, int32_t opacity);
// The planes are 16-bit but the opacity still runs from 0 to 255. Passing 32768 for full would be
// far outside the range, and nothing checks it.
void RefBNMergeMultiplyDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                            int32_t dstRowBytes, int32_t opacity);

// Multiplies the distances from white and takes the result from white: source 204 over 155 gives
// 255 - 51 * 100 / 255 = 235. A source of 0 keeps the destination and 255 gives white.
void RefBNScreenRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes);
// The same on the 32768 scale: 16384 over 16384 gives 32768 - 8192 = 24576.
void RefBNScreenRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes);
// The screened value is the target and the mask sets how far the destination moves to it: source
// 204 over 155 screens to 235, and mask 51 stops at 155 + 80 / 5 = 171.
void RefBNScreenBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The neutral constant is 0, where for RefBNMultiplyBlend2 it is 255.
void RefBNScreenBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                       int32_t dstRowBytes, int32_t maskRowBytes);
void RefBNScreenBlendDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
void RefBNMergeScreen(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t opacity);
// As in the 16-bit multiply merge, the opacity is 8-bit although the samples are not: 255 is full
// strength.
void RefBNMergeScreenDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes, int32_t opacity);

// The destination chooses the branch: its dark half is multiplied and its light half screened,
// both at double strength. Source 51 over 155 takes the screen branch and gives 255 - 2 * 204 *
// 100 / 255 = 95.
void RefBNOverlayBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// A constant source does not settle the branch, because that depends on each destination sample;
// one call can multiply some pixels and screen others.
void RefBNOverlayBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                        int32_t dstRowBytes, int32_t maskRowBytes);
// Despite lacking Rect in its name, this has the BNRectProc signature, and so do the hard light
// and soft light forms ending in 3.
void RefBNOverlayBlend3(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes);
void RefBNMergeOverlay(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes, int32_t opacity);
// Overlay with the roles exchanged: here the source chooses the branch. Source 51 over 155 is
// multiplied and gives 2 * 51 * 155 / 255 = 62, where overlay gives 95, so the order of the planes
// matters.
void RefBNHardLightBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The constant is the branch selector, so one branch serves the whole call: below the midpoint it
// multiplies, above it screens.
void RefBNHardLightBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, int32_t maskRowBytes);
void RefBNHardLightBlend3(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes);
// The branch is chosen by the source before the opacity applies; the opacity then sets how far the
// destination moves towards the hard light result.
void RefBNMergeHardLight(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes, int32_t opacity);
/// Soft light through the midtone delta tables; these call CWaitFinished first.
void CSoftLightBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The value is int16_t, unlike the int32_t of the overlay and hard light constants, so the slots
// need different function pointer types.
void CSoftLightBlend2(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                      int32_t maskRowBytes);
void CSoftLightBlend3(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes);
void CMergeSoftLight(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, int32_t opacity);

// Stores the absolute difference, so 70 against 200 gives 130 in either order and equal samples
// give 0. The subtraction needs more than 8 unsigned bits, or 70 - 200 would wrap to 126.
void RefBNDifferenceRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes);
/// The overlap of source and destination, written to a third plane.
void COverlapRect(const void* src, const void* dst, void* out, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, int32_t outRowBytes);
// Unlike the blend kernels, this only reads dst, which is const; the result goes to out. The three
// strides are independent, and all are in bytes although the samples are 16-bit.
void COverlapRectDeep(const void* src, const void* dst, void* out, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t outRowBytes);

// ---- Lighter colour and darker colour -----------------------------------------
// The whole source colour replaces the destination (moved by the mask) where
// it is lighter (darker) by luminance, K-weighted luminance (CMYK) or L (Lab).

#define BN_COLOUR_PAIR_KERNELS(Name, Value)                                                                        \
  void Name(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,        \
            int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);         \
  void Name##2(Value v0, Value v1, Value v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,         \
               int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes);                                        \
  void Name##3(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows,         \
               int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
// Token pasting puts the form digit before the depth: RefBNLighterColor with Deep gives
// RefBNLighterColorDeep, RefBNLighterColor2Deep and RefBNLighterColor3Deep. Value types the
// constants, int32_t for 16-bit data so that 32768 fits, and float for float data.
#define BN_COLOUR_PAIR_KERNELS_D(Name, Suffix, Value)                                                              \
  void Name##Suffix(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2,                  \
                    const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,     \
                    int32_t maskRowBytes);                                                                         \
  void Name##2##Suffix(Value v0, Value v1, Value v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows, \
                       int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes);                                \
  void Name##3##Suffix(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows, \
                       int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);

// Each line declares three functions and needs no semicolon, as the macros end with one. The
// choice is made once per pixel for the whole colour: source (200, 200, 200) is lighter than (100,
// 100, 120) by luminance, so the lighter kernel moves all three samples and the darker kernel
// leaves all three.
BN_COLOUR_PAIR_KERNELS(RefBNLighterColor, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNLighterColor, Deep, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNLighterColor, Float, float)
BN_COLOUR_PAIR_KERNELS(RefBNDarkerColor, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNDarkerColor, Deep, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNDarkerColor, Float, float)

void RefBNLighterColorCMYK(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm, void* dy,
                           void* dk, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes, int32_t maskRowBytes);
// All four planes feed the comparison and all four move together, K included, so the result does
// not mix inks from two colours by plane. One stride serves the four source planes and another the
// four destination planes.
void RefBNLighterColorCMYKDeep(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm,
                               void* dy, void* dk, const void* mask, int32_t rows, int32_t columns,
                               int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// The arguments match RefBNLighterColorCMYK exactly, so swapping the two by mistake compiles and
// just reverses the choice.
void RefBNDarkerColorCMYK(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm, void* dy,
                          void* dk, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes, int32_t maskRowBytes);
void RefBNDarkerColorCMYKDeep(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm,
                              void* dy, void* dk, const void* mask, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// L alone decides. A source with L 180 over a destination with L 120 moves L, a and b towards the
// source, however far apart the a and b values are.
void RefBNLighterColorLAB(const void* l, const void* a, const void* b, void* dl, void* da, void* db, const void* mask,
                          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                          int32_t maskRowBytes);
void RefBNLighterColorLABDeep(const void* l, const void* a, const void* b, void* dl, void* da, void* db,
                              const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t maskRowBytes);
// The same rule with the test reversed: source L 180 over 120 leaves the pixel as it is, and the a
// and b samples are left with it.
void RefBNDarkerColorLAB(const void* l, const void* a, const void* b, void* dl, void* da, void* db, const void* mask,
                         int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                         int32_t maskRowBytes);
void RefBNDarkerColorLABDeep(const void* l, const void* a, const void* b, void* dl, void* da, void* db,
                             const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t dstRowBytes, int32_t maskRowBytes);

// ---- Arithmetic, threshold, ratio and channel kernels ---------------------------

/// d = clamp((s + d) / (scale / 1000) + offset); scale must be positive.
void RefBNAddRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                  int16_t scale, int16_t offset);
/// d = clamp((d - s) / (|scale| / 1000) + offset), truncated; scale must not be 0.
void RefBNSubtractRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes, int16_t scale, int16_t offset);
// The scale is in thousandths at this depth too. Destination 20000, source 8000, scale 2000 and
// offset 100 give 12000 / 2 + 100 = 6100; with the planes exchanged the sum is -5900 and clamps to
// 0. Scale -2000 acts like 2000, as its sign is dropped, and 0 would divide by zero.
void RefBNSubtractRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes, int16_t scale, int16_t offset);
// A bitwise operation with no scaling: 0xF0 with 0x3C gives 0xCC. Equal samples give 0, and
// applying the same source twice restores the destination.
void RefBNXorRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes);
/// d = 255 d / s through pDivTable (needs InitBottlenecks); calls CWaitFinished first.
void CDivideRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes);
/// Full where s >= level (inverted: where s < level), else 0.
void RefBNThresholdRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes, int32_t level, uint8_t invert);
// Full is 32768 here. With level 16384, a sample of 16383 gives 0 and 16384 gives 32768; inverting
// exchanges the two. The level itself counts as above, and the old destination has no influence on
// the result.
void RefBNThresholdRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                            int32_t dstRowBytes, int32_t level, uint8_t invert);
void RefBNThresholdRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t dstRowBytes, float level, uint8_t invert);
/// 16-bit data to levels (2 or more) evenly spread over 0..32768.
void RefBNPosterizeRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                            int32_t dstRowBytes, uint16_t levels);
/// alphaA becomes max(alphaA, alphaB); the ratios rescale each side to it. The
/// flags are only ever set (to 1). The 8-bit member reads pDivTable.
void CMaxAlphaWithRatios(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows, int32_t columns,
                         int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes, int32_t* flagA,
                         int32_t* flagB);
// Because the flags are set but not cleared, the caller must zero them before the first call, and
// may then run several bands and read one combined answer. alphaA is overwritten with the maximum,
// so anything that needs its old values must read them first. Both ratio planes share one stride.
void CMaxAlphaWithRatiosDeep(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows,
                             int32_t columns, int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes,
                             int32_t* flagA, int32_t* flagB);
// The 16-bit and float members do not read pDivTable, so InitBottlenecks matters for the 8-bit one
// alone. All five planes and strides follow the float rule, with the strides still given in bytes.
void CMaxAlphaWithRatiosFloat(void* alphaA, const void* alphaB, void* ratioA, void* ratioB, int32_t rows,
                              int32_t columns, int32_t alphaARowBytes, int32_t alphaBRowBytes, int32_t ratioRowBytes,
                              int32_t* flagA, int32_t* flagB);
/// d = d * s / 255 for pixels step apart. The 8-bit member counts everything
/// in bytes; the others count the destination's stride and step in samples.
void RefBNStepMultiplyRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowStride, int32_t srcStep, int32_t dstStep);
// Units differ between the two sides: for 100 interleaved pixels of four 16-bit samples,
// dstRowStride is 400 and dstStep is 4, not 800 and 8, while the 8-bit source counts bytes.
// Destination 30000 with source 51 gives 6000.
void RefBNStepMultiplyRect8By16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowStride, int32_t srcStep, int32_t dstStep);
// The source byte acts as a fraction of 255, so destination 0.5 with source 51 gives 0.1. With
// dstStep 4 a call scales one sample per pixel; the remaining channels need calls of their own
// with dst moved on by a sample.
void RefBNStepMultiplyRect8By32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowStride, int32_t srcStep, int32_t dstStep);
/// Three 16-bit factors, 32768 = 1.0.
struct BNXYZFactors {
  // Unsigned, because 1.0 is 32768 and would be negative as a signed 16-bit number. 16384 halves a
  // sample, and the type has room for factors just below 2.0. The struct is passed by value, so
  // its field order and size are part of the binary interface.
  uint16_t x, y, z;
};
/// Interleaved pixels of four 16-bit samples; samples 1..3 (X, Y, Z) are scaled.
void RefBNMultiplyXYZFilter(void* pixels, int32_t rows, int32_t columns, int32_t rowBytes, BNXYZFactors factors);
/// (X, Y, Z) planes through a 3 x 3 matrix stored row by row.
void RefBNMultiplyXYZFilterFloat(const void* inX, const void* inY, const void* inZ, void* outX, void* outY,
                                 void* outZ, int32_t rows, int32_t columns, int32_t inRowBytes, int32_t outRowBytes,
                                 const float* matrix);

// ---- Hue, saturation, colour and luminosity -----------------------------------
// RGB members follow the PDF non-separable blend modes in fixed point (float:
// no clipping). Lab members work on the a and b planes only.

BN_COLOUR_PAIR_KERNELS(RefBNHueOnly, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNHueOnly, Deep, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNHueOnly, Float, float)
BN_COLOUR_PAIR_KERNELS(RefBNColorOnly, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNColorOnly, Deep, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNColorOnly, Float, float)
BN_COLOUR_PAIR_KERNELS(RefBNLuminosityOnly, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNLuminosityOnly, Deep, int32_t)
BN_COLOUR_PAIR_KERNELS_D(RefBNLuminosityOnly, Float, float)

void RefBNSatOnly(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,
                  int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// Takes the spread between the source's largest and smallest sample and gives it to the
// destination, whose hue and luminosity stay. A grey destination has no spread to stretch, so it
// stays grey.
void RefBNSatOnlyDeep(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,
                      int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);
// With no clipping step, a strong saturation on a very light or very dark destination can leave
// samples below 0 or above 1.0; callers that need the range must limit it themselves.
void RefBNSatOnlyFloat(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2,
                       const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                       int32_t maskRowBytes);
// Just the spread of the constant matters: (200, 50, 100) and (150, 0, 75) both spread over 150
// and give the same result.
void RefBNSatOnly2(int32_t v0, int32_t v1, int32_t v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,
                   int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes);
void RefBNSatOnly2Deep(int32_t v0, int32_t v1, int32_t v2, void* d0, void* d1, void* d2, const void* mask,
                       int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes);
// The constants are on the 1.0 scale, so a spread worked out from 8-bit values must be divided by
// 255 first; the result is not clipped.
void RefBNSatOnly2Float(float v0, float v1, float v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,
                        int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes);

// Declares the masked and constant forms, with int32_t constants at both depths. The L plane is
// not an argument, so these kernels cannot change lightness.
#define BN_LAB_KERNELS(Name, Suffix)                                                                               \
  void Name##Suffix(const void* sa, const void* sb, void* da, void* db, const void* mask, int32_t rows,            \
                    int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes);              \
  void Name##2##Suffix(int32_t va, int32_t vb, void* da, void* db, const void* mask, int32_t rows, int32_t columns, \
                       int32_t dstRowBytes, int32_t maskRowBytes);
// The empty second argument leaves the suffix out, giving RefBNLabHueOnly and RefBNLabHueOnly2.
// The macro has no unmasked form, which is why the two hue kernels ending in 3 are written out
// below; saturation has none.
BN_LAB_KERNELS(RefBNLabHueOnly, )
BN_LAB_KERNELS(RefBNLabHueOnly, Deep)
BN_LAB_KERNELS(RefBNLabSatOnly, )
BN_LAB_KERNELS(RefBNLabSatOnly, Deep)
void RefBNLabHueOnly3(const void* sa, const void* sb, void* da, void* db, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes);
// With no mask, the result replaces a and b over the whole rectangle. Both strides are bytes and
// are halved to step 16-bit samples.
void RefBNLabHueOnly3Deep(const void* sa, const void* sb, void* da, void* db, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes);

/// Saturate and desaturate in place through a mask; they call CWaitFinished first.
void RefBNSaturate(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                   int32_t maskRowBytes);
// The three planes are read and written in place and share one stride, so a caller who needs the
// old colours must copy them first. The mask is 16-bit.
void RefBNSaturateDeep(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                       int32_t maskRowBytes);
void RefBNDesaturate(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                     int32_t maskRowBytes);
// Its signature is the same as that of RefBNSaturateDeep, so the two can be exchanged through one
// pointer type, and a mix-up shows in the picture, not at compile time.
void RefBNDesaturateDeep(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns,
                         int32_t rowBytes, int32_t maskRowBytes);
void CLabSaturate(void* a, void* b, const void* mask, int32_t rows, int32_t columns, int32_t abRowBytes,
                  int32_t maskRowBytes);
// Works without L, on a and b in place, sharing abRowBytes; the 16-bit mask has its own stride.
void CLabSaturateDeep(void* a, void* b, const void* mask, int32_t rows, int32_t columns, int32_t abRowBytes,
                      int32_t maskRowBytes);
void CGrayDesaturate(void* gray, const void* mask, int32_t rows, int32_t columns, int32_t grayRowBytes,
                     int32_t maskRowBytes);
// One plane is changed in place, so there is a single stride beside the mask's; both are in bytes
// and halved, as plane and mask are 16-bit.
void CGrayDesaturateDeep(void* gray, const void* mask, int32_t rows, int32_t columns, int32_t grayRowBytes,
                         int32_t maskRowBytes);

}  // extern "C"
