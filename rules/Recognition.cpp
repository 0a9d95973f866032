#include "rules/Recognition.h"

#include "d88/D88Image.h"

DiskKind recogniseDisk(D88Image& image, std::int32_t index, std::uint8_t* buffer)
{
    ReadOutcome boot;
    return recogniseDisk(image, index, buffer, boot);
}

DiskKind recogniseDisk(D88Image& image, std::int32_t index, std::uint8_t* buffer, ReadOutcome& boot)
{
    (void)image.selectDisk(index);
    image.setSectorRange(runFirstSector, runLastSector);
    // Passed over when the boot sector gives nothing (the buffer holds an
    // earlier read) or when the system refused to give it whole.
    boot = image.readSectorOutcome(0, 0, 0, 1, 1, buffer, bootSectorSize);
    if (boot.count == 0 || boot.stop == ReadOutcome::Stop::readRefused) {
        return DiskKind::noBootSector;
    }
    const std::uint8_t bootByte = buffer[0];
    if (bootByte == diskBBootByte) {
        return DiskKind::diskB;
    }
    if (bootByte == diskABootByte) {
        return DiskKind::diskA;
    }
    return DiskKind::passedOver;
}
