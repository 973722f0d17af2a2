// Screen image saving: the BMP writer and the modal dialog that sets up single or repeated saves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Writes `image` (only read, never freed) as an uncompressed 24-bit BMP file
// named `fileName`, with ".bmp" appended unless the name already ends in
// ".bmp" in any letter case. An existing file of that name is replaced only
// once the new one is complete, and keeps its permissions; one the user may
// not write is refused as opening it for writing would be. Returns false when
// the file could not be written: one runtime error box has then named the
// failure, no file has been left behind and any older file of that name is
// intact, so the caller must not report a save. A "No" in that box ends the
// program just as cleanly.
bool SaveImage(ImageHandle image, const std::string& fileName);

// The bytes of that BMP file for a `width` x `height` picture whose pixels
// (0xAARRGGBB) run row by row from the top: a 54-byte header with our "VARN"
// tag in its reserved words, then the rows from the bottom up, each pixel as
// blue, green, red and each row padded to whole 4-byte words. Pure: it needs
// no running program, so a tool can encode a frame after the run has ended.
std::string EncodeBmp(int width, int height, const uint32_t* pixels);

// The modal image-saving dialog: draws itself over the screen, takes keys and
// the mouse, and sets Sim.SaveCount, Sim.SaveInterval, Sim.SaveFileName and
// Sim.SaveMenuItem. Returns when it is closed; SaveCount 0 then means no save.
void ImageSaveDialog();

// Redraws every item of the dialog from the current settings and presents the frame.
void DrawImageSaveDialog();
// A bevelled button face whose inner face runs from (x, y - 4) to (x + width, y + 18).
void DrawButton(double x, double y, double width);
// A check box to the left of (x, y), with an X when `mark` is "Yes".
void DrawCheckBox(double x, double y, const std::string& mark);

// The name of an image saved under a time stamp: `stem` + year-month-day-
// hourminute, with the seconds after the minutes when `withSeconds`, from one
// reading of the local clock. When a file of that name (with ".bmp") already
// exists, "-2", "-3", ... follows the stamp, the first that is free: a second
// save within the same minute keeps the first image.
std::string StampedImageName(const std::string& stem, bool withSeconds);

// Ctrl+P of the demonstration and the globe: the desktop rectangle of the
// window, as the last presented frame shows it, saved under `stem` and the
// stamp of StampedImageName. Only a file actually written is announced, with
// a beep.
void SaveStampedScreen(const std::string& stem, bool withSeconds);
