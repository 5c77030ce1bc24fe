/*
 * Keeps each finished climb's recording in a folder, as a file named by its local time and a
 * number within that second, and removes the oldest once more than KeptReplays remain. It replaces
 * the tower's best file when a climb that reached the summit beats it. It also reads the files
 * back for the title screen's list. Sorting the names sorts the climbs by age, and both the
 * pruning and the newest-first list rely on that. best decides what counts as a kept best: the
 * file must read, pass playRefusal for the tower and have reached the summit.
 */
#include "replay/replay_files.h"

#include "climb/climb_timer.h"
#include "world/level_saver.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace {
const char* const FolderName = "replays";
const char* const BestPrefix = "best-";
const char* const ClimbPrefix = "climb-";
const char* const Extension = ".replay";
// Ample for the 15 characters of the stamp format and its terminator.
constexpr size_t LongestStamp = 32;
// Climbs ended in the same second are told apart by a number after their time; the
// hundredth in one second replaces the last.
constexpr int32_t MostSameSecond = 100;

// Local time, so the names and the dates listed from them follow the player's clock; localtime_r
// is the re-entrant POSIX form.
std::string stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[LongestStamp];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool startsWith(const std::string& text, const std::string& start)
{
    // When text is shorter than start, compare takes only what exists, so the two simply do not
    // match.
    return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string deathsText(int32_t deaths)
{
    return std::to_string(deaths) + (deaths == 1 ? " DEATH" : " DEATHS");
}

std::string outcomeText(const ClimbRecording& r)
{
    return formatClimbTime(r.seconds) + (r.reachedSummit ? " (" + deathsText(r.deaths) + ")" : " UNFINISHED");
}

// The climbs kept, oldest first (their names sort by their time).
std::vector<std::string> climbNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    // An error opening or stepping through the folder ends the listing with what was gathered; a
    // missing folder gives no names.
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (startsWith(name, ClimbPrefix) && endsWith(name, Extension))
            names.push_back(name);
    }
    // After the common prefix come the time, then the two-digit number, so lexical order is age
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

// "20261218-011500" as "2026-12-18 01:15".
std::string dateOfName(const std::string& name)
{
    // For "20261218-011500-03.replay" the date is at 0 to 7, the hour at 9 and 10 and the minute
    // at 11 and 12; a remainder shorter than 13 characters is shown as it stands.
    const std::string s = name.substr(std::string(ClimbPrefix).size());
    if (s.size() < 13)
        return s;
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) + ":" + s.substr(11, 2);
}
}

std::string replaysFolderBeside(const std::string& recordsFile)
{
    // With no slash the folder is relative to the working directory; "save/records.txt" gives
    // "save/replays".
    const size_t slash = recordsFile.find_last_of('/');
    return slash == std::string::npos ? FolderName : recordsFile.substr(0, slash + 1) + FolderName;
}

std::string ReplayFiles::bestPath(const std::string& tower) const
{
    return dir + "/" + BestPrefix + tower + Extension;
}

bool ReplayFiles::best(const std::string& tower, ClimbRecording& recording) const
{
    RecordingRead read = readRecording(bestPath(tower));
    // A best file that fails to read, is refused for this tower, or did not reach the summit
    // counts as no best.
    if (!read.read || !playRefusal(read.recording, tower).empty() || !read.recording.reachedSummit)
        return false;
    recording = std::move(read.recording);
    return true;
}

void ReplayFiles::keep(const ClimbRecording& recording) const
{
    std::error_code error;
    // An existing folder is no error; only a failure to create one stops the keep.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::cerr << dir << ": the climb's replay is not kept: " << error.message() << "\n";
        return;
    }
    // A keep cut off before its rename left its temporary file here; only the game makes such.
    removeUnfinishedSaves(dir);
    const std::string text = recordingText(recording);
    // Numbered within the second, two digits, so that the names sort by time.
    const std::string base = dir + "/" + ClimbPrefix + stamp() + "-";
    std::string path;
    // Takes the first free number. If 00 to 99 all exist, path is left at 99 and that file is
    // replaced. An error from exists counts as a free name.
    for (int32_t n = 0; n < MostSameSecond; ++n) {
        // Room for any int, though n stays below MostSameSecond.
        char number[12];
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(n));
        path = base + number + Extension;
        if (!std::filesystem::exists(path, error))
            break;
    }
    // Even when this write fails, the pruning and the best check still run.
    std::string failure = replaceFileContents(path, text);
    if (!failure.empty())
        std::cerr << path << ": the climb's replay is not kept: " << failure << "\n";
    std::vector<std::string> names = climbNames(dir);
    // The front name is the oldest; 12 names leave 10. A failed remove still drops the name from
    // the list, so the loop ends.
    while (names.size() > KeptReplays) {
        std::filesystem::remove(dir + "/" + names.front(), error);
        names.erase(names.begin());
    }

    if (!recording.reachedSummit)
        return;
    ClimbRecording kept;
    // No best, or one that does not read, makes any climb that reached the summit the best. Equal
    // time with equal deaths keeps the old best.
    const bool faster = !best(recording.tower, kept) || recording.seconds < kept.seconds ||
                        (recording.seconds == kept.seconds && recording.deaths < kept.deaths);
    if (!faster)
        return;
    failure = replaceFileContents(bestPath(recording.tower), text);
    if (!failure.empty())
        std::cerr << bestPath(recording.tower) << ": the best climb's replay is not kept: " << failure << "\n";
}

std::vector<KeptReplay> ReplayFiles::list(const std::string& tower) const
{
    std::vector<KeptReplay> kept;
    ClimbRecording best;
    // this-> picks the member function over the local recording that shares its name.
    if (this->best(tower, best))
        kept.push_back(KeptReplay{bestPath(tower), "BEST " + outcomeText(best), true});
    const std::vector<std::string> names = climbNames(dir);
    // Newest first. Files that fail to read are skipped, and recordings of other towers are listed
    // with a label instead of being hidden.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string path = dir + "/" + *it;
        const RecordingRead read = readRecording(path);
        if (!read.read)
            continue;
        std::string label = dateOfName(*it) + " " + outcomeText(read.recording);
        if (read.recording.tower != tower)
            label += " OTHER TOWER";
        kept.push_back(KeptReplay{path, label, false});
    }
    return kept;
}
