#include "scene/object.h"

#include "scene/gl.h"

#include <algorithm>

void Object::update(const FrameContext* ctx)
{
    updateChildren(ctx);
}

void Object::updateChildren(const FrameContext* ctx)
{
    for (Object* child : children)
        child->update(ctx);
}

void Object::render(RenderContext* ctx)
{
    renderChildren(ctx);
}

void Object::renderChildren(RenderContext* ctx)
{
    for (Object* child : children) {
        glPushMatrix();
        child->applyTransform();
        child->render(ctx);
        glPopMatrix();
    }
}

void Object::applyTransform()
{
    glTranslatef(position.x, position.y, position.z);
    glScalef(scale.x, scale.y, scale.z);
    glRotatef(rotation.y, 0.0f, 1.0f, 0.0f);
    glRotatef(rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(rotation.z, 0.0f, 0.0f, 1.0f);
}

void Object::removeChild(const Object* child)
{
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}
