/*
 * Builds two sorted indexes over the entries once, in the constructor, and answers each lookup
 * with a binary search followed by a walk over the equal keys. The entries themselves stay in file
 * order. An entry without the hashes for an index is left out of it, so it may be found by one
 * key, by both or by neither.
 */
#include "info/dat/DatList.h"

#include <algorithm>
#include <tuple>
#include <utility>

DatList::DatList(std::string name, DatFormat format, std::vector<DatEntry> entries)
    : listName(std::move(name)), listFormat(format), all(std::move(entries))
{
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The keys hold indexes into all, not pointers, so they stay right when the list is copied
        // or moved.
        const DatEntry& entry = all[i];
        if (entry.sha1) {
            bySha1.push_back({*entry.sha1, i});
        }
        // A CRC-32 alone says too little: only with the size is it a key.
        if (entry.crc32 && entry.size) {
            byCrc32.push_back({*entry.size, *entry.crc32, i});
        }
    }
    // The entry's index breaks ties, so entries with equal keys come out of a lookup in file
    // order.
    std::sort(bySha1.begin(), bySha1.end(),
              [](const Sha1Key& a, const Sha1Key& b) { return std::tie(a.sha1, a.entry) < std::tie(b.sha1, b.entry); });
    std::sort(byCrc32.begin(), byCrc32.end(), [](const CrcKey& a, const CrcKey& b) {
        return std::tie(a.size, a.crc32, a.entry) < std::tie(b.size, b.crc32, b.entry);
    });
}

// The pointers lead into this list's own entries, so they must not be used after the list is gone.
// No match gives an empty vector.
std::vector<const DatEntry*> DatList::withSha1(const Sha1::Digest& sha1) const
{
    const auto first = std::lower_bound(bySha1.begin(), bySha1.end(), sha1,
                                        [](const Sha1Key& key, const Sha1::Digest& value) { return key.sha1 < value; });
    std::vector<const DatEntry*> found;
    for (auto at = first; at != bySha1.end() && at->sha1 == sha1; ++at) {
        found.push_back(&all[at->entry]);
    }
    return found;
}

std::vector<const DatEntry*> DatList::withCrc32(std::uint64_t size, std::uint32_t crc32) const
{
    // Compares size first and CRC-32 second, as the sort does; the binary search needs the same
    // order.
    const auto key = std::make_pair(size, crc32);
    const auto first = std::lower_bound(
        byCrc32.begin(), byCrc32.end(), key,
        [](const CrcKey& at, const std::pair<std::uint64_t, std::uint32_t>& value) {
            return std::make_pair(at.size, at.crc32) < value;
        });
    std::vector<const DatEntry*> found;
    for (auto at = first; at != byCrc32.end() && at->size == size && at->crc32 == crc32; ++at) {
        found.push_back(&all[at->entry]);
    }
    return found;
}
