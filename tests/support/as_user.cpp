/*
 * Runs a program, or this test binary again, as the user nobody when the tests run as root, and as
 * the current user otherwise. The program is first copied into a fresh temporary folder that every
 * user may enter, so the other user can run it wherever the original lies. Its standard output and
 * error go to one file there, which is read back once the program ends or is killed at the
 * deadline. Steps that cannot be done are reported in the result's skipped text rather than as
 * failures. handToUnprivilegedUser gives a folder's files to that user beforehand.
 */
#include "support/as_user.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {

namespace {
const char* const UserName = "nobody";
const char* const GroupName = "nogroup";
constexpr auto PollInterval = std::chrono::milliseconds(50);

// A fresh folder every user may enter, removed with everything in it at the end.
class SharedFolder {
public:
    SharedFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "vertigon-as-user-XXXXXX").string();
        // mkdtemp makes the folder open only to its owner, and 0755 lets the other user enter it
        // and run the copy. If either call fails, root stays empty, which the caller reads as no
        // folder.
        if (::mkdtemp(pattern.data()) != nullptr && ::chmod(pattern.c_str(), 0755) == 0)
            root = pattern;
    }
    ~SharedFolder()
    {
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    std::string root;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}

UserRun runAsUnprivilegedUser(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment, const std::string& workFolder,
                              int timeoutSeconds)
{
    UserRun run;
    // Only root can change the user. Any other caller runs the program as itself, without setpriv.
    const bool root = ::geteuid() == 0;
    if (root && (::getpwnam(UserName) == nullptr || ::getgrnam(GroupName) == nullptr)) {
        run.skipped = "no user 'nobody' or group 'nogroup' to run as";
        return run;
    }
    SharedFolder shared;
    if (shared.root.empty()) {
        run.skipped = std::string("cannot make a folder every user may enter: ") + std::strerror(errno);
        return run;
    }
    const std::string copy = shared.root + "/" + fs::path(program).filename().string();
    std::error_code copied;
    fs::copy_file(program, copy, copied);
    if (copied || ::chmod(copy.c_str(), 0755) != 0) {
        run.skipped = "cannot copy " + program + " to " + copy + ": " + copied.message();
        return run;
    }

    std::vector<std::string> words;
    if (root)
        words = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    words.push_back(copy);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, which must stay alive and unchanged until the spawn returns.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    // The child gets this process's whole environment, with the extra settings appended after it.
    for (char** entry = environ; *entry != nullptr; ++entry)
        settings.emplace_back(*entry);
    settings.insert(settings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& setting : settings)
        envp.push_back(setting.data());
    envp.push_back(nullptr);

    const std::string outputPath = shared.root + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to one file, opened before the program starts, so a message from setpriv
    // itself is captured too.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The working folder changes in the child only, leaving this process's folder as it was.
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.skipped = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // While the child runs, WNOHANG makes waitpid return 0. The loop polls every PollInterval
        // until the child ends, a wait fails for a reason other than a signal, or the deadline
        // passes.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            // At the deadline the child is killed and then reaped, and status then holds no exit
            // code.
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = readFile(outputPath);
    // setpriv itself says why it could not change the user.
    if (root && run.status != 0 && run.output.rfind("setpriv:", 0) == 0)
        run.skipped = "setpriv could not run the program as nobody: " + run.output;
    return run;
}

UserRun runTestsAsUnprivilegedUser(const std::string& filter, const std::vector<std::string>& environment,
                                   const std::string& workFolder, int timeoutSeconds)
{
    // This is the test binary's own path, so the same tests can run again under another user.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Disabled tests are allowed, so a test kept out of normal runs can be selected here by the
    // filter.
    return runAsUnprivilegedUser(self, {"--gtest_also_run_disabled_tests", "--gtest_filter=" + filter}, environment,
                                 workFolder, timeoutSeconds);
}

bool handToUnprivilegedUser(const std::string& folder)
{
    // When not root, the files already belong to the caller, who will also be the one running the
    // program.
    if (::geteuid() != 0)
        return true;
    const passwd* user = ::getpwnam(UserName);
    const group* userGroup = ::getgrnam(GroupName);
    if (user == nullptr || userGroup == nullptr)
        return false;
    std::error_code walked;
    // lchown changes symbolic links themselves, not what they point to, and the walk stops at the
    // first error.
    for (fs::recursive_directory_iterator entry(folder, walked), end; !walked && entry != end; entry.increment(walked)) {
        if (::lchown(entry->path().c_str(), user->pw_uid, userGroup->gr_gid) != 0)
            return false;
    }
    // The walk covers only what lies inside the folder, so the folder itself is handed over last.
    return !walked && ::chown(folder.c_str(), user->pw_uid, userGroup->gr_gid) == 0;
}

} // namespace testing_support
