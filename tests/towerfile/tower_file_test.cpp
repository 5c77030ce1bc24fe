// Tower files: what an export takes from a tower folder and leaves behind, a tower with
// problems held back until asked again, the way back in under a name of its own, and a
// table of hostile tower files, each refused with one line and nothing left anywhere but in
// the scratch folder, which goes.

#include "climb/climb_records.h"
#include "towerfile/tower_export.h"
#include "towerfile/tower_file_rules.h"
#include "towerfile/tower_file_writer.h"
#include "towerfile/tower_import.h"
#include "towerfile/tower_manifest.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The game's data folder in the source tree stands as the shipped tower: exports leave out what
// matches it, and imports link back into it.
const std::string ShippedTower = std::string(VERTIGON_SOURCE_DIR) + "/data";
// A level of the tower made here: 3 by 3 cells of floor, a booster in the middle of the first.
const std::string FloorLevel = "3 3 2\n1 1 1 \n1 1 1 \n1 1 1 \n\n0 0 0 \n0 1 0 \n0 0 0 \n\n";
// It has the same frame of floor with a hole in the middle and no booster. Because its bytes
// differ from FloorLevel, putting one level in place of the other changes the fingerprint, which
// LevelsChangedSinceTheManifest relies on.
const std::string OtherLevel = "3 3 2\n1 1 1 \n1 0 1 \n1 1 1 \n\n0 0 0 \n0 0 0 \n0 0 0 \n\n";
// MiB is 64-bit, so products such as 80 * MiB and 15 * MiB are worked out without int overflow.
constexpr int64_t MiB = 1024 * 1024;

// Reading in binary mode makes the bytes compare exactly with what was written, textures included.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every path under folder, links as links, with each file's size: a picture of what is there.
std::set<std::string> listing(const fs::path& folder)
{
    std::set<std::string> found;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        // symlink_status lists a link as itself, so a dangling link does not throw. Only regular
        // files get a size, so a file whose byte count changes shows up, while links and folders
        // compare by path alone.
        const fs::file_status status = fs::symlink_status(it->path());
        std::string line = it->path().string();
        if (fs::is_regular_file(status))
            line += " " + std::to_string(fs::file_size(it->path()));
        found.insert(line);
    }
    return found;
}

// An entry of a hostile archive, as the test writes it with libarchive.
struct Entry {
    // An entry defaults to a regular file. A link or folder entry is given empty bytes, and a link
    // also gets its target.
    Entry(std::string entryName, std::string entryBytes, int entryType = AE_IFREG, std::string target = "")
        : name(std::move(entryName)), bytes(std::move(entryBytes)), type(entryType), link(std::move(target))
    {
    }
    std::string name;
    std::string bytes;
    int type;
    std::string link; // a symbolic link's target
};

// A zip archive of the entries, written with libarchive into memory.
std::string zipOf(const std::vector<Entry>& entries, bool store = false)
{
    // The archive is written into this fixed 80 MiB buffer, and used ends up as the number of
    // bytes written. Every archive here must fit, the largest being the five loosely packed 15 MiB
    // parts of TooMuchAltogether.
    std::vector<char> buffer(static_cast<size_t>(80 * MiB));
    size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (store)
        archive_write_zip_set_compression_store(writer);
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, static_cast<unsigned>(e.type));
        archive_entry_set_perm(entry, 0644);
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.link.c_str());
        // Only a regular file gets a nonzero size, so link and folder entries carry no data,
        // matching the empty bytes that skip the write below.
        archive_entry_set_size(entry, e.type == AE_IFREG ? static_cast<la_int64_t>(e.bytes.size()) : 0);
        // This uses EXPECT because ASSERT cannot return from a function that returns std::string.
        // A header that fails is reported with libarchive's message and the entry's name.
        EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << e.name << ": " << archive_error_string(writer);
        if (!e.bytes.empty())
            archive_write_data(writer, e.bytes.data(), e.bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    // Only the first used bytes of the buffer are the archive.
    return std::string(buffer.data(), used);
}

// The zip's central directory says its first entry is of this file type (a device, a socket):
// libarchive's zip writer makes none such, a hostile file may. (A zip has no hard links, and
// libarchive reads an entry marked as a pipe as a plain file.)
std::string withFirstEntryType(std::string zip, uint32_t type)
{
    // find gives the first central directory header, which belongs to the first entry written.
    // ExternalAttributes is that header's offset to the external file attributes field.
    const size_t central = zip.find("PK\x01\x02");
    constexpr size_t ExternalAttributes = 38;
    // A Unix mode sits in the high 16 bits of the external attributes. For example, S_IFCHR | 0644
    // is shifted left 16 before it is copied over the four bytes.
    const uint32_t attributes = (type | 0644u) << 16;
    std::memcpy(&zip[central + ExternalAttributes], &attributes, sizeof attributes);
    return zip;
}

// The manifest and files of a sound two-level tower, fingerprinted as the game would.
std::vector<Entry> towerEntries(const std::string& format = "1")
{
    // The game's files are written into a scratch folder named after the process id only to
    // compute the fingerprint the game would give them, and the folder is then removed. The
    // manifest below carries that fingerprint.
    const fs::path scratch = fs::temp_directory_path() / ("vertigon-fingerprint-" + std::to_string(getpid()));
    writeFile(scratch / "world.txt", "2\n");
    writeFile(scratch / "level000.map", FloorLevel);
    writeFile(scratch / "level001.map", OtherLevel);
    const std::string fingerprint = towerFolderFingerprint(scratch.string());
    fs::remove_all(scratch);
    // The manifest comes first and level001.map last, so erasing begin() drops the manifest
    // (NoManifest) and pop_back drops that level (ALevelMissing). format is the number after the
    // first words, "2" in NewerFormat.
    return {{ManifestName, "vertigon tower file " + format + "\nname Small\nauthor Test\ngame 1.0.0\nfingerprint " +
                               fingerprint + "\ncheck sound\n"},
            {"world.txt", "2\n"},
            {"level000.map", FloorLevel},
            {"level001.map", OtherLevel}};
}

// The extra entries go after the sound tower's four, so each hostile entry comes last in the
// archive.
std::vector<Entry> towerWith(std::vector<Entry> extra)
{
    std::vector<Entry> entries = towerEntries();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Bytes that deflate about fifty times smaller: a zip bomb's ratio they are not.
std::string looselyPackedBytes(size_t size, unsigned seed)
{
    // Only one byte in every 64 is random, which leaves long runs of 'a' between them. A 15 MiB
    // part holds 245760 random bytes, and the fixed seed makes each part repeatable.
    std::mt19937 random(seed);
    std::string bytes(size, 'a');
    constexpr size_t Stride = 64;
    for (size_t i = 0; i < size; i += Stride)
        bytes[i] = static_cast<char>(random());
    return bytes;
}

// A player's home folder of its own, with the towers folder the imports go to.
class TowerFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place and creates the folder, so each test starts from a
        // fresh, empty root.
        std::string pattern = (fs::temp_directory_path() / "vertigon-tower-file.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "home";
        // Imports go into towers inside home. The hostile tests compare listings of home before
        // and after, so anything an import leaves behind shows up.
        towers = home / ".local/share/vertigon/towers";
        fs::create_directories(towers);
    }
    // Everything a test made, exported files and imported towers alike, lives under root and goes
    // with it.
    void TearDown() override { fs::remove_all(root); }

    // A tower folder as a designer's looks: its levels, records, recovery copies, links to the
    // shipped assets, one texture of its own and one copied from the shipped tower unchanged.
    fs::path designersTower(const std::string& name) const
    {
        const fs::path folder = root / name;
        writeFile(folder / "world.txt", "2\n");
        writeFile(folder / "level000.map", FloorLevel);
        writeFile(folder / "level001.map", OtherLevel);
        writeFile(folder / "level002.map", OtherLevel); // past the count: not the tower's
        writeFile(folder / "records.txt", "tower 0123456789abcdef 12.5 0\n");
        writeFile(folder / "recovery/level000.map", OtherLevel);
        writeFile(folder / "notes.txt", "my notes\n");
        // The appended bytes make sign.png differ from the shipped beacon.png, so it counts as the
        // tower's own texture and goes into the export. stone.png, an unchanged copy, does not.
        writeFile(folder / "sign.png", readAll(ShippedTower + "/beacon.png") + "mine");
        fs::copy_file(ShippedTower + "/stone.png", folder / "stone.png");
        // These links point into the shipped tower, so the export leaves them out.
        fs::create_symlink(ShippedTower + "/basetile.msh", folder / "basetile.msh");
        fs::create_symlink(ShippedTower + "/player.png", folder / "player.png");
        return folder;
    }

    // The folder's own name becomes the tower's name, which is what the import later names its
    // folder after. force exports even when the check finds problems.
    TowerExportResult exportOf(const fs::path& folder, const fs::path& file, bool force = false) const
    {
        TowerExportRequest request;
        request.folder = folder.string();
        request.file = file.string();
        request.shippedFolder = ShippedTower;
        request.name = folder.filename().string();
        request.author = "Jane Designer";
        request.force = force;
        return exportTower(request);
    }

    fs::path root;
    fs::path home;
    fs::path towers;
};
}

TEST_F(TowerFileTest, ExportTakesTheTowersOwnFilesAndLeavesRecordsRecoveryLinksAndShippedCopiesBehind)
{
    const fs::path folder = designersTower("skyline");
    const TowerExportResult result = exportOf(folder, root / "skyline.vtower", true);
    ASSERT_TRUE(result.exported) << result.line;
    // Only world.txt, the two levels within its count, and the changed texture are taken, in this
    // order.
    EXPECT_EQ(result.files, (std::vector<std::string>{"world.txt", "level000.map", "level001.map", "sign.png"}));

    const TowerImportResult back = importTower((root / "skyline.vtower").string(), towers.string(), ShippedTower);
    ASSERT_TRUE(back.imported) << back.line;
    EXPECT_EQ(back.folder, (towers / "skyline").string());
    EXPECT_EQ(back.manifest.name, "skyline");
    EXPECT_EQ(back.manifest.author, "Jane Designer");
    EXPECT_EQ(back.manifest.gameVersion, thisGameVersion());
    EXPECT_EQ(back.manifest.fingerprint, towerFolderFingerprint(folder.string()));
    // The imported folder has no records, notes or level002.map, yet the test expects its
    // fingerprint to match the designer's folder.
    EXPECT_EQ(towerFolderFingerprint(back.folder), towerFolderFingerprint(folder.string()));
    const fs::path in = back.folder;
    EXPECT_EQ(readAll(in / "level001.map"), OtherLevel);
    EXPECT_EQ(readAll(in / "sign.png"), readAll(folder / "sign.png"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(in / "sign.png")));
    // symlink_status makes even a dangling link count as present here.
    for (const char* gone : {"records.txt", "recovery", "notes.txt", "level002.map", "manifest.txt"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(in / gone))) << gone;
    // The shipped assets are links to the shipped tower, as the launcher makes them.
    for (const char* linked : {"stone.png", "basetile.msh", "player.png", "jump.wav", "frgLight.txt"}) {
        // Every shipped asset comes back as a link to its canonical shipped path, whether the
        // designer had a copy, a link or nothing. jump.wav and frgLight.txt were never in the
        // folder.
        ASSERT_TRUE(fs::is_symlink(in / linked)) << linked;
        EXPECT_EQ(fs::read_symlink(in / linked), fs::canonical(ShippedTower) / linked);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(in / "chapters.txt")));
}

TEST_F(TowerFileTest, ATowerWithProblemsIsExportedOnlyWhenAskedAgainAndItsManifestSaysSo)
{
    const fs::path folder = designersTower("rough");
    const fs::path file = root / "rough.vtower";
    const TowerExportResult held = exportOf(folder, file);
    // Neither level has a way up, so the check reports problems. Without force the export writes
    // no file and its line asks to try again.
    ASSERT_GT(held.problems, 0) << "the tower made here has no way up: the check finds problems";
    EXPECT_FALSE(held.exported);
    EXPECT_TRUE(held.heldForProblems);
    EXPECT_NE(held.line.find("ask again"), std::string::npos) << held.line;
    EXPECT_FALSE(fs::exists(file));

    const TowerExportResult forced = exportOf(folder, file, true);
    ASSERT_TRUE(forced.exported) << forced.line;
    const TowerImportResult back = importTower(file.string(), towers.string(), ShippedTower);
    ASSERT_TRUE(back.imported) << back.line;
    // manifest.problems is the count recorded at export, which is the same as the first, held
    // attempt found.
    EXPECT_EQ(back.manifest.problems, held.problems);
    // Taken in, it has every shipped mesh linked: fewer problems, but the same lack of a way up.
    EXPECT_GT(back.problems, 0);
    // problemsText words the count as the game does, so the match holds whatever its wording for
    // one or many problems.
    EXPECT_NE(back.line.find("finds " + problemsText(back.problems)), std::string::npos) << back.line;
}

TEST_F(TowerFileTest, TheShippedTowerExportsAsATemplateWithoutTheShippedAssets)
{
    const fs::path file = root / "template.vtower";
    TowerExportRequest request;
    // With the shipped tower as both folder and shippedFolder, every asset matches a shipped one,
    // so only world.txt and level files may remain. No author is given.
    request.folder = ShippedTower;
    request.file = file.string();
    request.shippedFolder = ShippedTower;
    request.name = "template";
    const TowerExportResult result = exportTower(request);
    ASSERT_TRUE(result.exported) << result.line;
    EXPECT_EQ(result.problems, 0);
    for (const std::string& name : result.files)
        EXPECT_TRUE(name == "world.txt" || towerEntryKind(name) == TowerEntryLevel) << name;
}

TEST_F(TowerFileTest, AnImportNeverGoesOverATowerButTakesTheNextFreeName)
{
    const fs::path file = root / "twice.vtower";
    ASSERT_TRUE(exportOf(designersTower("twice"), file, true).exported);
    fs::create_directories(towers / "twice"); // an empty folder: rename() alone would replace it
    const TowerImportResult first = importTower(file.string(), towers.string(), ShippedTower);
    const TowerImportResult second = importTower(file.string(), towers.string(), ShippedTower);
    ASSERT_TRUE(first.imported && second.imported);
    // The taken name is passed over and suffixes count up from 2, so a second import of the same
    // file takes the next free one.
    EXPECT_EQ(first.folder, (towers / "twice-2").string());
    EXPECT_EQ(second.folder, (towers / "twice-3").string());
    // The empty folder stays empty, so nothing was moved over it.
    EXPECT_TRUE(fs::is_empty(towers / "twice"));
}

TEST(TowerFileNames, AManifestsNameBecomesAPlainFolderName)
{
    EXPECT_EQ(towerFolderName("Sky Line"), "Sky Line");
    // Going by these cases, separators become dashes and leading dots are dropped, so "../../etc"
    // turns into "..-..-etc" and then "-..-etc". A name left empty becomes "tower", and long names
    // are cut to 40 characters.
    EXPECT_EQ(towerFolderName("../../etc"), "-..-etc");
    EXPECT_EQ(towerFolderName("a/b\\c"), "a-b-c");
    EXPECT_EQ(towerFolderName(".."), "tower");
    EXPECT_EQ(towerFolderName(""), "tower");
    EXPECT_EQ(towerFolderName(std::string(100, 'x')).size(), 40u);
}

// One hostile tower file: how it is made, and words of the line that refuses it.
struct HostileCase {
    // This is the case's name, used as the last part of the test's name.
    const char* what;
    // The bytes are built when the case runs, not when the table is made.
    std::function<std::string()> bytes;
    // These words must appear somewhere in the refusing line.
    const char* words;
};

// Each case gets the fixture's fresh home folder and is handed one row of the table.
class HostileTowerFile : public TowerFileTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTowerFile, IsRefusedWithOneLineAndNothingWrittenOutsideTheScratchFolder)
{
    const HostileCase& hostile = GetParam();
    const fs::path file = root / "hostile.vtower";
    writeFile(file, hostile.bytes());
    // Taking the listing before the import lets the comparison after it show any partial folder or
    // file the refused import left in home.
    const std::set<std::string> before = listing(home);

    const TowerImportResult result = importTower(file.string(), towers.string(), ShippedTower);
    EXPECT_FALSE(result.imported);
    EXPECT_NE(result.line.find(hostile.words), std::string::npos) << result.line;
    // The refusal must be a single line, with no newline anywhere in it.
    EXPECT_EQ(result.line.find('\n'), std::string::npos) << result.line;
    // rfind at position 0 checks that the line starts with "refused ", the file's path and a
    // colon.
    EXPECT_EQ(result.line.rfind("refused " + file.string() + ": ", 0), 0u) << result.line;
    EXPECT_EQ(listing(home), before);
    // Nor where the paths aimed outside the home folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status("/tmp/escape.png")));
}

// The last lambda names each instance by its what field.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileTowerFile,
    ::testing::Values(
        HostileCase{"DotDot", [] { return zipOf(towerWith({{"../escape.png", "x"}})); }, "leads out of the tower"},
        HostileCase{"DotDotInside", [] { return zipOf(towerWith({{"a/../../escape.png", "x"}})); },
                    "leads out of the tower"},
        HostileCase{"AbsolutePath", [] { return zipOf(towerWith({{"/tmp/escape.png", "x"}})); }, "absolute path"},
        HostileCase{"InAFolder", [] { return zipOf(towerWith({{"sub/escape.png", "x"}})); }, "lies in a folder"},
        HostileCase{"SymbolicLink", [] { return zipOf(towerWith({{"escape.png", "", AE_IFLNK, "/etc/passwd"}})); },
                    "is a link"},
        HostileCase{"Folder", [] { return zipOf(towerWith({{"escape.png", "", AE_IFDIR}})); }, "is a folder"},
        HostileCase{"FolderInAFolder", [] { return zipOf(towerWith({{"a/escape.png", "", AE_IFDIR}})); },
                    "lies in a folder"},
        HostileCase{"Device",
                    [] {
                        // The special entry goes first because withFirstEntryType changes only the
                        // first central directory header. The sound tower's entries follow it.
                        std::vector<Entry> entries{{"escape.png", "x"}};
                        const std::vector<Entry> rest = towerEntries();
                        entries.insert(entries.end(), rest.begin(), rest.end());
                        return withFirstEntryType(zipOf(entries), S_IFCHR);
                    },
                    "special file"},
        HostileCase{"BlockDevice",
                    [] {
                        // The layout is the same as in Device, with the first entry marked as a
                        // block device.
                        std::vector<Entry> entries{{"escape.png", "x"}};
                        const std::vector<Entry> rest = towerEntries();
                        entries.insert(entries.end(), rest.begin(), rest.end());
                        return withFirstEntryType(zipOf(entries), S_IFBLK);
                    },
                    "special file"},
        HostileCase{"Socket",
                    [] {
                        // The layout is the same as in Device, with the first entry marked as a
                        // socket.
                        std::vector<Entry> entries{{"escape.png", "x"}};
                        const std::vector<Entry> rest = towerEntries();
                        entries.insert(entries.end(), rest.begin(), rest.end());
                        return withFirstEntryType(zipOf(entries), S_IFSOCK);
                    },
                    "special file"},
        HostileCase{"TwiceTheSameName", [] { return zipOf(towerWith({{"level000.map", OtherLevel}})); },
                    "comes twice"},
        HostileCase{"NotALevelOrAsset", [] { return zipOf(towerWith({{"run.sh", "#!/bin/sh\n"}})); },
                    "neither a level nor"},
        HostileCase{"RecordsOfItsOwn", [] { return zipOf(towerWith({{"records.txt", "tower x 1 0\n"}})); },
                    "neither a level nor"},
        HostileCase{"HiddenName", [] { return zipOf(towerWith({{".bashrc", "x"}})); }, "neither a level nor"},
        HostileCase{"TooManyEntries",
                    [] {
                        std::vector<Entry> extra;
                        // MaxTowerFileEntries extra entries on top of the tower's four go past the
                        // limit, which the expected words give as 300.
                        for (int i = 0; i < MaxTowerFileEntries; ++i)
                            extra.push_back({"sign" + std::to_string(i) + ".png", "x"});
                        return zipOf(towerWith(extra));
                    },
                    "more than 300 entries"},
        HostileCase{"AFileTooLarge",
                    [] { return zipOf(towerWith({{"huge.wav", std::string(MaxTowerEntryBytes + 1, '\0')}})); },
                    "larger than 16 MiB"},
        HostileCase{"TooMuchAltogether",
                    [] {
                        std::vector<Entry> extra;
                        for (unsigned i = 0; i < 5; ++i)
                            extra.push_back({"part" + std::to_string(i) + ".wav", looselyPackedBytes(15 * MiB, i)});
                        return zipOf(towerWith(extra));
                    },
                    "unpacks to more than 64 MiB"},
        HostileCase{"ZipBomb", [] { return zipOf(towerWith({{"bomb.wav", std::string(10 * MiB, '\0')}})); },
                    "as a zip bomb does"},
        HostileCase{"CutShort",
                    [] {
                        // With 200000 loosely packed bytes inside, cutting the archive in half
                        // loses its end, central directory included.
                        const std::string whole = zipOf(towerWith({{"sign.png", looselyPackedBytes(200000, 7)}}));
                        return whole.substr(0, whole.size() / 2);
                    },
                    "damaged or cut short"},
        HostileCase{"Garbage", [] { return looselyPackedBytes(5000, 3); }, "not a tower file"},
        HostileCase{"Empty", [] { return std::string(); }, "not a tower file"},
        HostileCase{"ATarArchive",
                    [] {
                        // A pax tar holding just world.txt is a real archive of another kind, and
                        // its refusal must differ from the one for garbage.
                        std::vector<char> buffer(1 << 20);
                        size_t used = 0;
                        archive* writer = archive_write_new();
                        archive_write_set_format_pax_restricted(writer);
                        archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
                        archive_entry* entry = archive_entry_new();
                        archive_entry_set_pathname(entry, "world.txt");
                        archive_entry_set_filetype(entry, AE_IFREG);
                        archive_entry_set_size(entry, 2);
                        archive_write_header(writer, entry);
                        archive_write_data(writer, "2\n", 2);
                        archive_entry_free(entry);
                        archive_write_close(writer);
                        archive_write_free(writer);
                        return std::string(buffer.data(), used);
                    },
                    "not a zip archive"},
        HostileCase{"NewerFormat", [] { return zipOf(towerEntries("2")); }, "made by a newer game"},
        HostileCase{"NoManifest",
                    [] {
                        std::vector<Entry> entries = towerEntries();
                        entries.erase(entries.begin());
                        return zipOf(entries);
                    },
                    "no manifest"},
        HostileCase{"ALevelMissing",
                    [] {
                        std::vector<Entry> entries = towerEntries();
                        entries.pop_back();
                        return zipOf(entries);
                    },
                    "level001.map is missing"},
        HostileCase{"LevelsChangedSinceTheManifest",
                    [] {
                        std::vector<Entry> entries = towerEntries();
                        // level001.map now holds FloorLevel's bytes, so every name is still right
                        // but the levels no longer match the manifest's fingerprint.
                        entries.back().bytes = FloorLevel;
                        return zipOf(entries);
                    },
                    "fingerprint"}),
    [](const ::testing::TestParamInfo<HostileCase>& testCase) { return std::string(testCase.param.what); });

TEST_F(TowerFileTest, AFileTooLargeOrNotAFileIsRefusedBeforeItIsRead)
{
    const fs::path sparse = root / "sparse.vtower";
    std::ofstream(sparse).close();
    // resize_file makes the file one byte over the limit without writing those bytes, so refusing
    // it shows the size is checked before anything is read.
    fs::resize_file(sparse, static_cast<uintmax_t>(MaxTowerFileBytes + 1));
    const fs::path pipe = root / "pipe.vtower";
    // A FIFO has no end until a writer closes it, so it must be refused by its type and never
    // opened to read.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const std::set<std::string> before = listing(home);
    // The four inputs are a file too large, a pipe, a path that does not exist and a folder (root
    // itself). Each must fail with one line containing "cannot" and leave home unchanged.
    for (const fs::path& file : {sparse, pipe, root / "missing.vtower", root}) {
        const TowerImportResult result = importTower(file.string(), towers.string(), ShippedTower);
        EXPECT_FALSE(result.imported) << file;
        EXPECT_EQ(result.line.find('\n'), std::string::npos) << result.line;
        EXPECT_NE(result.line.find("cannot"), std::string::npos) << result.line;
    }
    EXPECT_EQ(listing(home), before);
}
