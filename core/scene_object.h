// The base of everything with a place in the scene: position, motion, size, colour, texture
// and a textured quad drawn inside its own blend, alpha-test and depth state.
#pragma once

class Texture;

class SceneObject {
  public:
    SceneObject() { setPosition(0, 0, 0); }
    virtual ~SceneObject() = default;
    virtual void setPosition(float x, float y, float z) {
        position[0] = x;
        position[1] = y;
        position[2] = z;
    }
    virtual void integrate();
    virtual void draw();

    void damp(float rate);
    void beginDrawState();
    void endDrawState();

    int visible = 1;
    int billboard = 1;
    int useDrawState = 1;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
    float color[4] = {1, 1, 1, 1};
    float rotation[3] = {0, 0, 0};
    float spin[3] = {0, 0, 0};
    float texRepeat[2] = {1, 1};
    int alphaTest = 1;
    int blend = 1;
    int blendSrc = 2;
    int blendDst = 3;
    int depthTest = 1;
    int depthWrite = 1;
    float alphaRef = 0.1f;
    Texture* texture = nullptr;
};
