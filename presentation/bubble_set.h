// The bubble set: one small picture that every cell, pop frame and feed mini is copied from.
// Its areas: the bubbles of the five colours in the row at y 0, the small pop frames at y 20,
// the large ones at y 40 (20 x 20 each, colour c at x 20c), and the 14 x 14 minis at y 60.
#pragma once

#include "device/platform.h"

// The kind of a cell to draw: a colour 0..4, or a blank cell.
constexpr int kindBlank = 5;

// An off-screen surface for copying from the set; null until made.
extern HDC bubbleSurface;
// The loaded set; null when none is loaded, so that the next drawing loads it.
extern HBITMAP bubbleBitmap;

// Makes sure the surface exists and the chosen set is loaded (cheap when both are there).
void LoadBubbleSet();
// LoadBubbleSet, then the set made current in its surface; returns the bitmap it replaced.
HGDIOBJ PrepareBubbleSet();
// Draws a cell at its position: the bubble of a colour, or white for kindBlank. The set must
// be current in bubbleSurface.
void DrawCell(HDC surface, int column, int row, int kind);
// Every selected cell with its own bubble, which wipes the selection outline.
void RedrawSelectedCells(HDC surface);
// The pop frame of the colour on every selected cell, the pop sound, and a pause to see it.
void AnimatePop(HDC surface, int color);
// A mini bubble of the feed preview with its top-left corner at (x, y).
void DrawMiniBubble(HDC surface, int color, int x, int y);
