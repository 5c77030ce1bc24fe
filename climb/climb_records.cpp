#include "climb/climb_records.h"

#include "assets/regular_file.h"
#include "world/level_count.h"
#include "world/level_saver.h"
#include "world/world.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {
const char* const RecordsFileName = "records.txt";
// The world file's name where the game reads it, and in a tower's folder.
const char* const PlayedWorldFile = "data/world.txt";
const char* const TowerWorldFileName = "world.txt";
const char* const RecordWord = "tower";
const char* const ClimbWord = "climb";
const char* const SplitsWord = "splits";
const char* const ChapterWord = "chapter";
const char* const NoSplitWord = "-";
const char* const RecordsHeader = "# vertigon climb records: tower, best time in seconds, deaths on that climb;\n"
                                  "# climb, date, time in seconds, deaths of each of the last climbs;\n"
                                  "# splits, the best climb's time on reaching each chapter (-: not reached);\n"
                                  "# chapter, its number from 0, the best practice of it in seconds\n";
constexpr size_t LongestDate = 32;
constexpr uint64_t FnvOffset = 1469598103934665603ULL;
// The records file's size at most: 20 climbs of every tower a player could have, many times.
constexpr int64_t RecordsFileBytes = int64_t{4} * 1024 * 1024;
// How much of each of a tower's files its fingerprint reads: far more than any level.
constexpr int64_t FingerprintBytes = int64_t{16} * 1024 * 1024;
constexpr uint64_t FnvPrime = 1099511628211ULL;

uint64_t mix(uint64_t hash, const std::string& bytes)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= FnvPrime;
    }
    return hash;
}

// One record line, or false when the line is not one.
bool parseRecord(const std::string& line, std::string& tower, ClimbRecord& record)
{
    std::istringstream in(line);
    std::string word, rest;
    double seconds = 0.0;
    long long deaths = 0;
    if (!(in >> word >> tower >> seconds >> deaths) || word != RecordWord || (in >> rest))
        return false;
    if (!std::isfinite(seconds) || seconds < 0.0 || deaths < 0 || deaths > INT32_MAX)
        return false;
    record.present = true;
    record.seconds = static_cast<float>(seconds);
    record.deaths = static_cast<int32_t>(deaths);
    return true;
}

// One climb line, or false when the line is not one.
// A time in seconds as the file keeps it, or false.
bool parseSeconds(const std::string& word, float& seconds)
{
    std::istringstream in(word);
    double value = 0.0;
    std::string rest;
    if (!(in >> value) || (in >> rest) || !std::isfinite(value) || value < 0.0 || value > FLT_MAX)
        return false;
    seconds = static_cast<float>(value);
    return true;
}

// One splits line, or false when the line is not one.
bool parseSplits(const std::string& line, std::string& tower, std::vector<float>& splits)
{
    std::istringstream in(line);
    std::string word;
    if (!(in >> word >> tower) || word != SplitsWord)
        return false;
    splits.clear();
    while (in >> word) {
        float seconds = NoSplit;
        if (word != NoSplitWord && !parseSeconds(word, seconds))
            return false;
        splits.push_back(seconds);
        if (splits.size() > static_cast<size_t>(MostChapters))
            return false;
    }
    return true;
}

// One chapter line, or false when the line is not one.
bool parseChapter(const std::string& line, std::string& tower, int32_t& chapter, float& seconds)
{
    std::istringstream in(line);
    std::string word, secondsWord, rest;
    long long number = -1;
    if (!(in >> word >> tower >> number >> secondsWord) || word != ChapterWord || (in >> rest))
        return false;
    if (number < 0 || number >= MostChapters || !parseSeconds(secondsWord, seconds))
        return false;
    chapter = static_cast<int32_t>(number);
    return true;
}

bool parseClimb(const std::string& line, std::string& tower, ClimbEntry& entry)
{
    std::istringstream in(line);
    std::string word, rest;
    double seconds = 0.0;
    long long deaths = 0;
    if (!(in >> word >> tower >> entry.date >> seconds >> deaths) || word != ClimbWord || (in >> rest))
        return false;
    if (!std::isfinite(seconds) || seconds < 0.0 || deaths < 0 || deaths > INT32_MAX ||
        entry.date.size() > LongestDate)
        return false;
    for (const char c : entry.date)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != ':' && c != 'T')
            return false;
    entry.seconds = static_cast<float>(seconds);
    entry.deaths = static_cast<int32_t>(deaths);
    return true;
}
}

ClimbRecords::ClimbRecords(std::string fileName) : path(std::move(fileName)) {}

ClimbRecords::Contents ClimbRecords::read() const
{
    Contents contents;
    // Only a regular file is read, so a pipe or a folder in its place never holds the game up.
    const FileRead read = readRegularFile(path, RecordsFileBytes);
    if (!read.read) {
        if (!read.missing())
            std::cerr << path << ": " << read.refusal("records file") << "; no records read\n";
        return contents; // no file yet: no records
    }
    TextStream file(read.contents);
    std::string line;
    for (int32_t number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string tower;
        ClimbRecord record;
        ClimbEntry entry;
        std::vector<float> splits;
        int32_t chapter = 0;
        float seconds = 0.0f;
        if (parseRecord(line, tower, record)) {
            contents.best[tower] = record;
        } else if (parseClimb(line, tower, entry)) {
            std::vector<ClimbEntry>& climbs = contents.climbs[tower];
            climbs.push_back(entry);
            if (climbs.size() > KeptClimbs)
                climbs.erase(climbs.begin());
        } else if (parseSplits(line, tower, splits)) {
            contents.splits[tower] = splits;
        } else if (parseChapter(line, tower, chapter, seconds)) {
            contents.chapters[tower][chapter] = seconds;
        } else {
            std::cerr << path << ": line " << number
                      << " is not a climb record; the records in this file are ignored and the next climb "
                         "replaces them\n";
            return {};
        }
    }
    return contents;
}

ClimbRecord ClimbRecords::best(const std::string& tower) const
{
    const Contents contents = read();
    const auto found = contents.best.find(tower);
    return found == contents.best.end() ? ClimbRecord{} : found->second;
}

std::vector<ClimbEntry> ClimbRecords::climbs(const std::string& tower) const
{
    const Contents contents = read();
    const auto found = contents.climbs.find(tower);
    return found == contents.climbs.end() ? std::vector<ClimbEntry>{} : found->second;
}

std::vector<float> ClimbRecords::bestSplits(const std::string& tower) const
{
    const Contents contents = read();
    const auto found = contents.splits.find(tower);
    return found == contents.splits.end() ? std::vector<float>{} : found->second;
}

ChapterRecord ClimbRecords::chapterBest(const std::string& tower, int32_t chapter) const
{
    const Contents contents = read();
    const auto found = contents.chapters.find(tower);
    if (found == contents.chapters.end())
        return {};
    const auto kept = found->second.find(chapter);
    return kept == found->second.end() ? ChapterRecord{} : ChapterRecord{true, kept->second};
}

ChapterOutcome ClimbRecords::offerChapter(const std::string& tower, int32_t chapter, float seconds)
{
    Contents contents = read();
    ChapterOutcome outcome;
    if (chapter < 0 || chapter >= MostChapters)
        return outcome;
    std::map<int32_t, float>& kept = contents.chapters[tower];
    const auto found = kept.find(chapter);
    outcome.newBest = found == kept.end() || seconds < found->second;
    if (outcome.newBest)
        kept[chapter] = seconds;
    outcome.best = ChapterRecord{true, kept[chapter]};
    // Nothing new to keep: the file stays as it is.
    outcome.saved = !outcome.newBest || write(contents, "practice");
    return outcome;
}

RecordOutcome ClimbRecords::offer(const std::string& tower, float seconds, int32_t deaths, const std::string& date,
                                  const std::vector<float>& splits)
{
    Contents contents = read();
    RecordOutcome outcome;
    ClimbRecord& kept = contents.best[tower];
    outcome.newBest = !kept.present || seconds < kept.seconds;
    if (outcome.newBest) {
        kept = ClimbRecord{true, seconds, deaths};
        // The splits go with the best they were made on; an old best's would mislead.
        if (splits.empty())
            contents.splits.erase(tower);
        else
            contents.splits[tower] = splits;
    }
    outcome.best = kept;
    std::vector<ClimbEntry>& climbs = contents.climbs[tower];
    climbs.push_back(ClimbEntry{date.empty() ? climbDate() : date, seconds, deaths});
    if (climbs.size() > KeptClimbs)
        climbs.erase(climbs.begin());
    outcome.saved = write(contents, "climb");
    return outcome;
}

bool ClimbRecords::write(const Contents& contents, const char* what) const
{
    std::string text = RecordsHeader;
    char line[256];
    for (const auto& [name, record] : contents.best) {
        std::snprintf(line, sizeof line, "%s %s %.3f %d\n", RecordWord, name.c_str(),
                      static_cast<double>(record.seconds), static_cast<int>(record.deaths));
        text += line;
    }
    for (const auto& [name, entries] : contents.climbs)
        for (const ClimbEntry& entry : entries) {
            std::snprintf(line, sizeof line, "%s %s %s %.3f %d\n", ClimbWord, name.c_str(), entry.date.c_str(),
                          static_cast<double>(entry.seconds), static_cast<int>(entry.deaths));
            text += line;
        }
    for (const auto& [name, splits] : contents.splits) {
        text += std::string(SplitsWord) + " " + name;
        for (const float split : splits) {
            if (split < 0.0f)
                std::snprintf(line, sizeof line, " %s", NoSplitWord);
            else
                std::snprintf(line, sizeof line, " %.3f", static_cast<double>(split));
            text += line;
        }
        text += "\n";
    }
    for (const auto& [name, chapters] : contents.chapters)
        for (const auto& [chapter, seconds] : chapters) {
            std::snprintf(line, sizeof line, "%s %s %d %.3f\n", ChapterWord, name.c_str(), static_cast<int>(chapter),
                          static_cast<double>(seconds));
            text += line;
        }
    const std::string failure = replaceFileContents(path, text);
    if (!failure.empty())
        std::cerr << path << ": the " << what << " is not kept: " << failure << "\n";
    return failure.empty();
}

std::string climbDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[LongestDate + 1];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &local);
    return text;
}

std::string recordsFileBeside(const std::string& worldFile)
{
    const size_t slash = worldFile.find_last_of('/');
    return slash == std::string::npos ? RecordsFileName : worldFile.substr(0, slash + 1) + RecordsFileName;
}

std::string towerFingerprint(const std::vector<std::string>& files)
{
    return towerFingerprint(files, files);
}

std::string towerFingerprint(const std::vector<std::string>& names, const std::vector<std::string>& files)
{
    uint64_t hash = FnvOffset;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Only a regular file's start is read: a pipe in a level's place must not hold the
        // title screen up, nor a huge file take the memory; either counts as empty.
        const FileRead file = readFileStart(i < files.size() ? files[i] : name, FingerprintBytes);
        hash = mix(mix(hash, name), file.read ? file.contents : std::string());
        hash = mix(hash, std::string(1, '\0'));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string towerFolderFingerprint(const std::string& folder)
{
    const std::string worldFile = folder + "/" + TowerWorldFileName;
    std::ifstream world(worldFile, std::ios::binary);
    std::string problem;
    const int32_t levels = readLevelCountKeepingProblem(world, problem);
    std::vector<std::string> names{PlayedWorldFile};
    std::vector<std::string> files{worldFile};
    for (int32_t k = 0; k < levels; ++k) {
        names.push_back(World::levelFileName(k));
        files.push_back(World::levelFileBeside(worldFile, k));
    }
    return towerFingerprint(names, files);
}
