// The Windows screen saver's own parts beside the window host: its settings' box, and the
// monitors other than the primary one kept black while it runs.
#pragma once

// A small message box over the window `owner` (0: none): there are no settings yet.
void ShowSaverSettings(unsigned long owner);
// A black window over each monitor but the primary one, where the show plays full screen; a key
// or a click on one, or a mouse move beyond a few pixels, ends the show as a closed window does.
void BlankOtherMonitors();
