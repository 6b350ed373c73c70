#pragma once
// Short type names: one name per type identification, read from a small text
// file beside the program whose name is text 298. The Kompakt and LogNeu
// views and the process image show them.
#include <QString>
#include <QStringView>
#include <array>

#include "core/AllgVar.h"

namespace telebench {

constexpr int kKurzTypZeilenMax = 256;  // only this many lines are read
constexpr int kKurzTypNameMax = 255;    // longer names are cut

// Reads the lines "type;name;" of a short type-name file with separator tz.
// Lines without a second field or with a first field that is not a number
// 0..255 are skipped; all names are cleared first.
void ReadShortTypNames(QStringView text, QChar tz, std::array<QString, 256>& namen);

// Loads av.KurzTyp from ProgDir + text 298 (all empty when the file is
// missing). Run whenever the language is set up.
void LoadShortTypNames(T_AllgVar& av);

// The short name of type t, or text 70, the number and two blanks.
QString ShortTypName(const T_AllgVar& av, int t);

}  // namespace telebench
