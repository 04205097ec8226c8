// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/CommandLine.h"

#include "app/BuildInfo.h"

#include <array>
#include <string_view>

namespace startup {

namespace {

// Sorts the program's arguments into a CommandLine and prints the answer for the actions that end
// the program early. readCommandLine walks argv once, taking the program's own options first and
// looking up the rest in the table of Qt options, whose entries are stepped over. What neither
// side knows becomes a refusal. answerCommandLine then turns the resulting action into text on one
// of two streams and an exit code.
struct QtOption {
    std::string_view name;
    // True when the next argument may be this option's value, so the reader has to step over it as
    // well.
    bool takesValue;
};

// What QGuiApplication, its X11 platform and QApplication take from the command line. Qt accepts
// each with one dash or two, and a value after a blank or (some of them) after "=".
constexpr std::array kQtOptions{
    QtOption{"platform", true},
    QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},
    QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true},
    QtOption{"geometry", true},
    QtOption{"qwindowtitle", true},
    QtOption{"title", true},
    QtOption{"qwindowicon", true},
    QtOption{"icon", true},
    QtOption{"session", true},
    QtOption{"display", true},
    QtOption{"name", true},
    QtOption{"style", true},
    QtOption{"stylesheet", true},
    QtOption{"qmljsdebugger", true},
    QtOption{"reverse", false},
    QtOption{"widgetcount", false},
    QtOption{"nograb", false},
    QtOption{"dograb", false},
    QtOption{"sync", false},
};

// Gives the table entry for an argument, or null when Qt has no such option. The entry lives in
// the constexpr table, so the pointer stays valid.
const QtOption* qtOption(std::string_view arg) {
    // A lone "-" is too short to name an option, so it ends up refused.
    if (arg.size() < 2 || arg[0] != '-') return nullptr;
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    // Without "=", find gives npos and substr keeps the whole text: "-style=fusion" and "--style"
    // both give "style".
    const std::string_view name = arg.substr(0, arg.find('='));
    for (const QtOption& option : kQtOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// Keeps what follows the last slash: "/usr/bin/grafiki" gives "grafiki". A null or empty argv[0]
// falls back to the fixed name.
std::string programName(const char* argv0) {
    const std::string_view path = argv0 && *argv0 ? argv0 : "grafiki";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

// The first help, version or unknown argument ends the reading, so with "--bogus --help" the
// refusal wins. The strings are copied out of argv.
CommandLine readCommandLine(int argc, const char* const argv[]) {
    CommandLine command;
    command.program = programName(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            command.action = CommandLine::Action::Help;
            return command;
        }
        if (arg == "--version") {
            command.action = CommandLine::Action::Version;
            return command;
        }
        if (arg == "--data-folder") {
            command.dataFolder = true;
        } else if (arg == "--server" && i + 1 < argc && *argv[i + 1]) {
            // Steps over the value so that it is not read as an option. With the value missing or
            // empty the branch is not taken, and "--server" is refused, as the Qt table lacks it.
            // Given twice, the last one wins.
            command.server = argv[++i];
        } else if (arg.starts_with("--server=") && arg.size() > 9) {
            // "--server=" is 9 characters long, so the rest is the value; the size check above
            // keeps it from being empty.
            command.server = std::string(arg.substr(9));
        } else if (const QtOption* option = qtOption(arg)) {
            // A value after a blank belongs to the option, not to us.
            if (option->takesValue && arg.find('=') == std::string_view::npos && i + 1 < argc) ++i;
        } else {
            command.action = CommandLine::Action::Refuse;
            command.refused = std::string(arg);
            return command;
        }
    }
    return command;
}

int answerCommandLine(const CommandLine& command, std::FILE* out, std::FILE* err) {
    const std::string& p = command.program;
    switch (command.action) {
    case CommandLine::Action::Run:
        return 0;
    case CommandLine::Action::Version:
        // GRAFIKI_VERSION has to be a string literal, as it is joined to its neighbours at compile
        // time.
        std::fputs(("Графики (Построение графиков), версия " GRAFIKI_VERSION "\n"
                    "Лицензия GPL-3.0-or-later: GNU GPL версии 3 или более поздней\n"
                    "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                    "Это свободная программа: её можно изменять и распространять.\n"
                    "Нет никаких гарантий в пределах, допускаемых законом.\n"),
                   out);
        return 0;
    case CommandLine::Action::Help:
        std::fputs(("Использование: " + p + " [ПАРАМЕТР]\n").c_str(), out);
        std::fputs("Графики: построение двух графиков на плоскости и их хранение в базе данных.\n"
                   "\n"
                   "Без параметров программа хранит базу DB_Grafiki.mdb, папку «Backup copies»\n"
                   "и шаблон отчёта Data/Source.doc в папке, из которой её запустили.\n"
                   "\n"
                   "Параметры:\n"
                   "  --data-folder  работать в своей папке данных: $XDG_DATA_HOME/grafiki\n"
                   "                 (без XDG_DATA_HOME ~/.local/share/grafiki); при первом запуске\n"
                   "                 папка создаётся и в неё кладётся шаблон отчёта, а шаблон,\n"
                   "                 который там уже есть, остаётся; так программу запускает меню\n"
                   "  --server URI   открыть общую библиотеку графиков на сервере PostgreSQL:\n"
                   "                 postgresql://пользователь@сервер:порт/база или имя службы\n"
                   "                 из pg_service.conf; пароль берётся из ~/.pgpass\n"
                   "  -h, --help     показать эту справку и выйти\n"
                   "  --version      показать версию и выйти\n"
                   "\n"
                   "Принимаются и параметры Qt, например -platform или -style.\n",
                   out);
        return 0;
    case CommandLine::Action::Refuse:
        // A refusal goes to err and gives 2, which a script can tell from the 0 of help and
        // version.
        std::fputs((p + ": неизвестный параметр «" + command.refused + "»\n").c_str(), err);
        std::fputs(("Список параметров: " + p + " --help\n").c_str(), err);
        return 2;
    }
    // Reached only if action holds a value outside the enumeration, since every case above
    // returns.
    return 2;
}

} // namespace startup
