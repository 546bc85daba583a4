/*
 * Judges an address by its first three characters at most, without looking at the disk.
 */
#include "LocalPath.h"

namespace LocalPath {

bool isAbsolute(QStringView address)
{
    if (address.startsWith(u'/') || address.startsWith(u'\\')) {
        return true;
    }
    const bool driveLetter = address.size() >= 2 && address[0].unicode() < 128
        && address[0].isLetter() && address[1] == u':';
    // "C:site" is refused: a separator must follow the colon.
    return driveLetter && (address.size() == 2 || address[2] == u'\\' || address[2] == u'/');
}

} // namespace LocalPath
