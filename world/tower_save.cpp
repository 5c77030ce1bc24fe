/*
 * Saves a set of tower file changes as one. saveTowerFiles keeps old copies in the recovery
 * folder, stages each new text under a temporary name, syncs the folders involved, then writes a
 * journal of every replace and remove step and renames it into place. After that rename, carryOut
 * swaps the staged files in and removes files, and the journal is unlinked only if every step
 * succeeds. finishInterruptedSave reads a leftover journal and runs the same carryOut, which skips
 * steps already done, so a save cut off after the journal rename is finished by the next reader.
 * The shared step hook is called before each numbered step.
 */
#include "world/tower_save.h"

#include "assets/regular_file.h"
#include "world/level_saver.h"
#include "world/staged_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The journal is this header line, then one tab-separated replace or remove line per step, then
// the end line; readJournal rejects anything else.
constexpr const char* JournalHeader = "vertigon save journal";
constexpr const char* JournalEnd = "end";
constexpr const char* ReplaceStep = "replace";
constexpr const char* RemoveStep = "remove";
constexpr char Separator = '\t';
// Far more than any journal of a tower of MaxLevels levels.
constexpr int64_t MaxJournalBytes = int64_t{16} * 1024 * 1024;
// Caps the -2, -3 ... suffixes keepRetired tries before it gives up.
constexpr int MaxRetiredCopies = 100000;

// Set by setTowerSaveStepHook and shared by every save; while it is null, step only counts.
TowerSaveStepHook stepHook = nullptr;

// Calls the hook with the number of the step about to be taken, then advances the count, so the
// first step is 0.
void step(int32_t& count)
{
    if (stepHook != nullptr)
        stepHook(count);
    ++count;
}

std::string folderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    // A bare file name has an empty parent, and "." lets open() and path joins work on the current
    // folder instead.
    return folder.empty() ? "." : folder;
}

void syncFolder(const std::string& folder)
{
    // Flushes the folder's entries so that renames, new names and unlinks in it reach the disk; a
    // folder that cannot be opened is passed over silently.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool exists(const std::string& path)
{
    struct stat info {};
    // lstat, not stat, so a link counts as present even when what it points at is gone.
    return ::lstat(path.c_str(), &info) == 0;
}

// A second name in the recovery folder for the file at source (a link itself, not what it
// points at), or a copy when the file system has no such names. "" or why not.
std::string keepRetired(const std::string& file, const std::string& source, std::string& copy)
{
    const std::string base = recoveryFileName(file) + ".retired";
    const std::string folder = folderOf(base);
    // An existing folder is fine; any other mkdir failure ends the keep.
    if (::mkdir(folder.c_str(), NewFolderMode) != 0 && errno != EEXIST)
        return describeError("cannot make the folder " + folder, errno);
    // Example: with base.retired and base.retired-2 taken, n = 3 tries base.retired-3. EEXIST
    // moves on to the next n; EXDEV, EPERM or EMLINK mean no hard link can be made, so the bytes
    // are written under that name instead.
    for (int n = 1; n <= MaxRetiredCopies; ++n) {
        copy = n == 1 ? base : base + "-" + std::to_string(n);
        if (::link(source.c_str(), copy.c_str()) == 0)
            return "";
        if (errno == EEXIST)
            continue;
        if (errno != EXDEV && errno != EPERM && errno != EMLINK)
            return describeError("cannot keep it as " + copy, errno);
        // MaxJournalBytes * 16 is 256 MiB, the read limit passed for a file copied this way.
        const FileRead read = readRegularFile(source, MaxJournalBytes * 16);
        if (!read.read)
            return "cannot read it to keep it (" + read.reason + ")";
        // A name that appeared meanwhile fails with EEXIST, and the loop tries the next one.
        if (writeNewFileWhole(copy, read.contents))
            return "";
        if (errno == EEXIST)
            continue;
        return describeError("cannot keep it as " + copy, errno);
    }
    return "too many retired copies of it in " + folder;
}

std::string keepDamaged(const std::string& file, std::string& copy)
{
    const FileRead read = readRegularFile(file, MaxJournalBytes * 16);
    if (!read.read)
        return "the damaged file cannot be read to keep it (" + read.reason + ")";
    // Unlike keepRetired, the damaged file is kept as a copy of the bytes read, never as a second
    // link.
    return writeRecoveryCopy(file, DamagedCopySuffix, read.contents, copy);
}

// A path in the journal: relative to the journal's folder when it lies in it, else absolute.
std::string journalName(const std::string& folder, const std::string& path)
{
    // Example: folder "towers" and path "towers/data/level003.map" give "data/level003.map"; a
    // path outside the folder is made absolute.
    const std::string prefix = folder + "/";
    if (path.compare(0, prefix.size(), prefix) == 0)
        return path.substr(prefix.size());
    return fs::absolute(path).string();
}

std::string resolvedName(const std::string& folder, const std::string& name)
{
    // The inverse of journalName: a relative name is joined to the journal's folder.
    return fs::path(name).is_absolute() ? name : (fs::path(folder) / name).string();
}

struct JournalStep {
    // True for an unlink of target; false for renaming staged onto target.
    bool remove = false;
    std::string staged; // what replaces target
    std::string target;
};

// A tab or newline in a name would split its journal line into the wrong fields, so such a name is
// refused before anything is written.
bool usable(const std::string& path)
{
    return !path.empty() && path.find('\n') == std::string::npos && path.find(Separator) == std::string::npos;
}

// Takes each step that is not taken yet, in order: a replaced file whose temporary file is
// gone, or a removed file that is gone, was done before. "" or why not.
std::string carryOut(const std::vector<JournalStep>& steps, int32_t& stepCount)
{
    // Each step checks rather than assumes: an absent target of a remove, or a missing staged file
    // of a replace, means that step was done, so a second run over the same journal continues
    // where the first stopped.
    for (const JournalStep& journalStep : steps) {
        step(stepCount);
        if (journalStep.remove) {
            if (exists(journalStep.target) && ::unlink(journalStep.target.c_str()) != 0)
                return describeError("cannot remove " + journalStep.target, errno);
        } else if (exists(journalStep.staged) &&
                   ::rename(journalStep.staged.c_str(), journalStep.target.c_str()) != 0) {
            return describeError("cannot put " + journalStep.target + " in place", errno);
        }
    }
    // The folders are synced after every rename and unlink, before the caller unlinks the journal.
    for (const JournalStep& journalStep : steps)
        syncFolder(folderOf(journalStep.target));
    return "";
}

std::string readJournal(const std::string& journal, const std::string& folder, std::vector<JournalStep>& steps)
{
    const FileRead read = readRegularFile(journal, MaxJournalBytes);
    if (!read.read)
        return read.refusal("save journal");
    std::istringstream in(read.contents);
    std::string line;
    // A journal with no lines or another first line is refused as a whole.
    if (!std::getline(in, line) || line != JournalHeader)
        return "the save journal " + journal + " is not one this game writes";
    while (std::getline(in, line)) {
        // Only the end line makes the journal complete; anything after it is not read.
        if (line == JournalEnd)
            return "";
        std::vector<std::string> words;
        std::istringstream fields(line);
        for (std::string word; std::getline(fields, word, Separator);)
            words.push_back(word);
        if (words.size() == 3 && words[0] == ReplaceStep)
            steps.push_back({false, resolvedName(folder, words[1]), resolvedName(folder, words[2])});
        else if (words.size() == 2 && words[0] == RemoveStep)
            steps.push_back({true, "", resolvedName(folder, words[1])});
        else
            return "the save journal " + journal + " has a line this game does not write";
    }
    // Running out of lines before the end line means the journal was not written whole.
    return "the save journal " + journal + " is cut short";
}
}

void setTowerSaveStepHook(TowerSaveStepHook hook)
{
    stepHook = hook;
}

std::string saveJournalPath(const std::string& worldFile)
{
    return (fs::path(folderOf(worldFile)) / SaveJournalName).string();
}

TowerSaveOutcome saveTowerFiles(const std::string& worldFile, const std::vector<TowerFileChange>& changes)
{
    TowerSaveOutcome outcome;
    const std::string folder = folderOf(worldFile);
    const std::string journal = saveJournalPath(worldFile);
    // Numbers the steps for the hook: each kept copy, staged file, the journal, each swap and the
    // journal's removal.
    int32_t stepCount = 0;
    std::vector<JournalStep> steps;
    // Recovery copies made by this save, removed again if it fails before the journal is in place.
    std::vector<std::string> keptNames;
    // Before the journal is in place, a failure takes back what was written.
    auto fail = [&](const std::string& file, const std::string& problem) {
        // Only staged files and kept copies are removed; no target was touched yet, so changedDisk
        // stays false.
        for (const JournalStep& journalStep : steps) {
            if (!journalStep.staged.empty())
                ::unlink(journalStep.staged.c_str());
        }
        for (const std::string& copy : keptNames)
            ::unlink(copy.c_str());
        outcome.kept.clear();
        outcome.file = file;
        outcome.problem = problem;
        return outcome;
    };

    for (const TowerFileChange& change : changes) {
        const bool removing = change.action == TowerFileRemove;
        // A removed link leaves the tower itself; a replaced one is written through.
        const std::string target = removing ? change.file : followLinks(change.file);
        if (!usable(target))
            return fail(change.file, "its name cannot be written in the save journal");
        // An absent file needs neither a step nor a keep.
        if (removing && !exists(target))
            continue;
        // The old file is kept before its step is listed, so its copy exists before any swap; a
        // replace that creates a new file keeps nothing.
        if (change.keep != TowerKeepNone && exists(target)) {
            step(stepCount);
            std::string copy;
            const std::string problem = change.keep == TowerKeepRetired ? keepRetired(change.file, target, copy)
                                                                        : keepDamaged(change.file, copy);
            if (!problem.empty())
                return fail(change.file, problem);
            keptNames.push_back(copy);
            outcome.kept.push_back({change.file, copy});
        }
        // A remove stages nothing; it only takes a journal line.
        if (removing) {
            steps.push_back({true, "", target});
            continue;
        }
        step(stepCount);
        // The staged path is what the journal's replace line later renames onto target.
        const StagedFile staged = stageBeside(target, change.text);
        if (staged.failure != StageFailureNone)
            return fail(change.file, staged.problem);
        steps.push_back({false, staged.path, target});
    }
    // A remove step has no staged file, so the target's folder is synced instead; the staged names
    // reach the disk before the journal that lists them.
    for (const JournalStep& journalStep : steps)
        syncFolder(folderOf(journalStep.staged.empty() ? journalStep.target : journalStep.staged));

    // The journal is written whole under a name of its own and renamed into place: from
    // then on the save is as good as done.
    std::string text = std::string(JournalHeader) + "\n";
    // Each step becomes one line, its names written by journalName relative to the world file's
    // folder.
    for (const JournalStep& journalStep : steps) {
        if (journalStep.remove)
            text += std::string(RemoveStep) + Separator + journalName(folder, journalStep.target) + "\n";
        else
            text += std::string(ReplaceStep) + Separator + journalName(folder, journalStep.staged) + Separator +
                    journalName(folder, journalStep.target) + "\n";
    }
    text += std::string(JournalEnd) + "\n";
    step(stepCount);
    const StagedFile stagedJournal = stageBeside(journal, text);
    if (stagedJournal.failure != StageFailureNone)
        return fail(journal, stagedJournal.problem);
    steps.push_back({false, stagedJournal.path, journal}); // so that a failure removes it too
    // This rename is the point of commit: before it, fail undoes everything; after it, the journal
    // lets any reader finish the swap.
    if (::rename(stagedJournal.path.c_str(), journal.c_str()) != 0)
        return fail(journal, describeError("cannot put the save journal in place", errno));
    // The journal is in place, so its entry is dropped and carryOut takes only the tower's own
    // steps.
    steps.pop_back();
    syncFolder(folder);

    // Set before any swap, as the tower on disk may differ from here on.
    outcome.changedDisk = true;
    const std::string problem = carryOut(steps, stepCount);
    // fail is not called: it would delete the staged files the leftover journal still needs.
    if (!problem.empty()) {
        outcome.problem = problem + "; the save is finished when the game or the check next reads the tower";
        outcome.file = journal;
        return outcome;
    }
    // A failed unlink here is not reported; a leftover journal is only carried out again, finding
    // each of its steps done.
    step(stepCount);
    ::unlink(journal.c_str());
    syncFolder(folder);
    outcome.done = true;
    return outcome;
}

std::string finishInterruptedSave(const std::string& worldFile)
{
    const std::string journal = saveJournalPath(worldFile);
    // Without a journal, no save was cut off after its commit.
    if (!exists(journal))
        return "";
    std::vector<JournalStep> steps;
    // Relative names resolve against the world file's folder, the same folder journalName used.
    std::string problem = readJournal(journal, folderOf(worldFile), steps);
    int32_t stepCount = 0;
    if (problem.empty())
        problem = carryOut(steps, stepCount);
    // The journal is removed only if every step succeeded; on any failure it stays for a later
    // try.
    if (problem.empty() && ::unlink(journal.c_str()) != 0)
        problem = describeError("cannot remove " + journal, errno);
    if (!problem.empty()) {
        problem = "a save of this tower was cut off and cannot be finished: " + problem;
        std::cerr << worldFile << ": " << problem << "\n";
        return problem;
    }
    syncFolder(folderOf(worldFile));
    std::cerr << worldFile << ": a save of this tower was cut off; it is finished now\n";
    return "";
}
