// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own data folder: made and entered at start, with the report template copied in.

#include <QString>

class UiSeams;

namespace startup {

// $XDG_DATA_HOME/grafiki, or ~/.local/share/grafiki without it.
QString defaultDataFolder();
// The report template the installation put beside the program (share/grafiki/Data/Source.doc
// under the prefix of the program's own folder), found from where the program runs.
QString installedTemplate();

// Makes the folder (and its parents) and makes it the working directory. Empty when done, else
// the reason in Russian, and the working directory stays unchanged.
QString enterDataFolder(const QString& folder);
// Copies the template into the working directory's Data/Source.doc when none is there; one that
// is there is the user's and stays. Nothing to copy is no fault: the report says so when asked
// for. Empty when done, else the reason in Russian.
QString copyTemplateIfMissing(const QString& templatePath);

// Both, as the program starts with --data-folder: a folder it cannot enter is an error shown
// through the seams and false (the program must not scatter its files elsewhere); a template it
// cannot copy is a message, and the program goes on.
bool enterDataFolderOrSay(UiSeams& seams, const QString& folder, const QString& templatePath);

} // namespace startup
