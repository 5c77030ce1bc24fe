#pragma once

#include <string>

// Where tower files come from and go, for the editor, the Towers page and the command line.

// The shipped tower: beside the installed program (as the launcher and the check find it),
// else the source tree's data/ for a program in a build folder there; empty when neither
// holds a world.txt.
std::string shippedTowerFolder();
// Where imported towers go: the towers folder of the player's folder (the Towers page lists
// every tower in it); empty when the environment gives no player's folder.
std::string importedTowersFolder();
// The folder a tower file made in the game is written to: the home folder, where a player
// finds it to pass on; the working folder without one.
std::string exportFolder();
// A path in folder for a new tower file of the tower named name: NAME.vtower, or
// NAME-2.vtower and on when that is taken.
std::string freshTowerFilePath(const std::string& folder, const std::string& name);
// The name a tower of this folder goes by in its tower file: the folder's own, "template" for
// the shipped tower, "my tower" for another folder named data (the player's own tower).
std::string towerNameOfFolder(const std::string& folder);
// Who makes a tower file: the full name the system knows the user by, else the login name.
std::string authorName();
