// The program's global singletons, defined in one translation unit so that they are
// constructed in this order before main and destroyed in reverse order at exit.
#include "app/singletons.h"

SceneObject overlayQuad;
TextLabel statusLabel;
TextLabel titleLabel;
TextLabel helpLabel;
TextLabel dialogLabel;
TextLabel errorLabel;
FpsClock fpsClock;
Prefs prefs{};
ViewCam camera;
FrameClock frameClock;
MouseState mouseState;
KeyState keyState;
OscillatorBank orbitBank(0.2f, 0.2f, 0.2f);
OscillatorBank wanderBank(0.2f, 0.04f, 0.2f);
OscillatorBank lightBank(2.0f, 0.1f, 1.0f);
OscillatorBank sceneBank(2.0f, 0.1f, 1.0f);
OscillatorBank textBank(2.0f, 0.1f, 1.0f);
SpotLights spotLights;
Screen screen;
SoundSystem soundSystem;
ImageField imageField;
Texture fontTexture;
Texture lightmapTexture;
Texture splinterTexture;
Texture controlsTexture;
Texture reflectionTexture;
Texture gradientTexture1D;
Texture sunTexture;
Texture smokeTexture;
Texture softTexture;
Texture imageTextures[ImageTextureSlots];
DialogManager dialogManager;
AppContext appContext;
PictureBuffer pictureBuffer;
HeapTrim heapTrim;
SwarmPictures swarmPictures;
Platform platform{};
TextWiring textWiring;
FilePlaces filePlaces;
