// The web page's host (emscripten builds only): the show on the page's canvas, paced, held and
// moved by the timeline that the page's controls drive.
#pragma once

#include <functional>
#include <memory>

#include "display/host.h"
#include "show/timeline.h"

// With `virtualTime` its clock runs as the headless one: unpaced, the browser given a turn now
// and then.
std::unique_ptr<Host> MakeWebHost(bool virtualTime, Timeline& timeline);

// A control of the page (a button, a hot key) for the timeline. The host applies it where the
// show may move or start again: at a refresh, while it waits or holds, or at the show's end.
// C linkage: the page's build names it among the functions that never wait.
extern "C" void AskTimeline(std::function<void(Timeline&)> control);
