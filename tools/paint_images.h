// Painters of the program's pictures: each fills an Image with one recognisable subject.
#pragma once

#include "bmp_writer.h"

// Sprites (dark edges, so they fade out under the brightness alpha).
void paintSun(Image& image);
void paintReflection(Image& image); // sphere-map environment: sky above, ground below

// Seamlessly tiling textures.
void paintMetalPlate(Image& image);
void paintBrassTarnish(Image& image);
void paintClouds(Image& image);
void paintLava(Image& image);
void paintWater(Image& image);
void paintNuclear(Image& image);
void paintBump(Image& image);

// An original painted portrait (any square power-of-two size).
void paintPortrait(Image& image);

// The 4 x 4 grid of dialog widget tiles.
void paintControls(Image& image);
