// vertigon-check: reads a tower as the game does and says, one line each, what would go
// wrong in it. Exit status 0 when the tower is sound, 1 when it has problems, 2 when it
// cannot be read.

#include "characters/tower_check.h"

#include <cstdio>
#include <string>

namespace {
const char* const DefaultFolder = "data";
}

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: vertigon-check [DATA_FOLDER]   (default: %s)\n", DefaultFolder);
        return argc == 2 ? CheckExitSound : CheckExitUnreadable;
    }
    const std::string folder = argc == 2 ? argv[1] : DefaultFolder;
    const TowerCheck check = checkTowerFolder(folder);
    for (const CheckFinding& finding : check.findings)
        std::printf("%s\n", describeFinding(finding).c_str());
    if (!check.readable)
        std::printf("%s: the tower cannot be read\n", folder.c_str());
    else if (check.sound())
        std::printf("%s: the tower is sound\n", folder.c_str());
    else
        std::printf("%s: %d %s\n", folder.c_str(), check.problemCount(),
                    check.problemCount() == 1 ? "problem" : "problems");
    return checkExitStatus(check);
}
