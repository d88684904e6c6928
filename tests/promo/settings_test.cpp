// --set and --app-id: one run's changes to the scene's script settings and
// the application identifier, through the program's options and the engine.
#include <filesystem>

#include "game_test_support.h"
#include "platform/driver.h"
#include "platform/field_override.h"

#include <fstream>
#include <iterator>

namespace {

// Field overrides are tried by three routes: through PlayOptions into a started game, straight
// into eng::apply_field_override, and as arguments to eng::parse_options and eng::run_program.
// Parsing judges the shape of a text alone; whether the object, script, field and value fit is
// found out against a loaded world. Each game works in a path from temp_dir, which deletes what an
// earlier run left there and does not create the directory. The process id in the name keeps
// concurrent runs apart, and a second call with the same name would wipe the first one's data.
std::string temp_dir(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    return p.string();
}

TEST(FieldOverride, ChangesReachAnyScriptFieldBeforeTheFirstFrame) {
    PlayOptions o;
    // A string, an integer and a bool are each converted from text. web_package comes twice, the
    // second time with an '=' and spaces inside the value.
    o.overrides = {"Canvas:Global.web_package=Q7B_test", "Canvas:Global.popup_number=1234",
                   "Canvas:Global.testing=true", "Canvas:Global.web_package=Lomu 2 = two"};
    o.app_id = "com.example.partner.Q7B";
    PlayedGame game(temp_dir("escape-set"), o);
    ASSERT_TRUE(game.loaded);
    EXPECT_EQ(game.g().web_package, "Lomu 2 = two");  // the later change wins; '=' stays in the value
    EXPECT_EQ(game.g().popup_number, 1234);
    EXPECT_TRUE(game.g().testing);
    // The identifier goes to the services, not to a script field, so it is read there.
    EXPECT_EQ(game.services.app_id, "com.example.partner.Q7B");
}

TEST(FieldOverride, WrongChangesNameThePathAndFieldAndChangeNothing) {
    PlayedGame game(temp_dir("escape-set-bad"));
    ASSERT_TRUE(game.loaded);
    // Each text is paired with a part of the message it must give. 99999999999 is all digits but
    // beyond a 32-bit integer. Global.Canvas holds an object, so its value No/Such is looked up as
    // a path. The last two lack the dot or the colon and '=' of the address form.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Canvas:Global.popup_number=many", "Canvas:Global.popup_number: \"many\" is not a integer"},
        {"Canvas:Global.popup_number=99999999999", "Canvas:Global.popup_number"},
        {"Canvas:Global.no_such=1", "Canvas:Global.no_such: the script has no field \"no_such\""},
        {"Canvas:Nope.Score=1", "Canvas:Nope.Score: the object has no script \"Nope\""},
        {"Nowhere:Global.Score=1", "Nowhere:Global.Score: there is no object \"Nowhere\""},
        {"Canvas:Global.Canvas=No/Such", "there is no object \"No/Such\""},
        {"Canvas:Score=1", "PATH:Script.field=VALUE"},
        {"Canvas.Global.Score", "PATH:Script.field=VALUE"},
    };
    for (const auto& [override_text, message] : cases) {
        SCOPED_TRACE(override_text);
        // Fresh for each case, so that a message left by the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(eng::apply_field_override(*game.world, override_text, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    // Still 1: neither "many" nor the oversized number left a partial value. The failed lookup of
    // No/Such did not clear the object reference either.
    EXPECT_EQ(game.g().popup_number, 1);
    EXPECT_NE(game.g().Canvas, nullptr);
}

TEST(FieldOverride, ProgramOptionsAndTheirErrors) {
    // The pointers are collected after the insert, because inserting moves the strings. args is a
    // copy, so the caller's list stays as it was.
    auto parse = [](std::vector<std::string> args, eng::ProgramOptions& o, std::string& error) {
        args.insert(args.begin(), "escape-room");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return eng::parse_options(int(argv.size()), argv.data(), o, error);
    };
    eng::ProgramOptions o;
    std::string error;
    // Both spellings add to one list in order. In "--set=D:E.f=x=y" the first '=' ends the option
    // name and the rest is kept whole. No world is passed, so nobody asks whether A or D exists.
    ASSERT_TRUE(parse({"--set", "A:B.c=1", "--set=D:E.f=x=y", "--app-id", "com.example.Q7B_2"}, o, error))
        << error;
    EXPECT_EQ(o.overrides, (std::vector<std::string>{"A:B.c=1", "D:E.f=x=y"}));
    EXPECT_EQ(o.app_id, "com.example.Q7B_2");
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--set", "nothing"}, {"--set"}, {"--app-id", ""}, {"--app-id", "a b"}, {"--app-id", "x;rm"}}) {
        eng::ProgramOptions b;
        EXPECT_FALSE(parse(bad, b, error)) << ::testing::PrintToString(bad);
    }
    // A wrong change stops the program before its first frame, naming it.
    std::vector<std::string> args = {"escape-room",
                                     "--headless",
                                     "--quiet",
                                     "--data-dir",
                                     temp_dir("escape-set-prog"),
                                     "--set",
                                     "Canvas:Global.popup_number=x"};
    // This text has the right shape and passes parsing; x fails when it is converted for the
    // integer field.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    int code = eng::run_program(int(argv.size()), argv.data(), game::hooks(ESCAPE_ASSET_DIR));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("--set Canvas:Global.popup_number: \"x\" is not a"), std::string::npos) << err;
}

}  // namespace

namespace {

TEST(FieldOverride, ASecretFieldIsNeverReadBack) {
    PlayOptions o;
    o.overrides = {"Canvas/Feeds:Feed_Settings.api_key=SECRET-KEY-123"};
    PlayedGame game(temp_dir("escape-set-secret"), o);
    ASSERT_TRUE(game.loaded);
    std::string script = temp_dir("escape-secret-script") + ".txt";
    // The value differs from "nothing", so the expectation fails and a message has to be written.
    // The temporary stream closes at the end of the statement, which completes the file before
    // run_file reads it.
    std::ofstream(script) << "expect state Canvas/Feeds:Feed_Settings.api_key nothing\n";
    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    hooks.dump_state = nullptr;  // the plain dump of every script field
    eng::Driver driver(*game.world, hooks, [&] { return game.engine.frame(); });
    eng::DriverResult r = driver.run_file(script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.find("SECRET-KEY-123"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("(hidden)"), std::string::npos) << r.message;
    std::string dump = script + ".json";
    // Opening the stream again truncates the file, leaving the dump command alone in it.
    std::ofstream(script) << "dump " << dump << "\n";
    EXPECT_TRUE(driver.run_file(script).ok);
    std::ifstream in(dump);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name must be there: an empty or absent dump would also pass the next check.
    EXPECT_NE(text.find("api_key"), std::string::npos);
    EXPECT_EQ(text.find("SECRET-KEY-123"), std::string::npos);
}

}  // namespace
