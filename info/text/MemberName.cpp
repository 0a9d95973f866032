#include "info/text/MemberName.h"

#include "info/text/DiskNameText.h"
#include "info/text/Utf8Char.h"

MemberName readMemberName(std::string_view raw, bool utf8Flag, const std::optional<std::string>& unicodePath)
{
    MemberName name;
    name.raw = std::string(raw);
    if (unicodePath) {
        name.text = *unicodePath;
        return name;
    }
    const DiskNameText decoded = raw.find('\0') == std::string_view::npos
                                     ? decodeDiskName(raw)
                                     : DiskNameText{DiskNameText::Reading::RawBytes, {}};
    // Only an unflagged name of code page 932 that is no UTF-8 is decoded;
    // any other stands as its bytes.
    const bool shiftJis = decoded.reading == DiskNameText::Reading::ShiftJis && !utf8Flag && !isValidUtf8(raw);
    name.text = shiftJis ? decoded.text : name.raw;
    return name;
}
