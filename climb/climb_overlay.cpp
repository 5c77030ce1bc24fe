/*
 * Centres an overlay line by starting it half its measured width left of middle.
 */
#include "climb/climb_overlay.h"

#include "app/game.h"
#include "scene/text.h"

void drawCentredText(const Game& game, float y, const std::string& text)
{
    drawOutlinedText(-overlayTextWidth(text.c_str(), game.windowWidth) / 2.0f, y, "%s", text.c_str());
}
