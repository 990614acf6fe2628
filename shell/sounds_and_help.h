// The sounds of the game's events, and help at a topic of the help file.
#pragma once

#include "device/platform.h"

enum SoundEvent {
    SoundPop = 2000,        // a pop of fewer than 10 bubbles
    SoundBigPop = 2001,     // a pop of 10 or more
    SoundGameEnd = 2002,    // a game ended without a new high score
    SoundHighScore = 2003,  // a counted game ended with a new high score
    SoundNoGame = 2005,     // a tap on the board while no game is in progress
    SoundUndo = 2006,
};

// Starts the event's sound when sounds are on, and returns at once.
void PlayGameSound(int event);
// Opens the help viewer at a topic, "file:globbolino.htm" or "file:globbolino.htm#anchor".
void ShowHelp(LPCWSTR topic);
