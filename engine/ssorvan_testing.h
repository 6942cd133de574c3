// What tests read of the composer's inner state.
#pragma once

namespace sv {

// The code typed so far, NUL-terminated.
const unsigned char* SorvanBm();
// How many candidates the typed code has.
int SorvanCandidateCount();

}  // namespace sv
