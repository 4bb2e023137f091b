// Scene object: integration, damping, and the textured quad inside its own draw state.
#include "core/scene_object.h"

#include <GL/gl.h>

#include "core/app_context.h"
#include "core/frame_clock.h"
#include "core/prefs.h"
#include "core/view_cam.h"
#include "effects/blend_modes.h"
#include "textures/texture.h"

namespace {
// Moves a textured quad by the frame clock's delta and draws it with fixed-function OpenGL.
// Without a context the delta is 0, so integrate and damp change nothing, and textures count as
// on. When useDrawState is set, draw brackets the quad with beginDrawState and endDrawState, which
// test the same members, so these must not change in between.
float frameDelta() {
    return context ? context->clock()->delta : 0.0f;
}
bool texturesOn() {
    return context ? context->prefs()->textures != 0 : true;
}
} // namespace

void SceneObject::integrate() {
    const float d = frameDelta();
    for (int i = 0; i < 3; ++i) {
        position[i] += d * velocity[i];
        rotation[i] += d * spin[i];
    }
}

void SceneObject::damp(float rate) {
    // Linear damping: rate 2 at a delta of 0.1 keeps 0.8 of the velocity, and a product above 1
    // reverses it.
    const float f = 1 - rate * frameDelta();
    for (float& v : velocity)
        v *= f;
}

void SceneObject::draw() {
    if (!visible) return;
    if (useDrawState) beginDrawState();
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    const ViewCam* cam = context ? context->camera() : nullptr;
    if (billboard && cam) {
        // The negated camera angles come before the object's own rotation, so that rotation acts
        // within the camera-facing frame.
        glRotatef(-cam->rotation[1], 0, 1, 0);
        glRotatef(-cam->rotation[0], 1, 0, 0);
    }
    if (rotation[2] != 0) glRotatef(rotation[2], 0, 0, 1);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[0], 1, 0, 0);
    // Half extents: a size of 1 draws a quad 2 units wide.
    const float w = size[0], h = size[1], s = texRepeat[0], t = texRepeat[1];
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-w, -h);
    glTexCoord2f(s, 0);
    glVertex2f(w, -h);
    glTexCoord2f(s, t);
    glVertex2f(w, h);
    glTexCoord2f(0, t);
    glVertex2f(-w, h);
    glEnd();
    glPopMatrix();
    if (useDrawState) endDrawState();
}

void SceneObject::beginDrawState() {
    if (alphaTest) {
        glAlphaFunc(GL_GREATER, alphaRef);
        glEnable(GL_ALPHA_TEST);
    }
    if (blend) {
        setBlend(blendSrc, blendDst);
        glEnable(GL_BLEND);
    }
    if (depthTest) glEnable(GL_DEPTH_TEST);
    glDepthMask(depthWrite != 0);
    if (texturesOn() && texture) {
        glEnable(GL_TEXTURE_2D);
        texture->bind();
    }
    glColor4f(color[0], color[1], color[2], color[3]);
}

void SceneObject::endDrawState() {
    if (alphaTest) glDisable(GL_ALPHA_TEST);
    if (blend) glDisable(GL_BLEND);
    if (depthTest) glDisable(GL_DEPTH_TEST);
    // Depth writes go back on because a mask left off would also stop glClear from clearing the
    // depth buffer.
    if (!depthWrite) glDepthMask(GL_TRUE);
    if (texturesOn() && texture) glDisable(GL_TEXTURE_2D);
}
