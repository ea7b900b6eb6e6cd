// QuickViewerRules.h - the download dialog's small decisions that need no widget.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_QUICKVIEWERRULES_H
#define FETCHORA_DIALOG_QUICKVIEWER_QUICKVIEWERRULES_H

#include "fetchora/engine/PtQuixSource.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace QuickViewerRules {

// A folder or file name of more than 60 characters as its first 29, "..",
// and its last 29; shorter names whole.
QString shortenName(const QString& name);

// Sorts the sources by display name (units compared exactly) and appends
// "#1", "#2", ... to each name of a run of equal names; a lone name keeps its
// text.
void sortAndNumber(std::vector<PtQuixSource>& sources);

// The angle after a quarter turn left (-90) or right (+90), brought back into
// -359..359 with the sign of the angle kept.
int rotatedAngle(int angle, bool left);

// With the small-screen restriction, the Advanced mode needs an available
// area of at least 1024 x 768; below that the Standard mode is used.
int modeForScreen(int mode, bool smallScreenRestriction, const QSize& available);
bool advancedFitsScreen(bool smallScreenRestriction, const QSize& available);

// The descriptor of the launch device handed to another application: "V|",
// "C|", "M|" or "S|" and the identifier for a volume, camera, mobile or
// scanner (types compared without case), "V|_" for any other type; at most
// 254 units.
QString handOffDescriptor(const QString& devType, const QString& priDevId);

// A launch identifier of a "volume" loses one trailing double quote.
QString cleanLaunchDeviceId(const QString& devType, const QString& priDevId);

// The download folder: the launch folder, else the stored one, when it is an
// absolute path of an existing folder (after cleaning); a launch folder that
// does not exist yet is kept (the download makes it); else the pictures
// folder given. Relative paths and paths of something other than a folder
// are never used.
QString resolveTargetFolder(const QString& launchTarget, const QString& storedTarget,
                            const QString& picturesFolder);

// The text with its placeholders ("%1" ... "%99") filled in the order they
// appear: the first value takes the first placeholder, whatever its number,
// the next value the next one; text put in is never read again. Placeholders
// past the last value stay.
QString fillInOrder(const QString& text, const QStringList& values);

// The device descriptor handed to another application: "V|" + id for a
// volume, "C|" camera, "M|" mobile, "S|" scanner (type compared without
// regard to case), "V|_" for any other type.
QString deviceDescriptor(const QString& devType, const QString& priDevId);

// The status line's counts and texts: D displayed, N checked, K duplicates,
// S the size text (empty without size). mode 1 is Standard. Returns false
// when the status stays as it is.
bool importStatusText(unsigned int displayed, unsigned int checked, int duplicates,
                      const QString& sizeText, int mode, bool noDeviceSelected, QString& out);

} // namespace QuickViewerRules

#endif
