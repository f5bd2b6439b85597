#pragma once
// The functions the command table and the prologue call. Each is declared
// beside its implementation, in its own folder; this header only gathers them.
#include "choosers/env_status.h"
#include "devops_ops/deployment_log.h"
#include "devops_ops/sprint_ops.h"
#include "httpd/httpd.h"
#include "jobs/merge_to_master.h"
#include "jobs/migrate.h"
#include "jobs/promote.h"
#include "jobs/regeneration.h"
#include "scm/review.h"
#include "session/login.h"
#include "session/login_res.h"
#include "workstation/commands.h"
