/*
 * Draws the triangles of the mesh's shape, shared or its own, with this mesh's texture bound, then
 * its children.
 */
#include "assets/mesh.h"

#include "scene/gl.h"

void Mesh::draw(RenderContext* ctx)
{
    const Mesh& drawn = shape();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, drawn.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, 3 * drawn.triangleCount);
    renderChildren(ctx);
}
