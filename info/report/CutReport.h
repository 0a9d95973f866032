#pragma once

#include "info/facts/DiskFacts.h"

// Prints, for a Disk A, each of its cuts in the order d88cut makes them:
// complete, not cut because its first sector cannot be read, or where its
// run ends early and why.
void reportCuts(const DiskFacts& disk);
