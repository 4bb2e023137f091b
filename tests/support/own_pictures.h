// A folder of the user's own pictures for the e2e tests, all pure green in several formats
// (with one file cut short), and the measure that tells a swarm made of them.
#pragma once

#include <string>

#include "support/program_run.h"

// Writes one.png, more/two.jpg (on its side, with an Exif orientation), three.webp and a
// damaged cut.jpg into dir (made as needed); returns dir.
std::string greenPictures(const std::string& dir);
// The log lines of a run that shows greenPictures(dir).
void expectPicturesFrom(ProgramRun& run, const std::string& dir);
void expectPicturesFromLog(const std::string& log, const std::string& dir);
// Of the lit pixels of the w x h top-left area below the status strip, the share that is
// green alone.
double greenShare(const Picture& p, int w, int h);
