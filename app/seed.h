// The show that a run's options ask for: their seed, keys and heap.
#pragma once

#include "app/options.h"
#include "show/show.h"

// Where no seed is asked for, the time of day is the seed, as a PC's clock would give it.
ShowSetup ShowSetupOf(const Options& options);
