// Preloaded into the programs under test (see game_environment in lib.sh): dlclose does
// nothing, so every shared library stays mapped until the process ends.
//
// SDL_Quit closes the display, and Mesa then unloads its driver. In the sanitized build the
// leak check runs after that, at exit; the driver's own allocations can then no longer be
// traced to a library, and the suppressions of tests/lsan.supp, which name libraries, miss
// them. With the driver still mapped they are named and suppressed, while a leak in the game's
// own code is reported as before.
extern "C" int dlclose(void*)
{
    return 0;
}
