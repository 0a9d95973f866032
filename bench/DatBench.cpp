// Reading a list of known dumps the size of the PC-8801 software list
// (2,700 software of two disks each) and matching images against it: the
// list is read once, then every image of a collection is looked up in it,
// which its indexes make a matter of a few searches, not a walk of the list.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "info/dat/DatMatch.h"
#include "info/dat/DatReading.h"

namespace {

constexpr int softwareCount = 2700;

std::string hex8(std::uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

// The SHA-1 and CRC-32 of entry i, made up: no two alike.
std::string sha1Of(std::uint32_t i) { return hex8(i * 2654435761U) + hex8(i) + std::string(24, 'a'); }
std::uint32_t crcOf(std::uint32_t i) { return i * 40503U + 7; }

std::string bigList()
{
    std::string text = "<?xml version=\"1.0\"?>\n<softwarelist name=\"pc8801_flop\">\n";
    for (std::uint32_t s = 0; s < softwareCount; ++s) {
        text += "  <software name=\"soft" + std::to_string(s) + "\">\n    <description>Software " +
                std::to_string(s) + "</description>\n";
        for (std::uint32_t p = 0; p < 2; ++p) {
            const std::uint32_t i = 2 * s + p;
            text += "    <part name=\"flop" + std::to_string(p + 1) + "\" interface=\"floppy_5_25\">\n" +
                    "      <feature name=\"part_id\" value=\"Disk " + std::string(1, static_cast<char>('A' + p)) +
                    "\"/>\n      <dataarea name=\"flop\" size=\"348848\">\n        <rom name=\"soft" +
                    std::to_string(i) + ".d88\" size=\"348848\" crc=\"" + hex8(crcOf(i)) + "\" sha1=\"" + sha1Of(i) +
                    "\"/>\n      </dataarea>\n    </part>\n";
        }
        text += "  </software>\n";
    }
    return text + "</softwarelist>\n";
}

void readList(benchmark::State& state)
{
    const std::string text = bigList();
    for (auto _ : state) {
        DatRead read = readDatText(text, "list");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(readList)->Unit(benchmark::kMillisecond);

// The facts of an image of two disks, each one of the list's.
void matchImages(benchmark::State& state)
{
    DatRead read = readDatText(bigList(), "list");
    if (!read.list) {
        state.SkipWithError(read.reason.c_str());
        return;
    }
    const std::vector<DatList> lists = {*read.list};
    ImageFacts facts;
    facts.size = 2 * 348848;
    facts.crc32 = 0;
    facts.sha1 = Sha1::Digest{};
    facts.disks.resize(2);
    std::uint32_t image = 0;
    for (auto _ : state) {
        for (std::uint32_t d = 0; d < 2; ++d) {
            DiskFacts& disk = facts.disks[d];
            const std::uint32_t i = (image * 2 + d) % (2 * softwareCount);
            disk.offset = d * 348848;
            disk.size = 348848;
            disk.crc32 = crcOf(i);
            Sha1::Digest sha1 = {};
            const std::string digits = sha1Of(i);
            for (std::size_t b = 0; b < sha1.size(); ++b) {
                sha1[b] = static_cast<std::uint8_t>(std::stoul(digits.substr(2 * b, 2), nullptr, 16));
            }
            disk.sha1 = sha1;
        }
        ImageMatches matches = matchImage(facts, lists);
        benchmark::DoNotOptimize(matches);
        ++image;
    }
}
BENCHMARK(matchImages);

}  // namespace

BENCHMARK_MAIN();
