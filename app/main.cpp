#include "app/game.h"
#include "app/heap_setting.h"

#ifndef VERTIGON_PRESET
#define VERTIGON_PRESET PresetStandard
#endif

int main(int, char**)
{
    // Before the driver allocates anything.
    keepFrameBuffersInHeap();
    // The game lives until the process ends.
    static Game game(VERTIGON_PRESET);
    theGame = &game;
    return game.run();
}
