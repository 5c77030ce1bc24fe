/*
 * Records the last hang-up, terminate or interrupt signal in a sig_atomic_t that the handler only
 * writes; the game polls it and clears it outside the handler.
 */
#include "app/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t caught = 0;

extern "C" void noteStopSignal(int signal)
{
    caught = signal;
}
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
}

int caughtStopSignal()
{
    return caught;
}

void clearStopSignal()
{
    caught = 0;
}
