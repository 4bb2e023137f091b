// The program's one light: a positioned spot light that circles the scene.
#pragma once

#include "core/scene_object.h"

// Except for shininess, apply() scales these by colour times intensity; ambient also sets the
// global light model.
class LightMaterial {
  public:
    virtual ~LightMaterial() = default;
    float ambient = 0.25f;
    float diffuse = 0.5f;
    float specular = 0.75f;
    float reflective = 1.0f;
    float shininess = 25;
};

class SpotLights : public SceneObject, public LightMaterial {
  public:
    SpotLights() {
        color[0] = color[1] = color[2] = 1;
        setPosition(1, 1, 1);
    }
    void setLightPosition(float x, float y, float z) { setPosition(x, y, z); }
    void apply();

    int lightIndex = 0;
    // Zero makes apply() send the negated position with w 0, a directional light.
    int positional = 1;
    // GL accepts 0 to 90 degrees, or 180 for no cone.
    float cutoff = 180;
    float exponent = 1.0f;
    float intensity = 1.0f;
    float orbitFreq = 5.0f;
};
