#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ImageBuilder.h"

// Comparing exact bytes, with a short hex dump of both sides when they differ.

Bytes text(const std::string& s);
std::string hexDump(const Bytes& bytes);
::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected);
