/*
 * Looks an image's hashes up in each list, first those of the whole file, then those of each disk,
 * and sorts the entries found into matches and disagreements. Finding takes one key, the SHA-1 or
 * the size with the CRC-32; matching takes every value the entry gives. A disk without a match
 * gets a second lookup with its other protection's hashes.
 */
#include "info/dat/DatMatch.h"

#include <algorithm>

namespace {

// A run of bytes as the lists know it.
struct HashedBytes {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    Sha1::Digest sha1 = {};
};

// The entries either key finds, each once, in the list's order.
std::vector<const DatEntry*> candidates(const DatList& list, const HashedBytes& bytes)
{
    std::vector<const DatEntry*> found = list.withSha1(bytes.sha1);
    const std::vector<const DatEntry*> byCrc = list.withCrc32(bytes.size, bytes.crc32);
    found.insert(found.end(), byCrc.begin(), byCrc.end());
    // The entries lie in one vector, so their addresses are their order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The results are added to into, so a second call for the same bytes keeps what the first found.
// The entries are copied, so the results do not depend on the lists staying alive.
void matchBytes(const std::vector<DatList>& lists, const HashedBytes& bytes, DatMatchHow how, bool disagreements,
                DatMatches& into)
{
    for (const DatList& list : lists) {
        for (const DatEntry* entry : candidates(list, bytes)) {
            DatDisagreement differs;
            // A value the entry leaves out contradicts nothing. An entry found by its SHA-1 but
            // giving another size sets size alone and is a disagreement.
            differs.size = entry->size && *entry->size != bytes.size;
            differs.crc32 = entry->crc32 && *entry->crc32 != bytes.crc32;
            differs.sha1 = entry->sha1 && *entry->sha1 != bytes.sha1;
            if (!differs.size && !differs.crc32 && !differs.sha1) {
                into.matches.push_back({list.name(), *entry, how});
            } else if (disagreements) {
                differs.list = list.name();
                differs.entry = *entry;
                into.disagreements.push_back(std::move(differs));
            }
        }
    }
}

}  // namespace

ImageMatches matchImage(const ImageFacts& facts, const std::vector<DatList>& lists)
{
    ImageMatches result;
    // Done before any return, so that disks has one element for each disk of the facts even when
    // nothing can be matched.
    result.disks.resize(facts.disks.size());
    if (!facts.size) {
        return result;
    }
    const std::uint64_t fileSize = *facts.size;
    if (facts.crc32 && facts.sha1) {
        matchBytes(lists, {fileSize, *facts.crc32, *facts.sha1}, DatMatchHow::exact, true, result.file);
    }
    for (std::size_t i = 0; i < facts.disks.size(); ++i) {
        const DiskFacts& disk = facts.disks[i];
        if (!disk.crc32 || !disk.sha1) {
            continue;
        }
        // Its hashes are of its bytes that the file holds.
        const std::uint64_t held = disk.offset < fileSize ? fileSize - disk.offset : 0;
        // A disk may claim more than the file has left: in a file of 1000 bytes, a disk at offset
        // 800 with size 348 holds 200 bytes, and 200 is the size looked up. An offset at or past
        // the end gives 0, where the subtraction would wrap.
        const std::uint64_t size = std::min<std::uint64_t>(disk.size, held);
        DatMatches& matches = result.disks[i];
        matchBytes(lists, {size, *disk.crc32, *disk.sha1}, DatMatchHow::exact, true, matches);
        // Disagreements from the first lookup do not prevent this one and stay beside whatever it
        // finds; its own are not recorded.
        if (matches.matches.empty() && disk.otherProtectionCrc32 && disk.otherProtectionSha1) {
            matchBytes(lists, {size, *disk.otherProtectionCrc32, *disk.otherProtectionSha1}, DatMatchHow::writeProtect,
                       false, matches);
        }
    }
    return result;
}
