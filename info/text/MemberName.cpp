#include "info/text/MemberName.h"

#include "info/text/DiskNameText.h"
#include "info/text/Utf8Char.h"

MemberName readMemberName(std::string_view raw, bool utf8Flag, const std::optional<std::string>& unicodePath)
{
    MemberName name;
    name.raw = std::string(raw);
    if (unicodePath) {
        name.reading = MemberName::Reading::Utf8;
        name.text = *unicodePath;
        return name;
    }
    const DiskNameText decoded = raw.find('\0') == std::string_view::npos
                                     ? decodeDiskName(raw)
                                     : DiskNameText{DiskNameText::Reading::RawBytes, {}};
    if (decoded.reading == DiskNameText::Reading::PlainAscii) {
        name.text = name.raw;
    } else if (utf8Flag || isValidUtf8(raw)) {
        name.reading = MemberName::Reading::Utf8;
        name.text = name.raw;
    } else if (decoded.reading == DiskNameText::Reading::ShiftJis) {
        name.reading = MemberName::Reading::ShiftJis;
        name.text = decoded.text;
    } else {
        name.reading = MemberName::Reading::RawBytes;
        name.text = name.raw;
    }
    return name;
}
