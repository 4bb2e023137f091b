// The background music: an original, calm piece in A minor for synthesised instruments.
#pragma once

#include "xm_writer.h"

XmModule composeMusic();
