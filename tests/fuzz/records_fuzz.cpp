// The records file: whatever stands at its name (a file of any bytes, one far over the limit,
// a named pipe, a folder, an endless device), a climb offered to it returns at once. Only a
// regular file within the limit is replaced, and then by one that reads back: every record
// it held (times within a millisecond), every line it could not read kept as it was, this
// climb's best among them, and no time that is not finite or past the longest kept.
#include "climb/climb_records.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {
const std::string Tower = "0123456789abcdef";
constexpr float OfferedSeconds = 100.0f;

bool near(float a, float b)
{
    // Written with three decimals, read back as the nearest float.
    return std::fabs(a - b) <= 0.0005f + std::fabs(a) * 1e-6f;
}

void expectSane(float seconds, bool splitMayBeMissing)
{
    if (splitMayBeMissing && seconds == NoSplit)
        return;
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > static_cast<float>(MostRecordSeconds))
        std::abort();
}

void expectSane(const RecordsContents& contents)
{
    for (const auto& [name, record] : contents.best)
        expectSane(record.seconds, false);
    for (const auto& [name, entries] : contents.climbs) {
        if (entries.size() > KeptClimbs)
            std::abort();
        for (const ClimbEntry& entry : entries)
            expectSane(entry.seconds, false);
    }
    for (const auto& [name, splits] : contents.splits)
        for (const float split : splits)
            expectSane(split, true);
    for (const auto& [name, chapters] : contents.chapters)
        for (const auto& [chapter, seconds] : chapters)
            expectSane(seconds, false);
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path;
    std::string content;
    const fuzz_support::InputKind kind =
        fuzz_support::writeInputOfAnyKind("records.txt", data, size, RecordsFileBytes, path, content);
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0)
        std::abort();
    const RecordOutcome outcome = ClimbRecords(path).offer(Tower, OfferedSeconds, 1, "2026-12-18T04:00");
    struct stat after {};
    if (::lstat(path.c_str(), &after) != 0)
        std::abort();
    if (kind != fuzz_support::InputRegular) {
        // Never replaced: the same kind of thing stands there, and a file keeps its size.
        if (outcome.saved || (before.st_mode & S_IFMT) != (after.st_mode & S_IFMT) ||
            (S_ISREG(before.st_mode) && before.st_size != after.st_size))
            std::abort();
        return 0;
    }
    const RecordsContents read = parseRecordsText(content);
    expectSane(read);
    if (!outcome.saved) {
        // Only a file whose records would outgrow the limit may keep a climb out.
        if (recordsText(read).size() + 1024 < static_cast<size_t>(RecordsFileBytes) || fileText(path) != content)
            std::abort();
        return 0;
    }
    const RecordsContents written = parseRecordsText(fileText(path));
    expectSane(written);
    if (written.unreadable != read.unreadable)
        std::abort();
    const auto mine = written.best.find(Tower);
    if (mine == written.best.end() || mine->second.seconds > OfferedSeconds)
        std::abort();
    for (const auto& [name, record] : read.best) {
        const auto kept = written.best.find(name);
        if (kept == written.best.end() || (name != Tower && !near(kept->second.seconds, record.seconds)) ||
            (name != Tower && kept->second.deaths != record.deaths))
            std::abort();
    }
    for (const auto& [name, chapters] : read.chapters)
        for (const auto& [chapter, seconds] : chapters)
            if (!near(written.chapters.at(name).at(chapter), seconds))
                std::abort();
    // Written again, it stays what it is.
    const RecordsContents again = parseRecordsText(recordsText(written));
    if (again.unreadable != written.unreadable || again.best.size() != written.best.size() ||
        again.climbs.size() != written.climbs.size())
        std::abort();
    return 0;
}
