// The window backend's beep: one prepared OpenAL tone, silent without an audio device.
#pragma once

// Opens the default audio device and prepares the tone; without a device it
// says so in one line and the beep stays silent.
void open_audio();
// Plays the tone (program thread); does nothing while the beep is silent.
void play_beep();
void close_audio();
