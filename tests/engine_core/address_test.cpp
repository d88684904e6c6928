// The one address check every backend applies before it opens anything for
// the player: the system browser on desktop, a new tab on the web.
#include <gtest/gtest.h>

#include "platform/services.h"

namespace {

TEST(WebAddress, OnlyPlainHttpAndHttpsAddressesOpen) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://example.com", true},
        {"http://example.com/a?b=c#d", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://example.com/$(touch${IFS}x);rm", true},  // odd, but only ever one argument
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://exa mple.com", false},
        {"https://example.com\n--help", false},
        {"-https://example.com", false},
        {"", false},
        // What could end a quoted string or an element in a page script.
        {"https://example.com/','_self');alert(1);('", false},
        {"https://example.com/\"onload=\"x", false},
        {"https://example.com/</script><script>alert(1)</script>", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/`x`", false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::is_web_address(c.url), c.web) << c.url;
}

TEST(WebAddress, PrintableTextHidesControlCharactersAndCutsLongText) {
    EXPECT_EQ(eng::printable_text("a\nb\x7f"), "a?b?");
    std::string long_text(300, 'x');
    EXPECT_EQ(eng::printable_text(long_text), std::string(200, 'x') + "...");
}

}  // namespace
