#pragma once

// The program's command line and its own data folder. The command line is read before Qt starts,
// so --help and --version answer on a machine without a display. --data-folder is what the menu
// entry uses: a desktop entry cannot choose a working directory, and the program keeps all its
// files in the one it was started in.

#include <QString>

#include <cstdio>
#include <string>

class UiSeams;

namespace startup {

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    bool dataFolder = false;
    // --server: the server library to open at start (a postgresql:// URI or a service name).
    std::string server;
    // The program's name as started, for the texts.
    std::string program;
    // The argument not understood, when refused.
    std::string refused;
};

// Qt's own options (-platform, -style, …) are left for QApplication.
CommandLine readCommandLine(int argc, const char* const argv[]);
// Prints the help, the version or the refusal (UTF-8, whatever the locale) and gives the exit code.
int answerCommandLine(const CommandLine& command, std::FILE* out, std::FILE* err);

// $XDG_DATA_HOME/grafiki, or ~/.local/share/grafiki without it.
QString defaultDataFolder();
// The report template the installation put beside the program (share/grafiki/Data/Source.doc
// under the prefix of the program's own folder), found from where the program runs.
QString installedTemplate();

// Makes the folder (and its parents) and makes it the working directory. Empty when done, else
// the reason in Russian, and the working directory stays as it was.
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
