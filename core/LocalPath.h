#pragma once

#include <QStringView>

namespace LocalPath {

// Whether an address names a file on this machine rather than a web address: a path from the
// root ("/srv/site", "\dossier"), a share ("\\serveur\site") or a drive letter as Windows writes
// it ("C:", "C:\site", "c:/site"). The browser opens such an address as a file, and the walk then
// lets its pages lead to other local files.
bool isAbsolute(QStringView address);

} // namespace LocalPath
