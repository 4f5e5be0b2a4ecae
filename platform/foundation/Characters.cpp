#include "platform/foundation/Characters.hpp"

#include <locale.h>

#include <clocale>
#include <cwctype>

namespace kavri::platform::Characters {
namespace {

// The C library's wide-character classification knows the letters and digits of every script
// under a UTF-8 locale. The locale object is used explicitly, so the process's own locale (which
// a host may set) changes nothing.
class Utf8Locale {
public:
    Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}
    ~Utf8Locale() {
        if (locale_) freelocale(locale_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

locale_t utf8() {
    static const Utf8Locale instance;
    return instance.get();
}

}  // namespace

bool isAlphanumeric(char32_t c) {
    if (c < 0x80) return isAsciiAlphanumeric(c);
    const locale_t locale = utf8();
    return locale && iswalnum_l(static_cast<wint_t>(c), locale) != 0;
}

char32_t uppercase(char32_t c) {
    if (c < 0x80) return asciiUppercase(c);
    const locale_t locale = utf8();
    return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale)) : c;
}

}  // namespace kavri::platform::Characters
