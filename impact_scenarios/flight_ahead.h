// Comets of a grid flown ahead of the one being drawn, on other cores, and handed over in grid order.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "impact_scenarios/impact_shared.h"

struct FlightsAheadWork;

// The flights of one run of a grid. A flight reads only its rules and its
// start, never what an earlier comet drew or counted, so it can be flown at
// any time; what the caller draws and counts from the records, it does in
// grid order. Destroying it stops and waits for the helpers.
struct FlightsAhead {
    FlightsAhead(const FlightRules& rules, std::vector<CometStart> starts);
    ~FlightsAhead();
    FlightsAhead(const FlightsAhead&) = delete;
    FlightsAhead& operator=(const FlightsAhead&) = delete;

    std::unique_ptr<FlightsAheadWork> work;
};

// The record of comet n, the comets taken in order from 0: waits for a
// helper, or flies it on this thread when none has taken it. Ends the program
// while waiting once an end has been requested. Valid until FinishFlight(n).
const FlightRecord& AwaitFlight(FlightsAhead& flights, std::size_t n);
void FinishFlight(FlightsAhead& flights, std::size_t n);

// How many helper threads fly ahead: -1 (the default) as many as the
// machine has cores to spare; 0 flies every comet on the calling thread.
// Neither changes a result.
void SetFlightHelpers(int count);
