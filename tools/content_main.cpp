// vertigon-content: writes the game's meshes, textures, sounds, levels and
// lighting programs into a data folder (default "data"). The output depends on
// nothing but this source, so running it again gives the same files.
#include "chapterfile.h"
#include "contentmeshes.h"
#include "contentsounds.h"
#include "contenttextures.h"
#include "editedlevels.h"
#include "levelbuilder.h"
#include "levels.h"
#include "lightingprograms.h"
#ifdef VERTIGON_TOWER_CHECK
#include "towerrules.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

// This is true only when stat succeeds and the path is a directory. A plain file with the folder's
// name gives false, so main then tries mkdir, which fails.
bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --edited FOLDER: where the editor's levels are kept (default tools/edited-levels).
    std::string edited = content::editedLevelsFolder();
    // The bound i + 1 < size ensures "--edited" has a value. Only the first such pair is taken,
    // and both words are erased. For example, {"--edited", "x", "out"} leaves {"out"} with edited
    // set to "x". A trailing "--edited" with no value stays in args.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--edited") {
            edited = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    // Levels saved in the game's editor go back into the source before the next run.
    if (args.size() == 2 && args[0] == "--take-edited") {
        const int kept = content::takeEditedLevels(args[1], content::designLevels(), edited);
        // A negative count means the level count in world.txt could not be read. Nothing is
        // reported as kept.
        if (kept < 0) {
            std::fprintf(stderr, "vertigon-content: cannot read the level count in %s/world.txt\n", args[1].c_str());
            return EXIT_FAILURE;
        }
        std::printf("vertigon-content: %s holds %d edited levels\n", edited.c_str(), kept);
        return EXIT_SUCCESS;
    }
    // Two or more leftover words print the usage and fail. A lone -h or --help prints the same
    // text and succeeds.
    if (args.size() > 1 || (args.size() == 1 && (args[0] == "-h" || args[0] == "--help"))) {
        std::fprintf(stderr,
                     "usage: vertigon-content [--edited FOLDER] [output-folder]   (default: data)\n"
                     "       vertigon-content [--edited FOLDER] --take-edited DATA\n"
                     "The editor's levels are kept in FOLDER (default: tools/edited-levels).\n");
        return args.size() == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const std::string folder = args.size() == 1 ? args[0] : "data";
    // An existing folder is used as it is. Otherwise mkdir creates only the last component of the
    // path, with mode 0755.
    if (!isFolder(folder) && mkdir(folder.c_str(), 0755) != 0) {
        std::fprintf(stderr, "vertigon-content: cannot create folder %s\n", folder.c_str());
        return EXIT_FAILURE;
    }

    // The levels are built once and checked before any file is written. The same vector is then
    // written by writeLevels.
    const std::vector<content::Level> levels = content::designLevels();
    content::validateLevels(levels);
#ifdef VERTIGON_TOWER_CHECK
    content::checkTowerAsTheGameReadsIt(levels);
#endif

    content::writeAllMeshes(folder);
    content::writeAllTextures(folder);
    content::writeAllSounds(folder);
    content::writeLevels(folder, levels);
    content::writeChapters(folder);
    // This runs after writeLevels has filled the folder. Its count only decides whether the second
    // message is printed.
    const int editedCount = content::applyEditedLevels(folder, edited);
    content::writeLightingPrograms(folder);
    std::printf("vertigon-content: wrote meshes, textures, sounds, %zu levels, their chapters and lighting programs to %s\n",
                levels.size(), folder.c_str());
    if (editedCount > 0)
        std::printf("vertigon-content: %d levels from the editor, kept in %s\n", editedCount, edited.c_str());
    return EXIT_SUCCESS;
}
