#include "rules/CutRun.h"

#include <cstring>

CutRun readCutRun(D88Image& image, const CutRequest& cut, std::uint8_t* buffer, RunHeaders& copied)
{
    CutRun result;
    copied.count = 0;
    if (cut.skip < 0 || cut.length < 0 || static_cast<std::int64_t>(cut.skip) + cut.length > transferBufferSize) {
        result.run.at = {cut.track, cut.c, cut.h, cut.r};
        return result;
    }
    const std::int32_t wanted = cut.skip + cut.length;
    result.run = image.readRunOutcome(cut.track, cut.c, cut.h, cut.r, cut.n, buffer, wanted, copied);
    if (result.run.stop == ReadOutcome::Stop::readRefused) {
        // Bytes that a refused read left out are no part of the image.
        result.state = CutState::unread;
        return result;
    }
    if (result.run.count == 0) {
        return result;
    }
    result.state = result.run.count == wanted ? CutState::complete : CutState::shortRun;
    // A run that ends early still gives a file of full length, padded with
    // zeros rather than whatever an earlier read left in the buffer.
    std::memset(buffer + result.run.count, 0, static_cast<std::size_t>(wanted - result.run.count));
    return result;
}
