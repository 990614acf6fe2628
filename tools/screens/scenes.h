// The fixed scenes the screens tool plays (tools/screens/screens.cpp), shared with the tests
// that compare the screens drawn at each density: each scene runs the whole program on a fresh
// headless device, its steps one per idle moment, and hands each step's moment to a shot.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace scenes {

// Called after each step that takes a picture, with the screen and the state file as they stand
// then: the scene's name, the shot's, and the device's root folder (its state file is
// ROOT/Windows/Globbolino.dat, when there is one).
using Shot = std::function<void(const std::string& scene, const std::string& shot, const std::filesystem::path& root)>;

// Plays every scene in order, each on a fresh device under WORK/device/SCENE drawing at
// `density` (1 to 8). The devices' folders are left for the caller to remove.
void PlayAll(const std::filesystem::path& work, int density, const Shot& shoot);

}  // namespace scenes
