#include "climb/climb_records.h"

#include "world/level_saver.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {
const char* const RecordsFileName = "records.txt";
const char* const RecordWord = "tower";
const char* const RecordsHeader = "# vertigon climb records: tower, best time in seconds, deaths on that climb\n";
constexpr uint64_t FnvOffset = 1469598103934665603ULL;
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
}

ClimbRecords::ClimbRecords(std::string fileName) : path(std::move(fileName)) {}

std::map<std::string, ClimbRecord> ClimbRecords::read() const
{
    std::map<std::string, ClimbRecord> records;
    std::ifstream file(path);
    if (!file)
        return records; // no file yet: no records
    std::string line;
    for (int32_t number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string tower;
        ClimbRecord record;
        if (!parseRecord(line, tower, record)) {
            std::cerr << path << ": line " << number
                      << " is not a climb record; the records in this file are ignored and the next best time "
                         "replaces it\n";
            return {};
        }
        records[tower] = record;
    }
    return records;
}

ClimbRecord ClimbRecords::best(const std::string& tower) const
{
    const std::map<std::string, ClimbRecord> records = read();
    const auto found = records.find(tower);
    return found == records.end() ? ClimbRecord{} : found->second;
}

RecordOutcome ClimbRecords::offer(const std::string& tower, float seconds, int32_t deaths)
{
    std::map<std::string, ClimbRecord> records = read();
    RecordOutcome outcome;
    ClimbRecord& kept = records[tower];
    outcome.newBest = !kept.present || seconds < kept.seconds;
    if (!outcome.newBest) {
        outcome.best = kept;
        outcome.saved = true;
        return outcome;
    }
    kept = ClimbRecord{true, seconds, deaths};
    outcome.best = kept;

    std::string text = RecordsHeader;
    for (const auto& [name, record] : records) {
        char line[128];
        std::snprintf(line, sizeof line, "%s %s %.3f %d\n", RecordWord, name.c_str(),
                      static_cast<double>(record.seconds), static_cast<int>(record.deaths));
        text += line;
    }
    const std::string failure = replaceFileContents(path, text);
    outcome.saved = failure.empty();
    if (!outcome.saved)
        std::cerr << path << ": the best time is not kept: " << failure << "\n";
    return outcome;
}

std::string recordsFileBeside(const std::string& worldFile)
{
    const size_t slash = worldFile.find_last_of('/');
    return slash == std::string::npos ? RecordsFileName : worldFile.substr(0, slash + 1) + RecordsFileName;
}

std::string towerFingerprint(const std::vector<std::string>& files)
{
    uint64_t hash = FnvOffset;
    for (const std::string& name : files) {
        std::ifstream file(name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        hash = mix(mix(hash, name), bytes);
        hash = mix(hash, std::string(1, '\0'));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
