#pragma once

#include "d88/D88Image.h"

// Prints every present track of the current disk: its sectors in track
// order as the reader lists them, each with its data size, and in plain
// words what is unusual about them.
void listTracks(D88Image& reader);
