#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The best climb of each tower and its last finished climbs, kept in a small text file
// beside the tower's levels:
//   # comment lines and empty lines
//   tower FINGERPRINT SECONDS DEATHS          the best, one line per tower
//   climb FINGERPRINT DATE SECONDS DEATHS     a finished climb, the last KeptClimbs per tower
//   splits FINGERPRINT S1 S2 ...              the best climb's time on reaching each chapter
//                                             ("-": a chapter it did not reach)
//   chapter FINGERPRINT N SECONDS             the best practice of chapter N (from 0)
// A file of tower lines alone, or without splits or chapters (as earlier versions wrote
// it), is read as it is. A tower is
// known by the fingerprint of its files, so a tower changed in the editor starts with no
// best time of its own.
//
// Only what reads back is kept: times are finite, from 0 to MostRecordSeconds, deaths from
// 0 up. A line that is no record is named on standard error and written back as it was,
// under a comment, and the other lines still count. A file that cannot be read (a pipe, a
// device, a folder, one over its size limit, one this user may not read) is never replaced:
// the climb is not kept, and that is said. A link is written through only to a regular file
// in the tower's own folder (or below it).

struct ClimbRecord {
    bool present = false; // false: no climb of this tower has been kept
    float seconds = 0.0f;
    int32_t deaths = 0;
};

// One finished climb: when (local time, "2026-12-17T21:05"), how long, how many deaths.
struct ClimbEntry {
    std::string date;
    float seconds = 0.0f;
    int32_t deaths = 0;
};
// How many finished climbs of each tower the file keeps.
constexpr size_t KeptClimbs = 20;

// The split of a chapter the climb did not reach.
constexpr float NoSplit = -1.0f;
// The most chapters a tower's splits and practices are kept for.
constexpr int32_t MostChapters = 1000;
// The longest time kept, in seconds (11 days and more): past it a float no longer holds a
// tenth of a second, and a longer time is a damaged line, not a climb.
constexpr double MostRecordSeconds = 1.0e6;
// The records file's size at most: 20 climbs of every tower a player could have, many times.
constexpr int64_t RecordsFileBytes = int64_t{4} * 1024 * 1024;

// The best practice of one chapter.
struct ChapterRecord {
    bool present = false; // false: no practice of this chapter has been kept
    float seconds = 0.0f;
};

// What a finished practice did to the records.
struct ChapterOutcome {
    bool newBest = false;
    ChapterRecord best; // the best time after this practice
    bool saved = false;
};

// What a finished climb did to the records.
struct RecordOutcome {
    bool newBest = false; // faster than the best kept before, or the first one
    ClimbRecord best;     // the best time after this climb
    bool saved = false;   // the file now holds it; false when it could not be written
};

// Everything a records file holds, as read or about to be written.
struct RecordsContents {
    std::map<std::string, ClimbRecord> best;
    std::map<std::string, std::vector<ClimbEntry>> climbs;
    std::map<std::string, std::vector<float>> splits;
    std::map<std::string, std::map<int32_t, float>> chapters;
    std::vector<std::string> unreadable; // lines that are no record, as they were
    int32_t firstUnreadable = 0;         // the number in the file of the first of them; 0: none
};
// The records of a file's text; lines that are none are kept in unreadable.
RecordsContents parseRecordsText(const std::string& text);
// The text of a records file holding contents: what parseRecordsText reads back as the same.
std::string recordsText(const RecordsContents& contents);
// Whether a climb of this time and these deaths can be kept (and read back).
bool keepableClimb(double seconds, int64_t deaths);
// Whether a tower's name can stand in the file as one word.
bool keepableTowerName(const std::string& tower);

class ClimbRecords {
public:
    explicit ClimbRecords(std::string fileName);

    // Reads the file, compares a finished climb of tower with the best kept and adds it to
    // the tower's climbs; the file is written at once, atomically. A damaged line is named
    // on standard error and kept as it is; a file that cannot be read or written keeps
    // nothing, and says so there too. Nothing here stops the game.
    // A new best keeps its splits (the time on reaching each chapter; NoSplit where it did not)
    // in place of the best's before.
    RecordOutcome offer(const std::string& tower, float seconds, int32_t deaths, const std::string& date = "",
                        const std::vector<float>& splits = {});
    // The best kept for tower, as the file holds it now.
    ClimbRecord best(const std::string& tower) const;
    // The tower's finished climbs kept, the oldest first.
    std::vector<ClimbEntry> climbs(const std::string& tower) const;
    // The best climb's splits; empty when none were kept with it.
    std::vector<float> bestSplits(const std::string& tower) const;

    // A finished practice of chapter (from 0) of tower: kept when it is the chapter's best.
    ChapterOutcome offerChapter(const std::string& tower, int32_t chapter, float seconds);
    ChapterRecord chapterBest(const std::string& tower, int32_t chapter) const;

    const std::string& fileName() const { return path; }

private:
    // The records in the file; empty when it is missing or cannot be read (readable false
    // then, unless it is missing).
    RecordsContents read(bool* readable = nullptr) const;
    // Writes contents over the file at once; false, said on standard error, when it cannot.
    bool write(const RecordsContents& contents, const char* what) const;
    // Why the file may not be written (a link out of the tower, to no regular file); "" when it may.
    std::string refusalToWrite() const;

    std::string path;
};

// The records file of a tower whose world file is worldFile: "records.txt" beside it.
std::string recordsFileBeside(const std::string& worldFile);
// Now, as a climb's date ("2026-12-17T21:05", local time).
std::string climbDate();
// A short name for the tower made of these files (world file and levels), from their contents.
std::string towerFingerprint(const std::vector<std::string>& files);
// The same for a tower played elsewhere: each file is known by the name it has where the
// game plays it ("data/world.txt"), and read from where it lies now (files, in the same order).
std::string towerFingerprint(const std::vector<std::string>& names, const std::vector<std::string>& files);
// The fingerprint of the tower in folder as its files are now, each known by the name the game
// reads it under: what its records are kept under wherever it is played.
std::string towerFolderFingerprint(const std::string& folder);
