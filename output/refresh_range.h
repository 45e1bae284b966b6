// A part of the show for the outputs: only the refreshes from one to another reach a sink, and
// the show stops after the last of them.
#pragma once

#include <cstdint>
#include <memory>

#include "display/host.h"

// `inner` sees only the refreshes first..last (the show's own numbers); it is finished (or
// abandoned) as usual.
std::unique_ptr<RefreshSink> RefreshesBetween(RefreshSink& inner, std::int64_t first,
                                              std::int64_t last);

// Stops the show (exit code 0) once refresh `last` has been given: the last sink of a run, so
// that every other sink has seen that refresh.
std::unique_ptr<RefreshSink> StopAfter(std::int64_t last);
