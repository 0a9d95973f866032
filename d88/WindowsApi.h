#pragma once

// The Windows API as every file of ours takes it: without the rarely used
// parts, and without the min and max macros, which break std::min and
// std::max.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
