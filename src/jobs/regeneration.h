#pragma once
// The regeneration commands: regenerate the metadata database, the configmap
// or the virtual service of a microservice in an environment, through a
// queued job. One flow; the kind says which questions and members apply.
#include "choosers/answers.h"
#include "session/login_res.h"

namespace vorla::jobs {

enum class Regeneration { Metadata, ConfigMap, VirtualService };

// Asks cluster, environment, pipeline or containers, microservice and the
// design, and queues the job; each question first looks for its answer among
// answers (null: every question is asked). Ends the process on every path.
void regenerate(LoginRes loginres, Regeneration kind, choosers::Answers* answers = nullptr);

}  // namespace vorla::jobs

namespace vorla {

void MetadataRegen(LoginRes loginres, bool verbose, choosers::Answers* answers = nullptr);
void ConfigMapRegen(LoginRes loginres, bool verbose, choosers::Answers* answers = nullptr);
void VirtualServiceRegen(LoginRes loginres, bool verbose, choosers::Answers* answers = nullptr);

}  // namespace vorla
