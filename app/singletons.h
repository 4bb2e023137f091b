// The program's global singletons, constructed before main and destroyed at exit.
#pragma once

#include "core/app_context.h"
#include "core/file_paths.h"
#include "core/frame_clock.h"
#include "core/heap_trim.h"
#include "core/input_state.h"
#include "core/oscillator_bank.h"
#include "core/picture_buffer.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/scene_object.h"
#include "core/screen.h"
#include "core/spot_lights.h"
#include "core/view_cam.h"
#include "dialogs/dialog_manager.h"
#include "effects/image_field.h"
#include "effects/swarm_pictures.h"
#include "sound/sound_system.h"
#include "text/text_label.h"
#include "textures/texture.h"

extern SceneObject overlayQuad;
extern TextLabel statusLabel;
extern TextLabel titleLabel;
extern TextLabel helpLabel;
extern TextLabel dialogLabel;
extern TextLabel errorLabel;
extern FpsClock fpsClock;
extern Prefs prefs;
extern ViewCam camera;
extern FrameClock frameClock;
extern MouseState mouseState;
extern KeyState keyState;
extern OscillatorBank orbitBank;
extern OscillatorBank wanderBank;
extern OscillatorBank lightBank;
extern OscillatorBank sceneBank;
extern OscillatorBank textBank;
extern SpotLights spotLights;
extern Screen screen;
extern SoundSystem soundSystem;
extern ImageField imageField;
extern Texture fontTexture;
extern Texture lightmapTexture;
extern Texture splinterTexture;
extern Texture controlsTexture;
extern Texture reflectionTexture;
extern Texture gradientTexture1D;
extern Texture sunTexture;
extern Texture smokeTexture;
extern Texture softTexture;
extern Texture imageTextures[ImageTextureSlots];
extern DialogManager dialogManager;
extern AppContext appContext;
// Not one of the program's named objects: the off-screen picture every frame draws into.
extern PictureBuffer pictureBuffer;
extern HeapTrim heapTrim;
// The user's own pictures for the swarm (idle when there are none).
extern SwarmPictures swarmPictures;
// The window backend's platform table, installed by startProgram (every entry empty until
// then); start-up hands its address to the objects that use it.
extern Platform platform;
// What every label draws with; start-up hands each label its address.
extern TextWiring textWiring;
// Where this run reads and writes its files, found by the entry point before anything else;
// until then every name is used as given. The log and the sound system are handed its address.
extern FilePlaces filePlaces;
