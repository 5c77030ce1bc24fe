/*
 * Turns the command line into LaunchOptions and builds the usage text. Arguments after the program
 * name are read left to right, and the first refused one sets error and ends the scan, so later
 * arguments are never looked at.
 */
#include "app/launch_options.h"

#include <cstring>

LaunchOptions parseLaunchOptions(int argc, const char* const* argv)
{
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--climb") == 0)
            options.climb = true;
        else if (std::strcmp(arg, "--edit") == 0)
            options.edit = true;
        else if (std::strcmp(arg, "--replay") == 0) {
            // A bare "--replay" takes the next argument as its file and is refused when none is
            // left or it is empty. "--replay=" with nothing after the sign is not caught here: it
            // falls through to the unknown-option branch.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                options.error = "option '--replay' needs a file";
                break;
            }
            // The pre-increment consumes the file name, so the loop does not read it again as an
            // option.
            options.replay = argv[++i];
        } else if (std::strncmp(arg, "--replay=", std::strlen("--replay=")) == 0 && arg[std::strlen("--replay=")] != '\0')
            options.replay = arg + std::strlen("--replay=");
        else if (std::strcmp(arg, "--notice") == 0 && i + 1 < argc)
            options.notice = argv[++i];
        else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
            options.help = true;
        else {
            // A "--notice" given last, with no text after it, also lands here and is reported as
            // unknown.
            options.error = std::string("unknown option '") + arg + "'";
            break;
        }
    }
    return options;
}

std::string launchUsage(const std::string& program)
{
    return "Usage: " + program + " [--climb | --edit | --replay FILE]\n"
           "       " + program + " --export-tower DIR FILE [--force] | --import FILE\n"
           "Climb the tower of levels in data/ of the working folder. The game opens on its\n"
           "title screen; its options are kept in ${XDG_CONFIG_HOME:-~/.config}/vertigon/settings.ini.\n"
           "\n"
           "  --climb     start the climb at once, without the title screen\n"
           "  --edit      open the level editor at once\n"
           "  --replay FILE\n"
           "              watch a kept climb (data/replays/*.replay), then the title screen\n"
           "  --export-tower DIR FILE\n"
           "              write the tower in DIR as the tower file FILE (.vtower) after the tower\n"
           "              check; a tower with problems only with --force\n"
           "  --import FILE\n"
           "              take in the tower file FILE as a tower of its own in\n"
           "              ${XDG_DATA_HOME:-~/.local/share}/vertigon/towers\n"
           "  -h, --help  show this help and exit\n";
}
