#include "world/map.h"

#include "app/game.h"
#include "assets/mesh.h"
#include "scene/gl.h"

namespace {
// Draws every cell of one layer with the mesh of its code at the cell centre. In the
// editor the cursor cell previews the code a click would paint.
void renderLayer(const Map& map, int32_t layer, const Map::MeshList& meshes, bool editing, RenderContext* ctx)
{
    const auto meshCount = static_cast<int32_t>(meshes.size());
    for (int32_t x = 0; x < map.width; ++x) {
        for (int32_t z = 0; z < map.depth; ++z) {
            int32_t code = map.getCell(x, z, layer);
            if (editing && map.cursorLayer == layer && x == map.cursorX && z == map.cursorZ)
                code = map.cursorCode;
            if (code <= 0 || code > meshCount)
                continue;
            glPushMatrix();
            glTranslatef(static_cast<float>((x - map.width * 0.5) * map.cellWidth), 0.0f,
                         static_cast<float>((z - map.depth * 0.5) * map.cellDepth));
            meshes[static_cast<size_t>(code - 1)]->render(ctx);
            glPopMatrix();
        }
    }
}
}

void Map::render(RenderContext* ctx)
{
    // Only the edited level previews its cursor: another level keeps the cursor it had
    // when it was last edited.
    const bool editing = theGame != nullptr && theGame->state == StateEditor && theGame->editedLevel == levelIndex;
    // Without cells there is nothing to draw, and a row of a billion empty columns is not worth walking.
    if (!cells.empty() && layerCount > LayerTiles)
        renderLayer(*this, LayerTiles, tileMeshes, editing, ctx);
    if (!cells.empty() && layerCount > LayerItems)
        renderLayer(*this, LayerItems, itemMeshes, editing, ctx);
    renderChildren(ctx);
}
