// The main scene's game flow and interface: the GameManager, and a canvas with the four panels (menu,
// gameplay, game over, finished), the level label, the tutorial hint, the gift meter, the collect
// pop-up, the floating joystick, the pause button with its pause panel and the settings panel, all
// handed to the MenuManager. Every button clicks.
#pragma once

namespace pulpline {

class MenuManager;
class Text;

// Adds the "GameManager", "Canvas" and "MenuManager" objects. Panels start hidden; the game starts
// before the first frame, or at the end of a level's opening countdown.
MenuManager* BuildMenus();
// The camera countdown's big digits, over the gameplay panel on the menus' canvas; starts hidden.
Text* BuildCountdownText(const MenuManager& menus);

}  // namespace pulpline
