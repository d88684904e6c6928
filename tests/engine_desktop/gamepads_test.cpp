// Gamepads on the desktop: which key each button and the stick press, and
// controller events from devices that come and go. No device exists on a
// test machine, so the events are made here as SDL would send them.
#include <gtest/gtest.h>

#ifdef ESCAPE_HAVE_DESKTOP

#include <SDL.h>

#include "platform/desktop/desktop.h"
#include "platform/script.h"
#include "platform/world.h"

namespace {

using eng::Key;
using eng::desktop::Gamepads;

// Checks the gamepad code in two ways. The mapping functions button_key and stick_key are called
// with tables of inputs and need neither a device nor a world. The second test then sends one
// reused SDL_Event through a Gamepads object and a running World, and reads the outcome from
// handle's return value, the count of connected pads, the log lines and the world's keys.
TEST(Gamepads, ButtonsAndTheStickPressTheFocusKeys) {
    struct Button {
        int button;
        bool presses;
        Key key;
    };
    const Button buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, true, Key::Enter},
        {SDL_CONTROLLER_BUTTON_B, true, Key::Backspace},
        {SDL_CONTROLLER_BUTTON_Y, true, Key::Space},
        {SDL_CONTROLLER_BUTTON_START, true, Key::Escape},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, true, Key::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, Key::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, Key::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, Key::Right},
        {SDL_CONTROLLER_BUTTON_X, false, Key::Enter},
        {SDL_CONTROLLER_BUTTON_GUIDE, false, Key::Enter},
    };
    for (const Button& b : buttons) {
        // Tab is the expected key of no row, so a mapping that returns true without writing its
        // key fails the comparison below. Rows that press nothing leave their key column unread.
        Key k = Key::Tab;
        EXPECT_EQ(Gamepads::button_key(b.button, k), b.presses) << b.button;
        if (b.presses) {
            EXPECT_EQ(k, b.key) << b.button;
        }
    }
    struct Stick {
        const char* what;
        // Two readings of one axis in a row. The press comes from the change between them: 30000
        // to 31000 stays on one side and gives none, while 30000 to -30000 crosses over and gives
        // Left.
        int axis, before, now;
        bool presses;
        Key key;
    };
    const Stick sticks[] = {
        {"pushed right from the middle", SDL_CONTROLLER_AXIS_LEFTX, 0, 30000, true, Key::Right},
        {"pushed left", SDL_CONTROLLER_AXIS_LEFTX, 0, -30000, true, Key::Left},
        {"pushed up (y points down)", SDL_CONTROLLER_AXIS_LEFTY, 0, -30000, true, Key::Up},
        {"pushed down", SDL_CONTROLLER_AXIS_LEFTY, 1000, 32767, true, Key::Down},
        {"held right: once only", SDL_CONTROLLER_AXIS_LEFTX, 30000, 31000, false, Key::Right},
        {"a small tilt", SDL_CONTROLLER_AXIS_LEFTX, 0, 12000, false, Key::Right},
        {"across from one side to the other", SDL_CONTROLLER_AXIS_LEFTX, 30000, -30000, true, Key::Left},
        {"the right stick is not the focus's", SDL_CONTROLLER_AXIS_RIGHTX, 0, 30000, false, Key::Right},
    };
    for (const Stick& s : sticks) {
        Key k = Key::Tab;
        EXPECT_EQ(Gamepads::stick_key(s.axis, s.before, s.now, k), s.presses) << s.what;
        if (s.presses) {
            EXPECT_EQ(k, s.key) << s.what;
        }
    }
}

TEST(Gamepads, EventsOfDevicesThatComeAndGoAreHandledWithoutOne) {
    eng::Services services;
    eng::ScriptRegistry registry;
    eng::World world(services, registry);
    world.begin();
    Gamepads pads(services.log);  // its subsystem not started: an added device cannot be opened
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = 3;
    EXPECT_TRUE(pads.handle(e, world));
    EXPECT_EQ(pads.connected(), 0u);
    bool logged = false;
    // handle returns true even though the opening failed, so the failure shows only in the count,
    // still 0, and in this log line.
    for (const auto& l : services.log.lines())
        logged |= l.text.find("gamepad 3 could not be opened") != std::string::npos;
    EXPECT_TRUE(logged);
    e.type = SDL_CONTROLLERDEVICEREMOVED;  // of a device never opened
    EXPECT_TRUE(pads.handle(e, world));
    // SDL_Event is a union, so it is cleared before another kind of event is built; bytes of the
    // last one would otherwise show up in the new fields.
    e = {};
    e.type = SDL_CONTROLLERAXISMOTION;  // from a device not known
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = 30000;
    EXPECT_TRUE(pads.handle(e, world));
    EXPECT_EQ(pads.connected(), 0u);
    e = {};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    EXPECT_TRUE(pads.handle(e, world));
    world.step(1.0f / 60);
    EXPECT_TRUE(world.key_down(Key::Enter));
    e = {};
    e.type = SDL_MOUSEMOTION;  // not a controller's
    EXPECT_FALSE(pads.handle(e, world));
}

}  // namespace

#endif
