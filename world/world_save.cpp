#include "world/world.h"

#include "world/recovery_set.h"
#include "world/tower_save.h"

#include <cstdio>
#include <filesystem>

#include <iostream>

// The tower's save as one change: what it writes, what it compares first, and what it
// keeps of the files it replaces or removes.

namespace {
const char* const ChangedOnDisk = "the file changed on disk since it was read";
}

SaveReport World::saveAll()
{
    SaveReport report;
    const std::string unfinished = finishInterruptedSave(worldFileName);
    if (!unfinished.empty()) {
        report.notSaved.push_back({worldFileName, unfinished + "; nothing was saved"});
        return report;
    }
    const int32_t count = levelCount();
    const int32_t filesBefore = savedLevelCount;
    {
        std::vector<std::string> files{worldFileName, saveJournalPath(worldFileName)};
        for (int32_t k = 0; k < (count > filesBefore ? count : filesBefore); ++k)
            files.push_back(levelFileName(k));
        removeLeftoverTemporaries(files);
    }

    // The level each file was read for, while that level is still in the tower.
    std::map<std::string, const Map*> readFor;
    for (const auto& level : levels) {
        if (!level->sourceFile.empty())
            readFor[level->sourceFile] = level.get();
    }
    // A file the save replaces is kept when its level left the tower (or it lies past the
    // old count, left over from an earlier tower) or when its level did not load whole.
    auto keepOf = [&](const std::string& file, int32_t k) {
        const auto reader = readFor.find(file);
        if (k >= filesBefore || reader == readFor.end())
            return TowerKeepRetired;
        return reader->second->loadProblem != LoadProblemNone ? TowerKeepDamaged : TowerKeepNone;
    };

    std::vector<TowerFileChange> changes;
    std::vector<std::string> compared{worldFileName};
    std::vector<Map*> written;
    for (int32_t k = 0; k < count; ++k) {
        Map& level = *levels[static_cast<size_t>(k)];
        if (!level.unsavedEdits)
            continue;
        changes.push_back({level.fileName, TowerFileReplace, keepOf(level.fileName, k), level.serialize()});
        if (k < filesBefore)
            compared.push_back(level.fileName);
        written.push_back(&level);
    }
    if (count != filesBefore) {
        changes.push_back({worldFileName, TowerFileReplace, TowerKeepNone, std::to_string(count) + "\n"});
        for (int32_t k = count; k < filesBefore; ++k) {
            changes.push_back({levelFileName(k), TowerFileRemove, TowerKeepRetired, ""});
            compared.push_back(levelFileName(k));
        }
    }
    if (changes.empty())
        return report;

    // Someone else's change on disk (a second window, a text editor, a checkout) wins over
    // the editor's copy in memory, which goes to the recovery folder.
    for (const std::string& file : compared) {
        const auto stamp = loadedFiles.find(file);
        if (stamp == loadedFiles.end() || changedSince(file, stamp->second))
            report.refused.push_back({file, ChangedOnDisk});
    }
    if (!report.refused.empty()) {
        for (const LevelSaveFailure& refused : report.refused)
            std::cerr << refused.fileName << ": nothing saved, " << ChangedOnDisk << "\n";
        const SaveReport kept = keepUnsavedEdits();
        report.kept = kept.kept;
        report.notSaved = kept.notSaved;
        return report;
    }

    const TowerSaveOutcome outcome = saveTowerFiles(worldFileName, changes);
    for (const TowerKeptFile& kept : outcome.kept) {
        std::cerr << kept.file << ": the file it held is kept in " << kept.copy << "\n";
        report.kept.push_back({kept.file, kept.copy});
    }
    if (!outcome.done) {
        const std::string consequence = outcome.changedDisk ? "" : "; nothing was saved";
        std::cerr << outcome.file << ": " << outcome.problem << consequence << "\n";
        report.notSaved.push_back({outcome.file, outcome.problem + consequence});
        return report;
    }

    for (Map* level : written) {
        level->noteSaved();
        loadedFiles[level->fileName] = level->fileStamp;
    }
    for (int32_t k = count; k < filesBefore; ++k)
        loadedFiles.erase(levelFileName(k));
    loadedFiles[worldFileName] = stampFile(worldFileName);
    savedLevelCount = count;
    setAside.clear();
    report.savedCount = static_cast<int32_t>(written.size());
    return report;
}

std::string World::recoveryFolder() const
{
    return (std::filesystem::path(levelFileName(0)).parent_path() / RecoveryFolderName).string();
}

SaveReport World::keepUnsavedEdits() const
{
    // Copies of single levels cannot carry the level count: a tower in a new shape is kept
    // as a set.
    if (!shapeChanged())
        return keepRecoveryCopies(levels);
    SaveReport report;
    std::vector<std::pair<int32_t, std::string>> edited;
    std::string signature = std::to_string(levelCount());
    for (const auto& level : levels) {
        signature += " " + level->sourceFile + ":" + std::to_string(level->editCount);
        if (level->unsavedEdits)
            edited.emplace_back(level->levelIndex, level->serialize());
    }
    std::string folder = lastSetFolder;
    std::error_code missing;
    if (signature != lastSetSignature || !std::filesystem::is_directory(folder, missing)) {
        const std::string problem = writeRecoverySet(recoveryFolder(), levelCount(), edited, folder);
        if (!problem.empty()) {
            std::cerr << worldFileName << ": unsaved edits could not be kept, " << problem << "\n";
            report.notSaved.push_back({worldFileName, problem});
            return report;
        }
        lastSetSignature = signature;
        lastSetFolder = folder;
        std::cerr << worldFileName << ": unsaved edits of the tower (" << levelCount() << " levels) kept in " << folder
                  << "; the editor's recovery list (F3) brings them back\n";
    }
    for (const auto& [k, text] : edited) {
        char name[64];
        std::snprintf(name, sizeof name, "/level%03d.map", k);
        report.kept.push_back({levelFileName(k), folder + name});
    }
    return report;
}
