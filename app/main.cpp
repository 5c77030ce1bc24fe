#include "app/game.h"

#ifndef VERTIGON_PRESET
#define VERTIGON_PRESET PresetStandard
#endif

int main(int, char**)
{
    // The game lives until the process ends.
    static Game game(VERTIGON_PRESET);
    theGame = &game;
    return game.run();
}
