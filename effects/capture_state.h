// Where the picture's capture for the splinter stands: idle, captured this frame, the
// splinter showing, or asked for at the next frame's start.
#pragma once

enum CaptureState { CaptureIdle = 0, CaptureNow = 1, SplinterShowing = 2, CaptureRequested = 3 };
