// The automation driver: plays a text script of commands against a running
// game, one command a line (see docs/automation.md).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "program.h"

namespace eng {

// The textual form `expect state` compares: booleans true/false, numbers as
// written, texts bare, arrays comma-separated.
std::string value_text(const nlohmann::json& j);

struct DriverResult {
    bool ok = true;
    int line = 0;         // line of the failing command
    std::string message;  // "line 12: expected ... found ..."
};

class Driver {
public:
    // `frame` runs one frame of the game (poll, step, draw); the driver sets
    // the pointer and keys on the world before calling it.
    Driver(World& world, const GameHooks& hooks, std::function<bool()> frame);
    DriverResult run_file(const std::string& path);
    DriverResult run_text(const std::string& text);

    // The sections of docs/automation.md that list commands ("pointer",
    // "time", "checks", ...), and the markdown table of one of them, made
    // from the command table; the doc's tables are these, word for word.
    static std::vector<std::string> command_groups();
    static std::string commands_markdown(std::string_view group);

private:
    // The command table and the functions that run its commands (driver.cpp).
    struct Commands;
    bool command(const std::vector<std::string>& words, std::string& error);
    // Runs n frames; stops early, for good, once the game has quit.
    void run_frames(int n);
    // `net settle`: waits in real time for web requests, a frame after each end.
    bool settle_network(double limit, std::string& error);
    bool ended() const { return ended_line_ != 0; }
    // `monkey SECONDS`: random input for that many frames of game time (monkey.cpp).
    bool monkey(long frames, std::string& error);
    World& world_;
    const GameHooks& hooks_;
    std::function<bool()> frame_;
    size_t log_mark_ = 0;
    size_t sound_mark_ = 0;
    int line_ = 0;        // line of the command being run
    int ended_line_ = 0;  // line of the command during which the game quit
    bool held_ = false;   // the driver's pointer button
};

}  // namespace eng
