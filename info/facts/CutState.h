#pragma once

// How one cut of a Disk A goes when d88cut makes it.
enum class CutState {
    complete,  // the whole run is read
    shortRun,  // the run ends early: d88cut writes the bytes read, then zeros
    notCut,    // the first sector cannot be read: d88cut writes no file
};
