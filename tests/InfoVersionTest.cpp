// d88info --version: the name and the version of the build on one line,
// exit status 0, whatever else the command line holds but --help.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/ProgramTest.h"

namespace {

class InfoVersionTest : public ProgramTest {
protected:
    InfoVersionTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}
};

// A path that does not exist and an unknown option beside --version are not
// looked at: no image is read, no error is reported.
TEST_F(InfoVersionTest, VersionShowsTheNameAndVersionOnOneLine)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--version"},          {"--version", "missing.d88"}, {"missing.d88", "--version"},
        {"--bogus", "--version"}, {"--version", "--bogus"},   {"--summary", "--json", "--version"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.out), "d88info " D88CUT_VERSION "\n");
        EXPECT_EQ(asText(result.err), "");
        EXPECT_TRUE(filesLeft().empty());
    }
}

// --help wins over --version on either side of it; after "--", "--version"
// is a path.
TEST_F(InfoVersionTest, HelpAndDoubleDashComeBeforeVersion)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version", "--help"}, std::vector<std::string>{"--help", "--version"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.out).rfind("Usage: d88info ", 0), 0U) << asText(result.out);
        EXPECT_NE(asText(result.out).find("  --version  show the name and version"), std::string::npos);
    }

    const ProcessResult result = run({"--summary", "--", "--version"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.err), "d88info: cannot open the image '--version': no such file or folder\n");
}

}  // namespace
