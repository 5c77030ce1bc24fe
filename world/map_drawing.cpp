#include "world/map.h"

#include "assets/mesh.h"
#include "scene/gl.h"
#include "scene/render_options.h"
#include "scene/view_volume.h"

namespace {
// Draws every cell of one layer with the mesh of its code at the cell centre, column by
// column. In the editor the cursor cell previews the code a click would paint. Given a
// volume, a column whose meshes would all lie outside it is passed over, and in a column
// that straddles it so is each cell whose own mesh would. Given marks of hidden cells (one
// a cell, x fastest), a marked cell is passed over too.
void renderLayer(const Map& map, int32_t layer, const Map::MeshList& meshes, const CellCursor* cursor,
                 const ViewVolume* volume, const std::vector<uint8_t>* hidden, RenderContext* ctx)
{
    const auto meshCount = static_cast<int32_t>(meshes.size());
    const Box layerBounds = volume != nullptr ? meshesBounds(meshes) : Box{};
    for (int32_t x = 0; x < map.width; ++x) {
        Visibility column = VisibilityWhole;
        if (volume != nullptr) {
            column = volume->classify(swept(layerBounds, centresBetween(map, x, 0, x, map.depth - 1)));
            if (column == VisibilityNone)
                continue;
        }
        for (int32_t z = 0; z < map.depth; ++z) {
            const int32_t code = drawnCode(map, x, z, layer, cursor);
            if (code <= 0 || code > meshCount)
                continue;
            const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
            if (hidden != nullptr && (*hidden)[cell] != 0)
                continue;
            Mesh& mesh = *meshes[static_cast<size_t>(code - 1)];
            const Vector3 centre = cellCentre(map, x, z);
            if (column == VisibilityPartial && volume->isOutside(shifted(mesh.bounds, centre)))
                continue;
            glPushMatrix();
            glTranslatef(centre.x, centre.y, centre.z);
            mesh.render(ctx);
            glPopMatrix();
        }
    }
}

// The item layer's depth alone: no colour is written and nothing is shaded. The vertex
// program stays on, so every item lands on the very depths it is drawn at afterwards.
void layItemDepths(const Map& map, const CellCursor* cursor, const ViewVolume* volume,
                   const std::vector<uint8_t>* hidden, RenderContext* ctx)
{
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_TEXTURE_2D);
    renderLayer(map, LayerItems, map.itemMeshes, cursor, volume, hidden, ctx);
    if (textured)
        glEnable(GL_TEXTURE_2D);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Both layers, tiles first; volume null draws every cell, and so does hidden null.
void renderLayers(Map& map, const ViewVolume* volume, const std::vector<uint8_t>* hidden, RenderContext* ctx)
{
    const CellCursor* cursor = cursorShownOn(map, ctx);
    // Without cells there is nothing to draw, and a row of a billion empty columns is not worth walking.
    if (map.cells.empty())
        return;
    // A fragment of the lighting programs costs the software renderer dearly, and an item
    // hides part of the tile it stands on and of the tiles behind it. With the items' depth
    // laid down first, the depth test turns those tile fragments away before they are
    // shaded. The picture stays the same: at every pixel the last drawn of the nearest
    // fragments still wins, and that is the same fragment as without.
    const bool itemDepthsFirst = ctx != nullptr && ctx->options != nullptr && ctx->options->itemDepthsFirst &&
                                 map.layerCount > LayerItems && GLEW_ARB_fragment_program &&
                                 glIsEnabled(GL_FRAGMENT_PROGRAM_ARB);
    if (itemDepthsFirst)
        layItemDepths(map, cursor, volume, hidden, ctx);
    if (map.layerCount > LayerTiles)
        renderLayer(map, LayerTiles, map.tileMeshes, cursor, volume, hidden, ctx);
    if (map.layerCount > LayerItems)
        renderLayer(map, LayerItems, map.itemMeshes, cursor, volume, hidden, ctx);
}
}

void Map::draw(RenderContext* ctx)
{
    renderLayers(*this, nullptr, nullptr, ctx);
    renderChildren(ctx);
}

void Map::renderVisible(RenderContext* ctx, const ViewVolume* volume, const std::vector<uint8_t>* hidden)
{
    // A level wholly in view is drawn without testing its cells one by one.
    const Visibility seen = volume != nullptr ? volume->classify(bounds()) : VisibilityWhole;
    if (seen != VisibilityNone)
        renderLayers(*this, seen == VisibilityPartial ? volume : nullptr, hidden, ctx);
    renderChildren(ctx);
}
