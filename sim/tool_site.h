#pragma once
// The development-container tool's download site: the file under
// /cli/stable/<version>/<name> and its checksum under <name>.sha256.
#include <httplib.h>

#include "sim_state.h"

namespace sim {

// Data: "toolSite": {"body": "...", "sha256": "<hex>" (default: the body's),
//                    "fault": "404" | "wrongDigest" | "noChecksum" | "cut" | "stall" | "trickleChecksum",
//                    "pieces": n, "pieceDelayMs": ms}
// "cut" sends half the body and closes; "stall" sends half, then nothing for 8 s;
// "trickleChecksum" sends the checksum a byte at a time, pieceDelayMs apart.
// "pieces" (no fault) sends the whole body in n pieces, pieceDelayMs apart.
void addToolSite(httplib::Server& server, SimState& state);

}  // namespace sim
