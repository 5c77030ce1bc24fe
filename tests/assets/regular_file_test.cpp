// Every reader of the game's content files against what may stand at a file's name besides
// a plain file: a folder, a named pipe, a link to an endless device, a sparse file past the
// reader's limit, and (as an unprivileged user) a file without read permission. Each reader
// returns at once with its fallback and one line naming the file and the reason.
#include "assets/image_check.h"
#include "assets/mesh.h"
#include "assets/regular_file.h"
#include "assets/resource_cache.h"
#include "support/as_user.h"
#include "support/crafted_images.h"
#include "support/fixtures.h"
#include "support/temp_data.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// --- The unit itself ---

TEST(RegularFile, ReadsAFileUpToItsLimitAndRefusesOneByteMore)
{
    TempDataDir dir;
    dir.write("data/eight.txt", "12345678");
    const FileRead atLimit = readRegularFile("data/eight.txt", 8);
    EXPECT_TRUE(atLimit.read) << atLimit.reason;
    EXPECT_EQ(atLimit.contents, "12345678");
    EXPECT_EQ(atLimit.reason, "");

    const FileRead over = readRegularFile("data/eight.txt", 7);
    EXPECT_FALSE(over.read);
    EXPECT_TRUE(over.opened);
    EXPECT_EQ(over.contents, "");
    EXPECT_EQ(over.reason, "larger than 7 bytes");
    EXPECT_EQ(over.refusal("level file"), "cannot read level file (larger than 7 bytes)");

    const FileRead start = readFileStart("data/eight.txt", 3);
    EXPECT_TRUE(start.read);
    EXPECT_EQ(start.contents, "123");
}

// A file whose size fstat gives as 0 but which holds more, like one that grows while it is
// read, still stops at the limit.
TEST(RegularFile, AFileLongerThanItsSizeSaysStopsAtTheLimitWhileReading)
{
    struct stat info {};
    ASSERT_EQ(::stat("/proc/self/maps", &info), 0);
    ASSERT_TRUE(S_ISREG(info.st_mode));
    ASSERT_EQ(info.st_size, 0);
    const FileRead refused = readRegularFile("/proc/self/maps", 16);
    EXPECT_FALSE(refused.read);
    EXPECT_EQ(refused.reason, "larger than 16 bytes");
    const FileRead start = readFileStart("/proc/self/maps", 16);
    EXPECT_TRUE(start.read);
    EXPECT_EQ(start.contents.size(), 16u);
}

TEST(RegularFile, MissingIsToldFromEveryOtherFailure)
{
    TempDataDir dir;
    const FileRead missing = readRegularFile("data/none.txt", 100);
    EXPECT_TRUE(missing.missing());
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.refusal("world file"), "cannot open world file (No such file or directory)");
    const FileRead folder = readRegularFile("data", 100);
    EXPECT_FALSE(folder.missing());
    EXPECT_EQ(folder.refusal("world file"), "cannot read world file (Is a directory)");
    EXPECT_FALSE(checkRegularFile("data").read);
    dir.write("data/there.txt", "x");
    EXPECT_TRUE(checkRegularFile("data/there.txt").read);
}

TEST(RegularFile, TextStreamReadsAndSeeksWithoutACopy)
{
    const std::string text = "3 4 5";
    TextStream in(text);
    int first = 0;
    ASSERT_TRUE(in >> first);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 1);
    in.seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 5);
    in.seekg(2);
    int second = 0, third = 0;
    EXPECT_TRUE(in >> second >> third);
    EXPECT_EQ(second * 10 + third, 45);
}

// --- Every reader against what is not a plain file ---

enum Hostile {
    HostileFolder,
    HostilePipe,
    HostileEndless,    // a link to /dev/zero
    HostileOversize,   // a sparse file one byte past the reader's limit
    HostileUnreadable, // no read permission; only binds an unprivileged user
};

struct HostileKind {
    Hostile kind;
    const char* name;
    const char* reason; // null: "larger than LIMIT bytes"
};

const HostileKind HostileKinds[] = {
    {HostileFolder, "folder", "Is a directory"},
    {HostilePipe, "named pipe", "is a named pipe"},
    {HostileEndless, "link to /dev/zero", "is a character device"},
    {HostileOversize, "sparse file past the limit", nullptr},
};

struct Reader {
    const char* name;
    const char* file;    // the file it is pointed at, in the temporary folder
    const char* what;    // how its message names that kind of file
    const char* before;  // its message up to the reason's phrase
    const char* after;   // and after it
    int64_t limit;       // the most it reads
    const char* content; // a good file of its kind, which the hostile ones start with
    bool readsStart;     // only the start of the file counts: a longer file is not refused
    bool (*fallsBack)(); // runs the reader; true when its fallback applied
};

const Reader Readers[] = {
    {"world file", "data/world.txt", "world file", "data/world.txt: ", "; no levels", WorldFileReadBytes, "3\n", true,
     [] { return World("data/world.txt").levelCount() == 0; }},
    {"level file", "data/level000.map", "level file", "data/level000.map: ", "; level left empty",
     MaxLevelFileBytes, "1 1 2 1 0", false,
     [] {
         const Map level("data/level000.map", 0, nullptr);
         return level.width == 0 && level.layerCount == 0 && level.cells.empty();
     }},
    {"mesh file", "data/hostile.msh", "mesh file", "data/hostile.msh: ", "; mesh left empty", MaxMeshFileBytes,
     "0\n", false,
     [] {
         const Mesh mesh("data/hostile.msh");
         return mesh.triangleCount == 0 && mesh.vertices.empty() && mesh.attributes.empty();
     }},
    {"mesh attribute file", "data/plain.mshattr", "mesh attribute file", "data/plain.mshattr: ", "; no texture",
     MaxAttributeFileBytes, "texture floor\n", false,
     [] {
         const Mesh mesh("data/plain.msh");
         return mesh.triangleCount == 2 && mesh.attributes.empty() && mesh.texture == 0;
     }},
    {"image", "data/hostile.png", "image file", "data/hostile.png: image not used, ", "", MaxImageFileBytes, "", false,
     [] { return ResourceCache("data/").getTexture("hostile") == -1; }},
    {"lighting program", "data/frgHostile.txt", "lighting program file", "data/frgHostile.txt: ", "",
     MaxProgramFileBytes, "!!ARBfp1.0\nEND\n", false,
     [] {
         // What the cache hands the driver: no text, and the program is not used.
         const ProgramFile program = readProgramFile("data/frgHostile.txt");
         std::cerr << program.complaint;
         return !program.read && program.text.empty();
     }},
};

void makeHostile(const Reader& reader, Hostile kind)
{
    const std::string path = reader.file;
    switch (kind) {
    case HostileFolder:
        fs::create_directory(path);
        break;
    case HostilePipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case HostileEndless:
        fs::create_symlink("/dev/zero", path);
        break;
    case HostileOversize: {
        writeBytes(path, reader.content);
        const int64_t length = reader.readsStart ? int64_t{4} * 1024 * 1024 * 1024 : reader.limit + 1;
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
        break;
    }
    case HostileUnreadable:
        writeBytes(path, reader.content);
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        break;
    }
}

// Gives a reader stuck on a named pipe its end: when it has not returned in time, the pipe
// gets a writer that leaves at once, so the case fails instead of holding up the suite.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string watched) : path(std::move(watched)), thread([this] { watch(); }) {}
    ~PipeWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    bool fired()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return firedOnce;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, Patience, [this] { return done; }))
            return;
        firedOnce = true;
        while (!done) {
            const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            wake.wait_for(lock, Retry, [this] { return done; });
        }
    }

    // Long enough for a reader that refuses at once on a machine busy with other tests; a
    // reader stuck on the pipe waits for ever.
    static constexpr std::chrono::seconds Patience{60};
    static constexpr std::chrono::milliseconds Retry{100};
    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool firedOnce = false;
    std::thread thread;
};

std::vector<std::string> linesNaming(const std::string& text, const std::string& file)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(file) != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// The content every reader may need besides its own file: a plain mesh for the attribute
// reader, no other file at all.
void writeCommonContent(const TempDataDir& dir)
{
    dir.write("data/plain.msh", quadMeshText(50.0f, 0.0f));
}

// Runs the reader on what stands at its file and checks its line and fallback.
void expectRefused(const Reader& reader, Hostile kind, const std::string& reason)
{
    testing::internal::CaptureStderr();
    bool fellBack = false;
    bool hung = false;
    {
        PipeWatchdog watchdog(reader.file);
        fellBack = reader.fallsBack();
        hung = watchdog.fired();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(hung) << "the reader waited on the pipe until the watchdog gave it an end";
    const std::vector<std::string> lines = linesNaming(errors, reader.file);
    if (kind == HostileOversize && reader.readsStart) {
        EXPECT_FALSE(fellBack) << "only the start of the file counts";
        EXPECT_TRUE(lines.empty()) << errors;
        return;
    }
    EXPECT_TRUE(fellBack);
    const std::string verb = kind == HostileUnreadable ? "cannot open " : "cannot read ";
    const std::string expected =
        std::string(reader.before) + verb + reader.what + " (" + reason + ")" + reader.after;
    ASSERT_EQ(lines.size(), 1u) << errors;
    EXPECT_EQ(lines[0], expected);
}

TEST(HostileFiles, EveryReaderRefusesWhatIsNotAPlainFileAtOnceWithOneLine)
{
    for (const Reader& reader : Readers) {
        for (const HostileKind& kind : HostileKinds) {
            SCOPED_TRACE(std::string(reader.name) + ", " + kind.name);
            TempDataDir dir;
            writeCommonContent(dir);
            makeHostile(reader, kind.kind);
            const std::string reason =
                kind.reason != nullptr ? kind.reason : "larger than " + std::to_string(reader.limit) + " bytes";
            expectRefused(reader, kind.kind, reason);
        }
    }
}

constexpr const char* AsUserFolder = "VERTIGON_HOSTILE_AS_USER_FOLDER";
constexpr int AsUserSeconds = 120;

// Run by the test below in a process of its own, as an unprivileged user, in a folder where
// every reader's file is there but may not be read.
TEST(HostileFilesAsUser, DISABLED_UnreadableFilesAreRefusedWithTheReason)
{
    const char* folder = std::getenv(AsUserFolder);
    ASSERT_NE(folder, nullptr) << "run by HostileFiles.AFileWithoutReadPermissionIsToldFromAMissingOne";
    ASSERT_EQ(::chdir(folder), 0);
    for (const Reader& reader : Readers) {
        SCOPED_TRACE(reader.name);
        expectRefused(reader, HostileUnreadable, "Permission denied");
    }
}

TEST(HostileFiles, AFileWithoutReadPermissionIsToldFromAMissingOne)
{
    TempDataDir dir;
    writeCommonContent(dir);
    for (const Reader& reader : Readers)
        makeHostile(reader, HostileUnreadable);
    // The unprivileged user must get into the folder to find the files it may not read.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path() + "/data", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
    const UserRun run = runTestsAsUnprivilegedUser("HostileFilesAsUser.*", {std::string(AsUserFolder) + "=" + dir.path()},
                                                   dir.path(), AsUserSeconds);
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

} // namespace
