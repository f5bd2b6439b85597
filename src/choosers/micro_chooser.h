#pragma once
// The microservice question.
#include <string>

#include "choosers/answers.h"
#include "choosers/records.h"
#include "console/select_list.h"
#include "pb/qzToolService.pb.h"

namespace vorla::choosers {

// Lists the cluster's microservices for the action ("deploy", "developer",
// "promoteToMasterMs") behind the waiting spinner and returns the chosen one.
// The answer "ms" ("app" with swRefapp) names a Microserv.
Istanza chooseMicro(const std::string& token, const Cluster& cluster, const std::string& swAction,
                    bool swRefapp, Answers* answers = nullptr);

// Rows show the microservice, search looks at the instance name.
console::SelectList microSelectList(const pb::getMicroserviceListReply& reply);
Istanza toIstanza(const pb::microservices& row);

}  // namespace vorla::choosers
