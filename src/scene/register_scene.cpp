/*
 * Binds scene script classes to the name strings they are registered under, and ties Zoom_Touch
 * and MyScreenShot to the interfaces Zoom_Spot and Screen_Capture. The strings repeat the class
 * names exactly; the function just fills the registry it is given and keeps no state.
 */
#include "scene/notebook.h"
#include "scene/scene_scripts.h"

namespace game {

void register_scene_scripts(eng::ScriptRegistry& r) {
    r.add<Bg_Enter>("Bg_Enter");
    r.add<Bgmove>("Bgmove");
    r.add<Zoom_Touch>("Zoom_Touch");
    r.add_interface<Zoom_Spot, Zoom_Touch>();
    r.add<Container_Zoom>("Container_Zoom");
    r.add<Door_script>("Door_script");
    r.add<MyScreenShot>("MyScreenShot");
    r.add_interface<Screen_Capture, MyScreenShot>();
    r.add<GameComplete>("GameComplete");
    r.add<AndroidComplete>("AndroidComplete");
    r.add<SimpleRectangle>("SimpleRectangle");
    r.add<particle_size_change>("particle_size_change");
    r.add<Auto_Align>("Auto_Align");
    r.add<try_script>("try_script");
    r.add<EmptyClass>("EmptyClass");
    r.add<Clue>("Clue");
    r.add<Notebook>("Notebook");
    r.add<Flag_Look>("Flag_Look");
    r.add<Press_Line>("Press_Line");
}

}  // namespace game
