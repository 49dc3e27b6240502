// The main scene's game flow and interface: the GameManager, and a canvas with the four panels (menu,
// gameplay, game over, finished), the level label, the tutorial hint, the gift meter, the collect
// pop-up and the floating joystick, all handed to the MenuManager.
#pragma once

namespace pulpline {

class MenuManager;

// Adds the "GameManager", "Canvas" and "MenuManager" objects. Panels start hidden; the game manager
// shows the gameplay panel before the first frame.
MenuManager* BuildMenus();

}  // namespace pulpline
