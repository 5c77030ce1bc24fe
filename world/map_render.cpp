/*
 * Helpers for drawing the map and for its bounds: flattened cell centres, the code drawn for a
 * cell once the editing cursor and taken items are applied, and the union of mesh boxes.
 * Map::render hands the whole map to the installed drawing, if there is one, and Map::bounds grows
 * the mesh box over the span of cell centres.
 */
#include "world/map.h"

#include "assets/mesh.h"
#include "scene/drawing.h"

Vector3 cellCentre(const Map& map, int32_t x, int32_t z)
{
    Vector3 centre = map.cellCentre(x, z);
    // Height is dropped, so the span between two centres is flat.
    centre.y = 0.0f;
    return centre;
}

Box centresBetween(const Map& map, int32_t x0, int32_t z0, int32_t x1, int32_t z1)
{
    Box centres;
    include(centres, cellCentre(map, x0, z0));
    include(centres, cellCentre(map, x1, z1));
    return centres;
}

int32_t drawnCode(const Map& map, int32_t x, int32_t z, int32_t layer, const CellCursor* cursor)
{
    // A cursor on this exact cell and layer shows its own code instead of the stored one.
    if (cursor != nullptr && cursor->layer == layer && x == cursor->x && z == cursor->z)
        return cursor->code;
    // What play took from the level is not drawn.
    if (layer == LayerItems && map.itemTaken(x, z))
        return ItemNone;
    return map.getCell(x, z, layer);
}

bool showsCursor(const Map& map, int32_t cursorLevel)
{
    return map.levelIndex == cursorLevel;
}

int32_t cursorLevelOf(const RenderContext* ctx)
{
    // A cursor level is given only while editing.
    return ctx != nullptr && ctx->editing ? ctx->editedLevel : NoCursorLevel;
}

const CellCursor* cursorShownOn(const Map& map, const RenderContext* ctx)
{
    return showsCursor(map, cursorLevelOf(ctx)) ? &ctx->cursor : nullptr;
}

Box meshesBounds(const Map::MeshList& meshes)
{
    Box box;
    for (const auto& mesh : meshes)
        box = unite(box, mesh->bounds);
    return box;
}

void Map::render(RenderContext* ctx)
{
    if (Drawing* drawing = installedDrawing())
        drawing->drawMap(*this, ctx);
}

Box Map::bounds() const
{
    // An empty or zero-sized grid has no bounds.
    if (cells.empty() || width <= 0 || depth <= 0)
        return Box{};
    Box meshes;
    // A layer's meshes are counted only when the map has that layer.
    if (layerCount > LayerTiles)
        meshes = unite(meshes, meshesBounds(tileMeshes));
    if (layerCount > LayerItems)
        meshes = unite(meshes, meshesBounds(itemMeshes));
    return swept(meshes, centresBetween(*this, 0, 0, width - 1, depth - 1));
}
