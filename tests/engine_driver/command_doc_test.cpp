// The command tables of docs/automation.md are the driver's own command table
// (Driver::commands_markdown), block by block. ESCAPE_UPDATE_DOCS=1 writes
// them anew from it.
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/driver.h"

namespace {

// Cuts each command group's block out of the automation doc, between its own begin marker and the
// next end marker, and compares it with the markdown the driver makes for that group. A difference
// is reported row by row. In update mode the blocks are replaced in the text held in memory
// instead, and the whole doc is written once after the loop.
const std::string kAutomationDoc = ESCAPE_SOURCE_DIR "/docs/automation.md";
const std::string kEndOfCommands = "<!-- end of driver commands -->\n";

std::vector<std::string> table_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(DriverCommandDoc, TheDocsTablesAreTheCommandTable) {
    std::ifstream in(kAutomationDoc, std::ios::binary);
    ASSERT_TRUE(in) << kAutomationDoc;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string doc = buffer.str();
    const char* update_env = std::getenv("ESCAPE_UPDATE_DOCS");
    const bool update = update_env && std::string(update_env) == "1";

    for (const std::string& group : eng::Driver::command_groups()) {
        SCOPED_TRACE("the \"" + group + "\" commands");
        const std::string begin = "<!-- driver commands: " + group + " -->\n";
        size_t from = doc.find(begin);
        // An ASSERT leaves the test at once, so a missing marker in update mode leaves the doc on
        // disk as it was.
        ASSERT_NE(from, std::string::npos)
            << kAutomationDoc << " has no block \"" << begin << "\" for the commands of the group " << group;
        from += begin.size();
        // All groups share one end marker; searching from the start of the text would find the end
        // of an earlier block.
        size_t to = doc.find(kEndOfCommands, from);
        ASSERT_NE(to, std::string::npos)
            << kAutomationDoc << ": the block " << begin << " has no end line " << kEndOfCommands;
        const std::string shown = doc.substr(from, to - from), made = eng::Driver::commands_markdown(group);
        if (update) {
            doc.replace(from, to - from, made);
            continue;
        }
        if (shown == made) continue;
        // Name the rows that differ, each with its command.
        const std::vector<std::string> doc_rows = table_lines(shown), table_rows = table_lines(made);
        // The sets forget order and repeats, so an empty difference means both sides have the same
        // distinct rows.
        const std::set<std::string> in_doc(doc_rows.begin(), doc_rows.end()),
            in_table(table_rows.begin(), table_rows.end());
        std::string difference;
        for (const std::string& row : doc_rows)
            if (!in_table.count(row)) difference += "\n  only in the doc:   " + row;
        for (const std::string& row : table_rows)
            if (!in_doc.count(row)) difference += "\n  only in the table: " + row;
        if (difference.empty()) difference = "\n  the same rows in another order";
        // A failure that does not end the loop, so one run reports the groups after this one too.
        ADD_FAILURE() << kAutomationDoc << " lists the " << group
                      << " commands otherwise than the driver's command table:" << difference
                      << "\nRun test_engine_driver with ESCAPE_UPDATE_DOCS=1 "
                         "--gtest_filter=DriverCommandDoc.* to write the table into the doc.";
    }
    if (update) std::ofstream(kAutomationDoc, std::ios::binary | std::ios::trunc) << doc;
}
