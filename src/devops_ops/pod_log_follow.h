#pragma once
// Following a docker's live log over the PodLog stream, and the kill request
// that Ctrl-C or the termination signal sends while it streams.
#include "pb/qzToolStreamService.pb.h"

namespace vorla::devops_ops {

// Sends the log request on a new PodLog stream (its sending side stays open)
// and writes every piece as it arrives, unchanged. Returns after "Stream
// ended." at the normal end; a failed send or receive ends the process with
// status 1. From the request on, the signals ask the server to kill the log,
// and whatever ends the process (a kill, a write that standard output
// refuses) cancels the call first.
void followPodLog(const pb::podLogStreamRequest& request);

// The kill request: only `kill` is set.
pb::podLogStreamRequest killRequest();

}  // namespace vorla::devops_ops
