/*
 * Unpacks a zip tower file into an empty folder through libarchive and refuses the whole file at
 * the first thing wrong. Unpacker walks the entries in archive order. It vets each name and type,
 * refuses duplicates and oversize entries, keeps the manifest in memory and creates every other
 * entry with openat relative to the folder's descriptor. After the last entry it parses the
 * manifest, rereads world.txt from the folder to make sure every counted level arrived, and
 * compares the folder's fingerprint with the manifest's.
 */
#include "towerfile/tower_file_reader.h"

#include "assets/regular_file.h"
#include "climb/climb_records.h"
#include "towerfile/tower_file_rules.h"
#include "world/level_count.h"
#include "world/world.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

namespace {
constexpr size_t ChunkBytes = 64 * 1024;
// An entry's name in a refusal: printable, and short enough for one line.
constexpr size_t ShownNameLength = 80;
constexpr mode_t TowerFileMode = 0644;
constexpr const char* WorldName = "world.txt";

struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

// An open file descriptor, closed when it goes.
class FileHandle {
public:
    explicit FileHandle(int descriptor) : fd(descriptor) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd >= 0)
            close(fd);
    }
    int get() const { return fd; }

private:
    int fd;
};

// Cuts the name to 80 characters, replaces every byte outside printable ASCII with '?', and quotes
// the result. This covers UTF-8 bytes whether char is signed or not, so a name with a tab shows as
// 'a?b'.
std::string shownName(const char* name)
{
    std::string shown = std::string(name).substr(0, ShownNameLength);
    for (char& c : shown)
        if (c < ' ' || c > '~')
            c = '?';
    return "'" + shown + "'";
}

// The library's reason, on one line: some of its messages end in a line break.
std::string libraryWords(archive* reader)
{
    const char* text = archive_error_string(reader);
    std::string words = text == nullptr ? std::string() : std::string(text).substr(0, ShownNameLength);
    for (char& c : words)
        if (c < ' ' || c > '~')
            c = ' ';
    // Control characters became spaces, so a message ending in a line break loses it here; an
    // all-space message becomes the fallback text.
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    return words.empty() ? "no reason given" : words;
}

// Why an entry's path cannot stand for a file of a tower; empty when it can.
std::string pathProblem(const char* path)
{
    const std::string name = path;
    const std::string shown = shownName(path);
    if (name.empty())
        return "an entry has no name";
    if (name[0] == '/')
        return "entry " + shown + " is an absolute path";
    // Catches .. as the whole name, at the start, in the middle and at the end, so "a/.." falls to
    // the last test. A name such as "..x" passes here and is rejected later by towerEntryKind for
    // its leading dot.
    if (name == ".." || name.rfind("../", 0) == 0 || name.find("/../") != std::string::npos ||
        (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0))
        return "entry " + shown + " leads out of the tower (..)";
    // Only a name whose one slash is its last character, such as "maps/", is reported as a folder.
    // "a/b/" falls to the next test.
    if (name.back() == '/' && name.find('/') == name.size() - 1)
        return "entry " + shown + " is a folder";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return "entry " + shown + " lies in a folder; a tower file holds its files side by side";
    if (towerEntryKind(name) == TowerEntryNone)
        return "entry " + shown + " is neither a level nor a texture, mesh or sound of a tower";
    return "";
}

// Why an entry is not a plain file; empty when it is one.
std::string typeProblem(archive_entry* entry, const std::string& shown)
{
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_filetype(entry) == AE_IFLNK)
        return "entry " + shown + " is a link";
    if (archive_entry_filetype(entry) == AE_IFDIR)
        return "entry " + shown + " is a folder";
    if (archive_entry_filetype(entry) != AE_IFREG)
        return "entry " + shown + " is a device, pipe or other special file";
    if (archive_entry_is_encrypted(entry))
        return "entry " + shown + " is encrypted";
    return "";
}

class Unpacker {
public:
    // Holds a reference to the packed bytes, so they must outlive the Unpacker. folder is a
    // descriptor the caller opened and closes.
    Unpacker(const std::string& packed, int folder) : bytes(packed), folderFd(folder) {}

    // Reads every entry, then the manifest and the tower's wholeness.
    TowerFileContents run(const std::string& folder);

private:
    // Keeps only the first reason and returns false, so each failing step can simply return
    // refuse(...).
    bool refuse(const std::string& why)
    {
        if (result.why.empty())
            result.why = why;
        return false;
    }
    bool takeEntry(archive* reader, archive_entry* entry);
    // The entry's bytes into the open file (or the manifest text when fd is -1).
    bool copyData(archive* reader, const std::string& shown, int fd, std::string* text);
    bool wholeTower(const std::string& folder);

    const std::string& bytes;
    int folderFd;
    TowerFileContents result;
    // Names already taken, used for the duplicate test and for wholeTower's check that world.txt
    // and each level arrived.
    std::set<std::string> seen;
    std::string manifest;
    bool manifestFound = false;
    int64_t unpacked = 0;
};

TowerFileContents Unpacker::run(const std::string& folder)
{
    ArchiveReader reader(archive_read_new());
    if (!reader) {
        refuse("no memory to read it");
        return result;
    }
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        refuse("it is not a tower file (not a zip archive: " + libraryWords(reader.get()) + ")");
        return result;
    }
    int32_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings are tolerated; ARCHIVE_FAILED and ARCHIVE_FATAL refuse the file.
        if (status < ARCHIVE_WARN) {
            refuse("it is damaged or cut short (" + libraryWords(reader.get()) + ")");
            return result;
        }
        // The count is taken before the entry, so the refusal comes as soon as one entry too many
        // is met.
        if (++entries > MaxTowerFileEntries) {
            refuse("it holds more than " + std::to_string(MaxTowerFileEntries) + " entries");
            return result;
        }
        if (!takeEntry(reader.get(), entry))
            return result;
    }
    if (!manifestFound) {
        refuse(entries == 0 ? "it is empty" : "it has no manifest, so it is not a tower file");
        return result;
    }
    // The manifest is parsed only after all entries, so its fingerprint can be compared with the
    // files then on disk.
    if (!readManifest(manifest, result.manifest, result.why))
        return result;
    if (!wholeTower(folder))
        return result;
    result.read = true;
    return result;
}

bool Unpacker::takeEntry(archive* reader, archive_entry* entry)
{
    const char* path = archive_entry_pathname(entry);
    if (path == nullptr)
        return refuse("an entry's name is not plain text");
    const std::string problem = pathProblem(path);
    if (!problem.empty())
        return refuse(problem);
    const std::string name = path;
    const std::string shown = shownName(path);
    const std::string notPlain = typeProblem(entry, shown);
    if (!notPlain.empty())
        return refuse(notPlain);
    if (!seen.insert(name).second)
        return refuse("entry " + shown + " comes twice");
    // A size declared in the header is refused before any byte is read. An entry with no declared
    // size is caught while copying.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > MaxTowerEntryBytes)
        return refuse("entry " + shown + " is larger than " + std::to_string(MaxTowerEntryBytes / (1024 * 1024)) +
                      " MiB");
    // The manifest never reaches the folder: fd -1 tells copyData to append it to the manifest
    // string.
    if (towerEntryKind(name) == TowerEntryManifest) {
        manifestFound = true;
        return copyData(reader, shown, -1, &manifest);
    }
    // Never through a link, never over a file: the folder is the caller's own and empty.
    const FileHandle file(openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 TowerFileMode));
    if (file.get() < 0)
        return refuse("cannot write " + name + " (" + std::strerror(errno) + ")");
    // The name is listed once the file exists, so a refusal while copying leaves the file both on
    // disk and in files.
    result.files.push_back(name);
    return copyData(reader, shown, file.get(), nullptr);
}

bool Unpacker::copyData(archive* reader, const std::string& shown, int fd, std::string* text)
{
    const int64_t entryLimit = fd < 0 ? MaxManifestBytes : MaxTowerEntryBytes;
    int64_t entryBytes = 0;
    std::string chunk(ChunkBytes, '\0');
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, chunk.data(), chunk.size());
        if (got == 0)
            return true;
        if (got < 0)
            return refuse("it is damaged or cut short at entry " + shown + " (" + libraryWords(reader) + ")");
        entryBytes += got;
        unpacked += got;
        // The limits are tested after each chunk is counted and before it is kept, so nothing past
        // the last accepted chunk is written.
        if (entryBytes > entryLimit)
            return refuse("entry " + shown + " is larger than " +
                          (fd < 0 ? std::to_string(MaxManifestBytes) + " bytes"
                                  : std::to_string(MaxTowerEntryBytes / (1024 * 1024)) + " MiB"));
        if (unpacked > MaxTowerUnpackedBytes)
            return refuse("it unpacks to more than " + std::to_string(MaxTowerUnpackedBytes / (1024 * 1024)) + " MiB");
        // The ratio test starts only past MaxTowerRatioFreeBytes, so small files that compress
        // well pass. Past that, a packed file of P bytes is refused once the unpacked total
        // divided by MaxTowerUnpackRatio, in integer division, exceeds P.
        if (unpacked > MaxTowerRatioFreeBytes && unpacked / MaxTowerUnpackRatio > static_cast<int64_t>(bytes.size()))
            return refuse("it unpacks to over " + std::to_string(MaxTowerUnpackRatio) +
                          " times its own size, as a zip bomb does");
        if (text != nullptr) {
            text->append(chunk.data(), static_cast<size_t>(got));
            continue;
        }
        // write may take fewer bytes than asked, so the loop writes the rest; an interrupted call
        // is retried.
        for (la_ssize_t written = 0; written < got;) {
            const ssize_t now = write(fd, chunk.data() + written, static_cast<size_t>(got - written));
            if (now < 0 && errno == EINTR)
                continue;
            if (now <= 0)
                return refuse("cannot write " + shown + " (" + std::strerror(errno) + ")");
            written += now;
        }
    }
}

// The world file and every level it counts are there, and give the manifest's fingerprint.
bool Unpacker::wholeTower(const std::string& folder)
{
    if (seen.count(WorldName) == 0)
        return refuse("it holds no world.txt, so it is no tower");
    // world.txt is read back from the folder it was just written to, and only its first
    // WorldFileReadBytes are read.
    const FileRead world = readFileStart(folder + "/" + WorldName, WorldFileReadBytes);
    TextStream in(world.contents);
    std::string problem;
    const int32_t levels = readLevelCountKeepingProblem(in, problem);
    if (levels <= 0)
        return refuse("its world.txt counts no levels");
    for (int32_t k = 0; k < levels; ++k) {
        const std::string level = World::levelFileBeside(WorldName, k);
        if (seen.count(level) == 0)
            return refuse("its world.txt counts " + std::to_string(levels) + " levels, but " + level + " is missing");
    }
    // Compares the fingerprint of the folder as unpacked with the one the manifest carries.
    if (towerFolderFingerprint(folder) != result.manifest.fingerprint)
        return refuse("its levels do not give the fingerprint its manifest names: the file is damaged");
    return true;
}
}

TowerFileContents unpackTowerArchive(const std::string& bytes, const std::string& folder)
{
    // O_NOFOLLOW refuses a folder path whose last part is a link. Every entry is then created
    // relative to this descriptor.
    const FileHandle folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folderFd.get() < 0) {
        TowerFileContents refused;
        refused.why = "cannot open the folder to unpack it in (" + std::string(std::strerror(errno)) + ")";
        return refused;
    }
    Unpacker unpacker(bytes, folderFd.get());
    return unpacker.run(folder);
}

TowerFileContents unpackTowerFile(const std::string& path, const std::string& folder)
{
    // The tower file is read whole into memory, bounded by MaxTowerFileBytes, and its packed size
    // then anchors the ratio test.
    const FileRead file = readRegularFile(path, MaxTowerFileBytes);
    if (!file.read) {
        TowerFileContents refused;
        refused.why = file.refusal("tower file");
        return refused;
    }
    return unpackTowerArchive(file.contents, folder);
}
