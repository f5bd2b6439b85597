#pragma once
// The cluster and environment questions.
#include <string>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "console/select_list.h"
#include "pb/qzToolService.pb.h"
#include "session/login_res.h"

namespace vorla::choosers {

// Lists the clusters the token may see and returns the chosen one (Dominio
// empty). The answer "cluster" names a ClusterDescr. answers null: asked.
Cluster ChooseCluster(const std::string& token, Answers* answers = nullptr);

// Lists the environments of the cluster; the stage sent is the session's, or
// the cluster name itself when showIntegration is set. The answer "env"
// names a DescEnv.
EnviroStruc chooseEnviron(const LoginRes& session, const std::string& clusterName,
                          bool showIntegration, Answers* answers = nullptr);

// The lists and records the choosers build from the server's replies.
console::SelectList clusterSelectList(const pb::getClusterListReply& reply);
Cluster toCluster(const pb::clusters& row);
console::SelectList environSelectList(const pb::getEnvironListReply& reply);
EnviroStruc toEnviroStruc(const pb::environList& row);

}  // namespace vorla::choosers
