#pragma once

#include <string>
#include <vector>

// Root reads every file whatever its mode, so a permission case only shows in a program
// run as an unprivileged user. That user may not be able to enter the build tree (it may lie
// under a folder only root can enter), so the program is first copied to a fresh folder that
// every user may enter, and run from there. Nothing goes through a shell: the program and
// its arguments are handed over as a list.
namespace testing_support {

struct UserRun {
    std::string skipped; // why the program could not be run as another user; empty when it ran
    int status = -1;     // its exit status; -1 when it did not exit by itself (or timed out)
    bool timedOut = false;
    std::string output;  // standard output and standard error, interleaved
};

// Runs a copy of program with the arguments as the user nobody (group nogroup) when this
// process is root, as this process's own user otherwise, in the folder workFolder, with
// the extra environment entries ("NAME=value") on top of this process's environment.
// The run is ended after timeoutSeconds.
UserRun runAsUnprivilegedUser(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment, const std::string& workFolder,
                              int timeoutSeconds);

// This test program again, running only the tests the filter names (disabled ones too).
UserRun runTestsAsUnprivilegedUser(const std::string& filter, const std::vector<std::string>& environment,
                                   const std::string& workFolder, int timeoutSeconds);

// Gives the folder and everything in it to nobody (links themselves, not what they point
// to); false when that fails. Does nothing when this process is not root.
bool handToUnprivilegedUser(const std::string& folder);

} // namespace testing_support
