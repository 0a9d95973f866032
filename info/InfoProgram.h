#pragma once

// The body of d88info's entry function: checks the command line, then shows
// every disk of the image, what d88cut makes of it and, for a Disk A, how
// each cut would go. The result is the exit status.
int runInfo(int argc, char* argv[]);
