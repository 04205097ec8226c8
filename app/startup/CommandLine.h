// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's command line, read ahead of Qt's start, so --help and --version answer on a machine
// without a display. --data-folder is what the menu entry uses: a desktop entry cannot choose a
// working directory, and the program keeps all its files in the one it is started in.

#include <cstdio>
#include <string>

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

} // namespace startup
