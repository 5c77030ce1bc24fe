/*
 * Reads and writes a tower's records file and names towers by the contents of their files.
 * parseRecordsText turns the text into RecordsContents line by line, keeping each line it cannot
 * parse. recordsText writes it back after filtering through keepable, so each written record line
 * is one the parser accepts again. Every ClimbRecords method re-reads the whole file; offer and
 * offerChapter merge the new result into what was read and call write only when the file was
 * readable. write refuses links leading out of the tower's folder and text over the size limit
 * before it replaces the file. The fingerprints fold each tower file's name and start into one
 * 64-bit FNV-1a hash.
 */
#include "climb/climb_records.h"

#include "assets/regular_file.h"
#include "world/level_count.h"
#include "world/level_saver.h"
#include "world/world.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
const char* const RecordsFileName = "records.txt";
// The world file's name where the game reads it, and in a tower's folder.
const char* const PlayedWorldFile = "data/world.txt";
const char* const TowerWorldFileName = "world.txt";
// Each record line starts with one of these words; NoSplitWord stands in a splits line for a
// chapter not reached.
const char* const RecordWord = "tower";
const char* const ClimbWord = "climb";
const char* const SplitsWord = "splits";
const char* const ChapterWord = "chapter";
const char* const NoSplitWord = "-";
// Written at the top of every file; each of its lines starts with '#', so reading skips it and it
// never enters the contents.
const char* const RecordsHeader = "# vertigon climb records: tower, best time in seconds, deaths on that climb;\n"
                                  "# climb, date, time in seconds, deaths of each of the last climbs;\n"
                                  "# splits, the best climb's time on reaching each chapter (-: not reached);\n"
                                  "# chapter, its number from 0, the best practice of it in seconds\n";
// Also a comment, so reading the file back drops this header and collects only the lines below it
// as unreadable again; it does not pile up from one write to the next.
const char* const UnreadableHeader = "# lines the game could not read, kept as they were:\n";
// Both keepableDate and climbDate's buffer use this bound, so a date the game makes fits what the
// check accepts.
constexpr size_t LongestDate = 32;
// A tower's name is a fingerprint of 16 characters; anything far longer is no name.
constexpr size_t LongestTowerName = 64;
// The starting value of the hash that mix folds bytes into.
constexpr uint64_t FnvOffset = 1469598103934665603ULL;
// How much of each of a tower's files its fingerprint reads: far more than any level.
constexpr int64_t FingerprintBytes = int64_t{16} * 1024 * 1024;
constexpr uint64_t FnvPrime = 1099511628211ULL;

// The FNV-1a step over bytes: each byte, taken as unsigned so a char above 127 does not
// sign-extend, is xored in and the hash multiplied by FnvPrime, wrapping modulo 2^64 as unsigned
// arithmetic does.
uint64_t mix(uint64_t hash, const std::string& bytes)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= FnvPrime;
    }
    return hash;
}

bool keepableSeconds(double seconds)
{
    // NaN and the infinities fail isfinite; -0.5 and 2e6 fail the range, while 0 and exactly
    // MostRecordSeconds pass.
    return std::isfinite(seconds) && seconds >= 0.0 && seconds <= MostRecordSeconds;
}

// A time in seconds as the file keeps it, or false.
bool parseSeconds(const std::string& word, float& seconds)
{
    // A word must be one number with nothing after it: "12.5" passes, but "12.5s" leaves "s" for
    // the second read and is refused. The range is checked on the double, before narrowing to
    // float.
    std::istringstream in(word);
    double value = 0.0;
    std::string rest;
    if (!(in >> value) || (in >> rest) || !keepableSeconds(value))
        return false;
    seconds = static_cast<float>(value);
    return true;
}

// A number of deaths as the file keeps it, or false.
bool parseDeaths(const std::string& word, int32_t& deaths)
{
    // Read into a long long, so a count such as 3000000000 is seen and refused instead of
    // overflowing int32_t; "-3" fails the lower bound.
    std::istringstream in(word);
    long long value = 0;
    std::string rest;
    if (!(in >> value) || (in >> rest) || value < 0 || value > INT32_MAX)
        return false;
    deaths = static_cast<int32_t>(value);
    return true;
}

// Only digits, '-', ':' and 'T' are allowed, the characters of climbDate's form, so a date is
// always one word and cannot split or break a line.
bool keepableDate(const std::string& date)
{
    if (date.empty() || date.size() > LongestDate)
        return false;
    for (const char c : date)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != ':' && c != 'T')
            return false;
    return true;
}

// The words of a line, split at whitespace.
std::vector<std::string> wordsOf(const std::string& line)
{
    // Any run of spaces or tabs separates words, so extra spacing in a hand-edited line still
    // parses.
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// One line's record, into contents; false when the line is none.
bool parseLine(const std::string& line, RecordsContents& contents)
{
    // Each kind of line needs its exact word count, so a line with one word too many or too few is
    // kept as unreadable, not half-read.
    const std::vector<std::string> words = wordsOf(line);
    if (words.size() < 2 || !keepableTowerName(words[1]))
        return false;
    const std::string& word = words[0];
    const std::string& tower = words[1];
    if (word == RecordWord && words.size() == 4) {
        ClimbRecord record;
        if (!parseSeconds(words[2], record.seconds) || !parseDeaths(words[3], record.deaths))
            return false;
        record.present = true;
        contents.best[tower] = record;
        return true;
    }
    if (word == ClimbWord && words.size() == 5) {
        ClimbEntry entry;
        entry.date = words[2];
        if (!keepableDate(entry.date) || !parseSeconds(words[3], entry.seconds) ||
            !parseDeaths(words[4], entry.deaths))
            return false;
        // Lines are taken in file order, oldest first; once a tower has more than KeptClimbs, the
        // oldest is dropped, so a 21st climb line pushes out the first.
        std::vector<ClimbEntry>& climbs = contents.climbs[tower];
        climbs.push_back(entry);
        if (climbs.size() > KeptClimbs)
            climbs.erase(climbs.begin());
        return true;
    }
    // Any count from 0 to MostChapters values; words.size() is at least 2 here, so the subtraction
    // cannot wrap. A later splits line for the same tower replaces an earlier one.
    if (word == SplitsWord && words.size() - 2 <= static_cast<size_t>(MostChapters)) {
        std::vector<float> splits;
        for (size_t i = 2; i < words.size(); ++i) {
            // "-" becomes NoSplit; being below 0, recordsText writes it back as "-".
            float seconds = NoSplit;
            if (words[i] != NoSplitWord && !parseSeconds(words[i], seconds))
                return false;
            splits.push_back(seconds);
        }
        contents.splits[tower] = splits;
        return true;
    }
    if (word == ChapterWord && words.size() == 4) {
        // The chapter number is read like a death count but bounded to [0, MostChapters); a second
        // line for the same tower and chapter overwrites the first, so the last one wins.
        std::istringstream in(words[2]);
        long long number = -1;
        std::string rest;
        float seconds = 0.0f;
        if (!(in >> number) || (in >> rest) || number < 0 || number >= MostChapters ||
            !parseSeconds(words[3], seconds))
            return false;
        contents.chapters[tower][static_cast<int32_t>(number)] = seconds;
        return true;
    }
    return false;
}

std::string secondsText(float seconds)
{
    // Three decimals: 12.3456 is written "12.346", so a time read back is rounded to the
    // millisecond.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(seconds));
    return text;
}

// The records of contents that can be kept: a time or a date that would not read back is
// left out rather than written.
RecordsContents keepable(const RecordsContents& contents)
{
    // Applies the checks the parser makes, so a value offered through ClimbRecords that would not
    // read back is dropped; a bad split instead becomes NoSplit, so a NaN split is written as "-"
    // and the other chapters keep their places.
    RecordsContents kept;
    for (const auto& [name, record] : contents.best)
        if (keepableTowerName(name) && record.present && keepableClimb(record.seconds, record.deaths))
            kept.best[name] = record;
    for (const auto& [name, entries] : contents.climbs)
        for (const ClimbEntry& entry : entries)
            if (keepableTowerName(name) && keepableDate(entry.date) && keepableClimb(entry.seconds, entry.deaths))
                kept.climbs[name].push_back(entry);
    for (const auto& [name, splits] : contents.splits) {
        // A splits list longer than MostChapters is dropped whole, since the parser would refuse
        // its line.
        if (!keepableTowerName(name) || splits.size() > static_cast<size_t>(MostChapters))
            continue;
        std::vector<float>& out = kept.splits[name];
        for (const float split : splits)
            out.push_back(keepableSeconds(split) ? split : NoSplit);
    }
    for (const auto& [name, chapters] : contents.chapters)
        for (const auto& [chapter, seconds] : chapters)
            if (keepableTowerName(name) && chapter >= 0 && chapter < MostChapters && keepableSeconds(seconds))
                kept.chapters[name][chapter] = seconds;
    // Unreadable lines pass through unchecked, to be written back exactly as they were read.
    kept.unreadable = contents.unreadable;
    kept.firstUnreadable = contents.firstUnreadable;
    return kept;
}

// Whether path lies in folder or below it; both real paths.
bool inFolder(const std::string& path, const std::string& folder)
{
    // A prefix match plus a boundary: "/a/towerx" is not in "/a/tower", since the character after
    // the prefix is 'x', not '/'. A folder ending in '/', such as "/", holds any longer path
    // starting with it, and a path equal to the folder is not in it.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

std::string realFolderOf(const std::string& path)
{
    // A bare file name has an empty parent, taken as the current folder; canonical resolves links
    // and "..", and any error gives "", which refusalToWrite treats as a reason to refuse.
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    return error ? std::string() : real.string();
}
}

bool keepableClimb(double seconds, int64_t deaths)
{
    // Deaths arrive as int64_t, so a count above INT32_MAX is caught before anything narrows it.
    return keepableSeconds(seconds) && deaths >= 0 && deaths <= INT32_MAX;
}

bool keepableTowerName(const std::string& tower)
{
    // isgraph refuses spaces and control characters, so a name that passes is a single word of at
    // most LongestTowerName characters.
    if (tower.empty() || tower.size() > LongestTowerName)
        return false;
    for (const char c : tower)
        if (!std::isgraph(static_cast<unsigned char>(c)))
            return false;
    return true;
}

RecordsContents parseRecordsText(const std::string& text)
{
    RecordsContents contents;
    TextStream file(text);
    std::string line;
    // Lines are counted from 1, so firstUnreadable can name the line in the file; 0 stays for
    // none.
    for (int32_t number = 1; std::getline(file, line); ++number) {
        // Trailing carriage returns are removed, so a file saved with CRLF line endings still
        // parses.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (parseLine(line, contents))
            continue;
        // Only the first unreadable line's number is kept, for the message read prints.
        if (contents.unreadable.empty())
            contents.firstUnreadable = number;
        contents.unreadable.push_back(line);
    }
    return contents;
}

std::string recordsText(const RecordsContents& given)
{
    const RecordsContents contents = keepable(given);
    // Sections come in a fixed order (best, climbs, splits, chapters, then unreadable lines), and
    // each map iterates in key order, so output is sorted by fingerprint and chapter number.
    std::string text = RecordsHeader;
    for (const auto& [name, record] : contents.best)
        text += std::string(RecordWord) + " " + name + " " + secondsText(record.seconds) + " " +
                std::to_string(record.deaths) + "\n";
    for (const auto& [name, entries] : contents.climbs)
        for (const ClimbEntry& entry : entries)
            text += std::string(ClimbWord) + " " + name + " " + entry.date + " " + secondsText(entry.seconds) + " " +
                    std::to_string(entry.deaths) + "\n";
    for (const auto& [name, splits] : contents.splits) {
        text += std::string(SplitsWord) + " " + name;
        for (const float split : splits)
            text += " " + (split < 0.0f ? std::string(NoSplitWord) : secondsText(split));
        text += "\n";
    }
    for (const auto& [name, chapters] : contents.chapters)
        for (const auto& [chapter, seconds] : chapters)
            text += std::string(ChapterWord) + " " + name + " " + std::to_string(chapter) + " " +
                    secondsText(seconds) + "\n";
    if (!contents.unreadable.empty()) {
        text += UnreadableHeader;
        for (const std::string& line : contents.unreadable)
            text += line + "\n";
    }
    return text;
}

ClimbRecords::ClimbRecords(std::string fileName) : path(std::move(fileName)) {}

RecordsContents ClimbRecords::read(bool* readable) const
{
    // Only a file that exists but cannot be read sets readable to false; a missing file is
    // readable and empty, so the first kept climb creates the file.
    if (readable != nullptr)
        *readable = true;
    // Only a regular file is read, so a pipe or a folder in its place never holds the game up.
    const FileRead read = readRegularFile(path, RecordsFileBytes);
    if (!read.read) {
        if (read.missing())
            return {}; // no file yet: no records
        std::cerr << path << ": " << read.refusal("records file") << "; no records read\n";
        if (readable != nullptr)
            *readable = false;
        return {};
    }
    RecordsContents contents = parseRecordsText(read.contents);
    if (!contents.unreadable.empty()) {
        const size_t more = contents.unreadable.size() - 1;
        std::cerr << path << ": line " << contents.firstUnreadable << " is not a climb record";
        if (more > 0)
            std::cerr << ", nor " << (more == 1 ? "is 1 more line" : "are " + std::to_string(more) + " more lines");
        std::cerr << "; kept as " << (more == 0 ? "it is" : "they are") << ", the other records count\n";
    }
    return contents;
}

ClimbRecord ClimbRecords::best(const std::string& tower) const
{
    // Reads the whole file on each call; nothing is cached, so the result reflects the file as it
    // is now.
    const RecordsContents contents = read();
    const auto found = contents.best.find(tower);
    return found == contents.best.end() ? ClimbRecord{} : found->second;
}

std::vector<ClimbEntry> ClimbRecords::climbs(const std::string& tower) const
{
    const RecordsContents contents = read();
    const auto found = contents.climbs.find(tower);
    return found == contents.climbs.end() ? std::vector<ClimbEntry>{} : found->second;
}

std::vector<float> ClimbRecords::bestSplits(const std::string& tower) const
{
    const RecordsContents contents = read();
    const auto found = contents.splits.find(tower);
    return found == contents.splits.end() ? std::vector<float>{} : found->second;
}

ChapterRecord ClimbRecords::chapterBest(const std::string& tower, int32_t chapter) const
{
    const RecordsContents contents = read();
    const auto found = contents.chapters.find(tower);
    if (found == contents.chapters.end())
        return {};
    const auto kept = found->second.find(chapter);
    return kept == found->second.end() ? ChapterRecord{} : ChapterRecord{true, kept->second};
}

ChapterOutcome ClimbRecords::offerChapter(const std::string& tower, int32_t chapter, float seconds)
{
    bool readable = true;
    // The file is read first; every outcome field starts false, which is what the early returns
    // report.
    RecordsContents contents = read(&readable);
    ChapterOutcome outcome;
    if (chapter < 0 || chapter >= MostChapters)
        return outcome;
    if (!keepableTowerName(tower) || !keepableSeconds(seconds)) {
        std::cerr << path << ": the practice is not kept: its time " << seconds << " s is no time to keep\n";
        return outcome;
    }
    std::map<int32_t, float>& kept = contents.chapters[tower];
    const auto found = kept.find(chapter);
    // Only a first time or a strictly faster one is new: with 42.0 kept, another 42.0 keeps the
    // old record and reports saved with no write.
    outcome.newBest = found == kept.end() || seconds < found->second;
    if (outcome.newBest)
        kept[chapter] = seconds;
    // After the branch the chapter's entry exists in kept either way, holding the better of the
    // two times.
    outcome.best = ChapterRecord{true, kept[chapter]};
    if (!outcome.newBest) {
        outcome.saved = true; // nothing new to keep: the file stays as it is
    } else if (!readable) {
        std::cerr << path << ": the practice is not kept: the records file cannot be read, so it is left as it is\n";
    } else {
        outcome.saved = write(contents, "practice");
    }
    return outcome;
}

RecordOutcome ClimbRecords::offer(const std::string& tower, float seconds, int32_t deaths, const std::string& date,
                                  const std::vector<float>& splits)
{
    bool readable = true;
    RecordsContents contents = read(&readable);
    RecordOutcome outcome;
    // An empty date means now; a given date is used as it is, and keepableDate still checks it.
    const std::string when = date.empty() ? climbDate() : date;
    if (!keepableTowerName(tower) || !keepableClimb(seconds, deaths) || !keepableDate(when)) {
        std::cerr << path << ": the climb is not kept: " << seconds << " s and " << deaths
                  << " deaths are no climb to keep\n";
        // A refused climb still reports the best already kept, with newBest and saved false.
        const auto found = contents.best.find(tower);
        outcome.best = found == contents.best.end() ? ClimbRecord{} : found->second;
        return outcome;
    }
    // operator[] makes a record with present false for a tower with none, so its first keepable
    // climb is always a new best.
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
    // Every keepable climb enters the history, whether a new best or not, trimmed to the last
    // KeptClimbs.
    climbs.push_back(ClimbEntry{when, seconds, deaths});
    if (climbs.size() > KeptClimbs)
        climbs.erase(climbs.begin());
    if (!readable) {
        // Replacing a file that could not be read would drop every record in it.
        std::cerr << path << ": the climb is not kept: the records file cannot be read, so it is left as it is\n";
        return outcome;
    }
    outcome.saved = write(contents, "climb");
    return outcome;
}

std::string ClimbRecords::refusalToWrite() const
{
    struct stat info {};
    // lstat does not follow the link; a missing path, or one that is no link, needs no further
    // check.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return "";
    // A link is the player's own way of keeping the records elsewhere in the tower; one that
    // leads out of it would have the game overwrite a file it knows nothing of.
    const std::string target = fs::path(followLinks(path)).lexically_normal().string();
    struct stat targetInfo {};
    // A target that does not exist fails lstat and is refused like one that is no regular file.
    if (::lstat(target.c_str(), &targetInfo) != 0 || !S_ISREG(targetInfo.st_mode))
        return "it is a link to " + target + ", which is no file";
    const std::string tower = realFolderOf(path);
    const std::string targetFolder = realFolderOf(target);
    // Records in /t linked to /t/saves/r.txt are written, since /t/saves lies in /t; a link to a
    // file outside /t, or a folder that cannot be resolved, is refused.
    if (tower.empty() || targetFolder.empty() || (targetFolder != tower && !inFolder(targetFolder, tower)))
        return "it is a link to " + target + ", outside the tower";
    return "";
}

bool ClimbRecords::write(const RecordsContents& contents, const char* what) const
{
    // The order matters: the link check and the size check both come before anything on disk is
    // touched.
    if (const std::string refusal = refusalToWrite(); !refusal.empty()) {
        std::cerr << path << ": the " << what << " is not kept: " << refusal << "\n";
        return false;
    }
    const std::string text = recordsText(contents);
    // This is the limit read passes to readRegularFile, so the game never writes a file it would
    // then refuse to read.
    if (static_cast<int64_t>(text.size()) > RecordsFileBytes) {
        std::cerr << path << ": the " << what << " is not kept: the records would be larger than "
                  << RecordsFileBytes << " bytes\n";
        return false;
    }
    // A write cut off before its rename left its temporary file beside the records.
    removeLeftoverTemporaries({path});
    const std::string failure = replaceFileContents(path, text);
    if (!failure.empty())
        std::cerr << path << ": the " << what << " is not kept: " << failure << "\n";
    return failure.empty();
}

std::string climbDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one; the format gives 16
    // characters, all of which keepableDate accepts.
    localtime_r(&now, &local);
    char text[LongestDate + 1];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &local);
    return text;
}

std::string recordsFileBeside(const std::string& worldFile)
{
    // "levels/world.txt" gives "levels/records.txt"; a bare "world.txt" gives "records.txt" in the
    // current folder.
    const size_t slash = worldFile.find_last_of('/');
    return slash == std::string::npos ? RecordsFileName : worldFile.substr(0, slash + 1) + RecordsFileName;
}

std::string towerFingerprint(const std::vector<std::string>& files)
{
    return towerFingerprint(files, files);
}

std::string towerFingerprint(const std::vector<std::string>& names, const std::vector<std::string>& files)
{
    // Each file adds its name, then its contents, then a zero byte that ends it, so moving bytes
    // from one file to the next, or reordering the files, changes the hash.
    uint64_t hash = FnvOffset;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Only a regular file's start is read: a pipe in a level's place must not hold the
        // title screen up, nor a huge file take the memory; either counts as empty.
        const FileRead file = readFileStart(i < files.size() ? files[i] : name, FingerprintBytes);
        // A file that cannot be read adds no contents but its name still counts, so a missing
        // level still changes the fingerprint.
        hash = mix(mix(hash, name), file.read ? file.contents : std::string());
        hash = mix(hash, std::string(1, '\0'));
    }
    char text[17];
    // Zero-padded to 16 hex digits, so every fingerprint is exactly 16 characters and a valid
    // tower name.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string towerFolderFingerprint(const std::string& folder)
{
    const std::string worldFile = folder + "/" + TowerWorldFileName;
    // Read as the game reads it: a pipe there must not hold the Towers page up.
    const FileRead read = readFileStart(worldFile, WorldFileReadBytes);
    TextStream world(read.contents);
    std::string problem;
    const int32_t levels = read.read ? readLevelCountKeepingProblem(world, problem) : 0;
    // Files are read from the folder but hashed under the names the game plays them by, so this
    // fingerprint matches the one made for the same tower when played from data.
    std::vector<std::string> names{PlayedWorldFile};
    std::vector<std::string> files{worldFile};
    for (int32_t k = 0; k < levels; ++k) {
        names.push_back(World::levelFileName(k));
        files.push_back(World::levelFileBeside(worldFile, k));
    }
    return towerFingerprint(names, files);
}
