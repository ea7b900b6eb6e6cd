//===- tools/road/RoadFixtures.h - Folders of photos for the road tests ---===//
//
// The generated folders the programs are driven on, made at test time with
// the distribution's tools (ImageMagick, exiftool, ffmpeg): real JPEGs with
// EXIF (camera, date, orientation, an embedded thumbnail) and keywords, a
// TIFF, a PNG, a PDF, a movie with sound, a raw with its sidecar, a
// read-only photo and a file whose name is not UTF-8; and a memory card's
// DCIM folder for the download program.
//
// Each photo is half one plain colour of its own (its signature, which a
// test finds on the screen to tell that photo's picture is drawn) and half a
// pattern (so that a shown photo can be told from a flat area).
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADFIXTURES_H
#define TOOLS_ROAD_ROADFIXTURES_H

#include <string>
#include <vector>

#include "tools/road/RoadScreen.h"

namespace road {

struct Photo {
  std::string name;  // file name in the folder
  std::string path;
  Rgb signature;     // its plain half's colour
  std::string keyword;
};

struct PhotoFolder {
  std::string path;
  std::vector<Photo> photos;       // the JPEGs, in name order
  std::vector<std::string> others; // the other files' names
};

/// The plain colours of the mixed folder's TIFF (scan.tif, half plain and
/// half a pattern, as the photos) and PDF (letter.pdf, a page of that
/// colour with a darker square).
extern const Rgb kScanColour;
extern const Rgb kLetterColour;
/// The plain colours of the mixed folder's photo that no one may write
/// (locked.jpg, mode 0444) and of the one whose name is not UTF-8
/// (caf\xe9.jpg, its é a Latin-1 byte).
extern const Rgb kLockedColour;
extern const Rgb kCafeColour;
/// The plain colours of the left halves of the mixed folder's PNG
/// (logo.png), movie (clip.mp4, its right half moving) and raw
/// (IMG_0100.dng).
extern const Rgb kLogoColour;
extern const Rgb kClipColour;
extern const Rgb kRawColour;

/// The signature colours, far from one another and from grey, white and the
/// selection's blue.
const std::vector<Rgb>& SignatureColours();

/// The stars a person counts under photo P's thumbnail in SHOT (a browser
/// window's picture): the row below the picture, as wide as the cell's
/// rating pill; each star is a dark run at least 4 pixels wide across its
/// middle (the dots of empty places are narrower). -1 when P is not shown.
int StarsUnder(const Image& shot, const Photo& p);

/// Makes a JPEG of WIDTH x HEIGHT at PATH: its left half COLOUR, its right
/// half a pattern. Throws std::runtime_error when the tools fail.
void MakePhoto(const std::string& path, Rgb colour, int width = 640, int height = 480, int seed = 1);

/// The transforms that store a picture so that EXIF orientation N (1 to 8)
/// shows it upright, as ImageMagick arguments: "-rotate -90" for 6.
std::vector<std::string> StoredFor(int orientation);

/// Makes UPRIGHT, a PNG of WIDTH x HEIGHT in four quarters that no turn or
/// mirror maps onto themselves (top left COLOUR, top right black, bottom
/// left white, bottom right a pattern), and at PATH a camera JPEG of it
/// stored turned so that its EXIF ORIENTATION (1 to 8) turns it back, with
/// an embedded thumbnail stored the same way. Throws std::runtime_error
/// when the tools fail.
void MakeOrientedPhoto(const std::string& path, const std::string& upright, int orientation, Rgb colour,
                       int width = 1200, int height = 800, int seed = 1);

/// Makes FOLDER with eight such photos, orient-1.jpg to orient-8.jpg, the
/// Nth tagged with orientation N and the Nth signature colour, their
/// upright pictures as UPRIGHTS/orient-N.png.
PhotoFolder MakeOrientedFolder(const std::string& folder, const std::string& uprights);

/// Makes FOLDER with raws laid out as cameras write them, each holding a
/// camera JPEG (MakePhoto's picture of its signature colour, from the
/// ninth colour on) and sensor data cut short, as a card pulled too early
/// leaves them: CRW_0001.CRW (a PowerShot's CIFF heap whose only picture is
/// its 160 x 120 ThumbnailImage record), IMG_0002.CR2 (a CR2's TIFF
/// directories: the full JPEG, a thumbnail, lossless sensor data) and
/// PHONE_0003.dng (a phone's small DNG: an RGB thumbnail, a JPEG preview).
/// Throws std::runtime_error when the tools fail.
std::vector<Photo> MakeCameraRaws(const std::string& folder);

/// Makes FOLDER/CRW_0004.CRW: a PowerShot's CIFF heaps with no picture
/// record and sensor data cut short, so that nothing in it can be drawn.
/// Its signature is black: it has none.
Photo MakePictureLessCrw(const std::string& folder);

/// Makes FOLDER with COUNT photos (photo-01.jpg ...; at most as many as there
/// are signature colours) and, when MIXED, the other kinds of file. Throws
/// std::runtime_error when the tools fail.
PhotoFolder MakePhotoFolder(const std::string& folder, int count, bool mixed);

/// Makes a memory card at ROOT: DCIM/100ROAD with COUNT camera JPEGs.
/// Returns their paths.
std::vector<std::string> MakeCard(const std::string& root, int count);

/// Whether SHOT (a download dialog's picture) shows the first COUNT signature
/// colours, each as a thumbnail-sized area: the photos of a MakeCard card.
bool ShowsCardThumbnails(const Image& shot, size_t count);

/// A wrapper (Program's WRAPPER) that runs a program with the folder CARD
/// mounted where the desktop mounts removable media (/media/$USER/ROADCARD),
/// in a mount namespace of the program's own: the download program lists it
/// as a card reader's volume, and nothing of it is seen outside the test.
std::vector<std::string> OnCard(const std::string& card);
/// Whether this machine gives the tests private mount namespaces (unshare
/// -m as root for another user, else unshare -Urm).
bool CanMountPrivately();

/// The value exiftool reads for TAG (as "-XMP:Rating"), "" when none.
std::string ExifTag(const std::string& path, const std::string& tag);

/// The file's SHA-256 in hex, "" when it cannot be read.
std::string Sha256(const std::string& path);

}  // namespace road

#endif
