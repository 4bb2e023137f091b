// Spot light and material state: the light's intensities times its colour, aimed at the
// origin from its position, issued for one OpenGL light.
#include "core/spot_lights.h"

#include <GL/gl.h>

namespace {
// The shininess truncated toward zero. The value comes from the settings file unchecked:
// anything GL would reject anyway (below 0, above 128, not a number) is handed on as a
// value GL rejects the same way, never converted out of the integer range.
int shininessInt(float s) {
    if (!(s > -1)) return -1;
    if (s > 129) return 129;
    return static_cast<int>(s);
}
} // namespace

void SpotLights::apply() {
    const float c[3] = {color[0] * intensity, color[1] * intensity, color[2] * intensity};
    const float ambientV[4] = {ambient * c[0], ambient * c[1], ambient * c[2], 1};
    const float diffuseV[4] = {diffuse * c[0], diffuse * c[1], diffuse * c[2], 1};
    const float specularV[4] = {specular * c[0], specular * c[1], specular * c[2], 1};
    const float materialV[4] = {reflective * c[0], reflective * c[1], reflective * c[2], 1};
    const float x = position[0], y = position[1], z = position[2];
    float where[4] = {-x, -y, -z, 0};
    float direction[3] = {0, 0, 0};
    if (positional) {
        where[0] = x, where[1] = y, where[2] = z, where[3] = 1;
        direction[0] = -x, direction[1] = -y, direction[2] = -z;
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientV);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialV);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, shininessInt(shininess));

    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(lightIndex);
    glLightfv(light, GL_AMBIENT, ambientV);
    glLightfv(light, GL_DIFFUSE, diffuseV);
    glLightfv(light, GL_SPECULAR, specularV);
    glLightf(light, GL_SPOT_EXPONENT, exponent);
    glLightf(light, GL_SPOT_CUTOFF, cutoff);
    glLightfv(light, GL_POSITION, where);
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glEnable(light);
}
