// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

// The locale of everything the program writes for the user to read, in its windows, reports and
// pictures: every text of the program is Russian, so its dates and numbers are too, whatever the
// system's locale says. Data handed to other programs (the clipboard's points, CSV) follows the
// system's locale instead, as the program that takes it will.
inline QLocale russianLocale() {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian;
}
