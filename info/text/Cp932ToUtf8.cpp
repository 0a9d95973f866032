#include "info/text/Cp932ToUtf8.h"

#include <climits>
#include <cstdint>

#ifdef _WIN32
#include "d88/WindowsApi.h"
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <iconv.h>
#endif

#ifdef _WIN32

bool cp932ToUtf8(std::string_view bytes, std::string& utf8)
{
    utf8.clear();
    if (bytes.empty()) {
        return true;
    }
    if (bytes.size() > INT_MAX / 3) {
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    // A character of code page 932 is one or two bytes and one UTF-16 unit.
    std::wstring wide(bytes.size(), L'\0');
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), length);
    if (units <= 0) {
        return false;
    }
    // Every unit of the basic plane is at most three bytes of UTF-8.
    std::string out(static_cast<std::size_t>(units) * 3, '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, out.data(),
                                            static_cast<int>(out.size()), nullptr, nullptr);
    if (written <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(written));
    utf8 = std::move(out);
    return true;
}

#elif defined(__EMSCRIPTEN__)

// In the page the browser's decoder converts: its Shift_JIS is code page
// 932's, and in its fatal mode it rejects what a converter should. The
// result is the bytes of UTF-8 written, or -1.
// clang-format off
EM_JS(int, browserCp932ToUtf8, (const char* bytes, int count, char* out, int room), {
    try {
        const text = new TextDecoder('shift_jis', {fatal: true}).decode(HEAPU8.subarray(bytes, bytes + count));
        const utf8 = new TextEncoder().encode(text);
        if (utf8.length > room) {
            return -1;
        }
        HEAPU8.set(utf8, out);
        return utf8.length;
    } catch (error) {
        return -1;
    }
});
// clang-format on

bool cp932ToUtf8(std::string_view bytes, std::string& utf8)
{
    utf8.clear();
    if (bytes.size() > INT_MAX / 3) {
        return false;
    }
    std::string out(bytes.size() * 3, '\0');
    const int written = browserCp932ToUtf8(bytes.data(), static_cast<int>(bytes.size()), out.data(),
                                           static_cast<int>(out.size()));
    if (written < 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(written));
    utf8 = std::move(out);
    return true;
}

#else

namespace {

// An open conversion, closed when it goes.
class Conversion {
public:
    Conversion() : handle(iconv_open("UTF-8", "CP932")) {}
    ~Conversion()
    {
        if (isOpen()) {
            iconv_close(handle);
        }
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool isOpen() const { return handle != invalid(); }
    iconv_t get() const { return handle; }

private:
    // iconv_open's failure value.
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }  // NOLINT(performance-no-int-to-ptr)

    iconv_t handle;
};

constexpr std::size_t iconvFailed = static_cast<std::size_t>(-1);

}  // namespace

bool cp932ToUtf8(std::string_view bytes, std::string& utf8)
{
    utf8.clear();
    if (bytes.size() > SIZE_MAX / 3) {
        return false;
    }
    const Conversion conversion;
    if (!conversion.isOpen()) {
        return false;
    }
    // iconv takes its input through a pointer to non-const bytes.
    std::string in(bytes);
    // One or two bytes of code page 932 make at most three bytes of UTF-8.
    std::string out(bytes.size() * 3, '\0');
    char* inNext = in.data();
    std::size_t inLeft = in.size();
    char* outNext = out.data();
    std::size_t outLeft = out.size();
    // A rejected byte (EILSEQ) and a sequence cut off at the end (EINVAL)
    // both fail the name.
    if (iconv(conversion.get(), &inNext, &inLeft, &outNext, &outLeft) == iconvFailed || inLeft != 0) {
        return false;
    }
    if (iconv(conversion.get(), nullptr, nullptr, &outNext, &outLeft) == iconvFailed) {
        return false;
    }
    out.resize(out.size() - outLeft);
    utf8 = std::move(out);
    return true;
}

#endif
