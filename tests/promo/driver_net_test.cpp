// A scripted run through the program: --set points the feeds at the
// loopback server and `net settle` waits for them.
#include <fstream>

#include "feed_support.h"

namespace feedtest {
namespace {

// Runs the whole program inside the test process on a script saved as s.txt in dir. It returns the
// exit code and replaces err with what the run wrote to stderr; extra arguments follow the fixed
// ones.
int run_script(const std::vector<std::string>& extra, const std::string& script_text, const std::string& dir,
               std::string& err) {
    std::filesystem::create_directories(dir);
    std::string script = dir + "/s.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program opens it.
    std::ofstream(script) << script_text;
    std::vector<std::string> args = {"escape-room", "--headless", "--quiet", "--data-dir",
                                     dir,           "--script",   script};
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers lead into the strings of args, so args must be complete by now: a later
    // insert could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    int code = eng::run_program(int(argv.size()), argv.data(), game::hooks(ESCAPE_ASSET_DIR));
    err = testing::internal::GetCapturedStderr();
    return code;
}

// Each setting becomes two arguments, so "a=1" turns into "--set" followed by "a=1".
std::vector<std::string> as_set(const std::vector<std::string>& settings) {
    std::vector<std::string> out;
    for (auto& s : settings) {
        out.push_back("--set");
        out.push_back(s);
    }
    return out;
}

TEST_F(Feeds, NetSettleWaitsForTheWholeChainInAScript) {
    put("portal/TVR_Popup.json", game_list(6, server->url("")));
    std::string err;
    std::vector<std::string> args = as_set(settings({"Canvas/Feeds:Feed_Settings.sheets_host=127.0.0.1:1"}));
    args.push_back("--app-id=com.example.Q7B");
    int code = run_script(args,
                          "frames 2\n"
                          "net settle\n"
                          "expect state popup_loaded true\n"
                          "expect log identy.. \n"
                          "expect no-log " +
                              std::string(kKey) + "\n",
                          data_dir, err);
    // The spreadsheet host is unreachable, so the identifier line never comes.
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("line 4"), std::string::npos) << err;
    // The same arguments without the identifier check must succeed, so the unreachable host does
    // not keep the popup from loading. A separate directory keeps the two runs apart.
    code = run_script(args, "frames 2\nnet settle 20\nexpect state popup_loaded true\n", data_dir + "b", err);
    EXPECT_EQ(code, 0) << err;
}

TEST_F(Feeds, NetSettleGivesUpNamingThePendingAddressesWithTheKeyHidden) {
    std::string err;
    // The request may take 30 s but the script waits 1 s, so the settle gives up while the request
    // is still pending and can name its address.
    std::vector<std::string> args = as_set(settings(
        {"Canvas/Feeds:Feed_Settings.popup_sheet_id=hang", "Canvas/Feeds:Feed_Settings.request_timeout=30"}));
    int code = run_script(args, "frames 2\nnet settle 1\n", data_dir, err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("net settle: still waiting after 1 s for https://" + server->host() +
                       "/v4/spreadsheets/hang?includeGridData=true&key=(key)"),
              std::string::npos)
        << err;
    // The message above shows (key) in the address; this looks for the real key anywhere in the
    // error output.
    EXPECT_EQ(err.find(kKey), std::string::npos) << err;
    // Bad uses of the command.
    for (std::string bad : {"net settle 0\n", "net settle soon\n", "net wait\n"}) {
        // Zero seconds, a word for a number and an unknown subcommand each end the run with code
        // 1, and even "net wait" is answered with a message naming net settle.
        code = run_script({}, bad, data_dir + "x", err);
        EXPECT_EQ(code, 1) << bad;
        EXPECT_NE(err.find("net settle"), std::string::npos) << err;
    }
    // A scripted run reaches only the loopback address, whatever the settings say.
    code = run_script(
        as_set({"Canvas/Feeds:Feed_Settings.popup_sheet_id=abc", "Canvas/Feeds:Feed_Settings.api_key=k"}),
        "frames 2\nnet settle 5\nexpect log reaches only the loopback address, not sheets.googleapis.com\n",
        data_dir + "y", err);
    // Code 0 needs both the settle to end within 5 s and the log line to be there, so a refused
    // host must not stay pending.
    EXPECT_EQ(code, 0) << err;
}

}  // namespace
}  // namespace feedtest
