// The frame's own steps below runFrame and scenePass, for the few callers that need one alone.
#pragma once

// The start of every scene pass: letterbox bars, the forced black clear, the picture area's
// viewport and pixel projection, the trail fade and the clear. What the last frame left in
// the picture survives it unless a clear says otherwise.
void preparePicture();
