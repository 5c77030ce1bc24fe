// vertigon-content: writes the game's meshes, textures, sounds, levels and
// lighting programs into a data folder (default "data"). The output depends on
// nothing but this source, so running it again gives the same files.
#include "contentmeshes.h"
#include "contentsounds.h"
#include "contenttextures.h"
#include "levelbuilder.h"
#include "levels.h"
#include "lightingprograms.h"
#ifdef VERTIGON_TOWER_CHECK
#include "towerrules.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: vertigon-content [output-folder]   (default: data)\n");
        return argc == 2 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const std::string folder = argc == 2 ? argv[1] : "data";
    if (!isFolder(folder) && mkdir(folder.c_str(), 0755) != 0) {
        std::fprintf(stderr, "vertigon-content: cannot create folder %s\n", folder.c_str());
        return EXIT_FAILURE;
    }

    const std::vector<content::Level> levels = content::designLevels();
    content::validateLevels(levels);
#ifdef VERTIGON_TOWER_CHECK
    content::checkTowerAsTheGameReadsIt(levels);
#endif

    content::writeAllMeshes(folder);
    content::writeAllTextures(folder);
    content::writeAllSounds(folder);
    content::writeLevels(folder, levels);
    content::writeLightingPrograms(folder);
    std::printf("vertigon-content: wrote meshes, textures, sounds, %zu levels and lighting programs to %s\n",
                levels.size(), folder.c_str());
    return EXIT_SUCCESS;
}
