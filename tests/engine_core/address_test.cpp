// The one address check every backend applies before it opens anything for
// the player: the system browser on desktop, a new tab on the web.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/engine.h"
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

TEST(WebAddress, CredentialsInAnAddressAreHiddenInLogs) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:pass@host/", "https://(credentials)@host/"},
        {"http://user@host:8080/a@b", "http://(credentials)@host:8080/a@b"},
        {"see https://a:b@x.org?q=1 and ftp://c:d@y.org",
         "see https://(credentials)@x.org?q=1 and ftp://(credentials)@y.org"},
        {"https://a:b@c@host/", "https://(credentials)@host/"},
        {"https://host/path?mail=a@b", "https://host/path?mail=a@b"},
        {"no address: user:pass@host", "no address: user:pass@host"},
    };
    for (const auto& [text, hidden] : cases) EXPECT_EQ(eng::hide_credentials(text), hidden) << text;

    // As the headless backend logs an address it opens.
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(eng::EngineSetup{}, eng::make_headless_backend())) << engine.error;
    ASSERT_TRUE(engine.services.open_url);
    engine.services.open_url("https://player:hunter22@example.com/walkthrough");
    bool logged = false;
    for (const eng::LogLine& l : engine.services.log.lines()) {
        EXPECT_EQ(l.text.find("hunter22"), std::string::npos) << l.text;
        logged |= l.text == "open url: https://(credentials)@example.com/walkthrough";
    }
    EXPECT_TRUE(logged);
}

}  // namespace
