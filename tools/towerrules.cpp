/*
 * Checks generated levels by writing them and every mesh into a fresh temporary folder, running
 * the game's tower check on it, and deleting the folder. It then prints each finding marked as a
 * problem and exits with failure when the tower is not sound.
 */
#include "towerrules.h"

#include "contentmeshes.h"

#include "check/tower_reader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace content {

void checkTowerAsTheGameReadsIt(const std::vector<Level>& levels) {
    namespace fs = std::filesystem;
    std::error_code error;
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so scratch names the
    // created folder afterwards.
    std::string scratch = (fs::temp_directory_path(error) / "vertigon-content-XXXXXX").string();
    if (error || mkdtemp(scratch.data()) == nullptr) {
        std::fprintf(stderr, "vertigon-content: cannot make a scratch folder to check the tower in\n");
        std::exit(EXIT_FAILURE);
    }
    writeLevels(scratch, levels);
    writeAllMeshes(scratch);
    const TowerCheck check = checkTowerFolder(scratch);
    fs::remove_all(scratch, error);

    for (const CheckFinding& finding : check.findings) {
        if (finding.problem) {
            std::fprintf(stderr, "vertigon-content: %s\n", describeFinding(finding).c_str());
        }
    }
    if (!check.sound()) {
        std::fprintf(stderr, "vertigon-content: the tower check found %d problems; nothing written\n",
                     check.problemCount());
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace content
