// Game controllers on the desktop (SDL's game-controller API).
#include <string>

#include "desktop.h"

namespace eng::desktop {

namespace {

// The stick counts as pushed past this much of its travel, and as back in
// the middle below the second: a push presses its arrow once.
constexpr int kStickPushed = 32767 * 6 / 10;
// The limits come to 19660 and 9830. Readings between them change nothing, so a stick trembling
// around one limit cannot repeat its arrow.
constexpr int kStickMiddle = 32767 * 3 / 10;

}  // namespace

// A repeated call returns early because SDL counts subsystem starts, and close() undoes just one.
bool Gamepads::open() {
    if (up_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log_.warning(std::string("desktop: no gamepads (the game-controller subsystem did not start: ") +
                     SDL_GetError() + ")");
        return false;
    }
    up_ = true;
    // Devices already plugged in arrive as "added" events too.
    return true;
}

void Gamepads::close() {
    // Controllers are closed while their subsystem is still running. On a second call the map is
    // empty and up_ is false, so nothing is released twice.
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    up_ = false;
}

// Writes key only when it returns true; otherwise the caller's variable stays as it was.
bool Gamepads::button_key(int button, Key& key) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            key = Key::Enter;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            key = Key::Backspace;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            key = Key::Space;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            key = Key::Escape;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = Key::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = Key::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            key = Key::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            key = Key::Right;
            return true;
        default:
            return false;
    }
}

// The old reading is judged by the lower limit and the new one by the higher. From 0 to 20000 on x
// gives sides 0 and 1, so Right; from 20000 to 25000 both are 1, so nothing; from 20000 to -20000
// gives 1 and -1, so Left, even with no stop in the middle.
bool Gamepads::stick_key(int axis, int before, int now, Key& key) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
    auto side = [](int v, int edge) { return v >= edge ? 1 : v <= -edge ? -1 : 0; };
    // Pressed when it leaves the middle for a side it was not pushed to.
    const int was = side(before, kStickMiddle), is = side(now, kStickPushed);
    if (is == 0 || is == was) return false;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        key = is > 0 ? Key::Right : Key::Left;
    else
        key = is > 0 ? Key::Down : Key::Up;  // SDL's y points down
    return true;
}

// True means the event was a controller's, even if it pressed no key.
bool Gamepads::handle(const SDL_Event& e, World& world) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Here the event carries a device index; in the removal, button and axis events it is
            // an instance id, which is why pads_ is keyed by the id looked up below.
            SDL_GameController* c = up_ ? SDL_GameControllerOpen(e.cdevice.which) : nullptr;
            if (!c) {
                log_.warning(
                    "desktop: gamepad " + std::to_string(e.cdevice.which) +
                    " could not be opened: " + (up_ ? SDL_GetError() : "no game-controller subsystem"));
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads_.count(id)) {  // the same device announced twice
                // SDL counts opens of one device, so this drops the extra one and the stored
                // pointer stays valid.
                SDL_GameControllerClose(c);
                return true;
            }
            pads_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            log_.info(std::string("desktop: gamepad connected: ") + (name ? name : "unnamed"));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                if (it->second.controller) SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
                log_.info("desktop: gamepad disconnected");
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            Key k;
            if (button_key(e.cbutton.button, k)) world.press_key(k);
            return true;
        }
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const int axis = e.caxis.axis;
            if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return true;
            auto pad = pads_.find(e.caxis.which);
            if (pad == pads_.end()) return true;
            // Each stick axis has its own slot, so a diagonal push can press two arrows. The
            // reference lets the new reading be stored in the pad.
            int& last = pad->second.axis[axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
            Key k;
            if (stick_key(axis, last, e.caxis.value, k)) world.press_key(k);
            // Remembered only once it has left the middle or come back to it.
            const int v = e.caxis.value;
            // On a slow push from 0 through 12000 to 20000, storing 12000 would already count as
            // that side and the press would be lost. This must follow stick_key, which needs the
            // earlier reading.
            if (v >= kStickPushed || v <= -kStickPushed || (v < kStickMiddle && v > -kStickMiddle)) last = v;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace eng::desktop
