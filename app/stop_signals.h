#pragma once

// SIGHUP (the terminal closed), SIGTERM and SIGINT ask the game to stop. The handler only
// notes the signal; the main loop keeps the editor's unsaved edits and ends.

// Installs the handler for the three signals, replacing SDL's, which would turn two of
// them into a window close.
void catchStopSignals();
// The last stop signal caught, or 0.
int caughtStopSignal();
// Forgets a caught signal (for a game started again in the same process).
void clearStopSignal();
