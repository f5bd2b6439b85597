#pragma once
// The platform REST calls of the developer command: the microservice's
// details and the team's access rights on the development cluster.
#include <optional>
#include <string>

#include "util/result.h"
#include "session/login_res.h"
#include "workstation/records.h"

namespace vorla::workstation {

// The JSON body of the details request.
std::string msDetailBody(const LoginRes& loginRes, const std::string& microservizio, const std::string& istanza);

// The microservice of a details reply; nullopt when the body is no JSON object.
std::optional<Microservice> microserviceFromJson(const std::string& body);

// POSTs the details request. A transport failure, a reply other than 2xx or a
// body that does not decode is an error.
util::Result<Microservice> getMicroserviceDetailApi(const LoginRes& loginRes, const std::string& microservizio,
                                                   const std::string& istanza);

// POSTs the access-rights request; the error text ("Error 403"), empty on 200.
std::string CreateRbac(const std::string& idToken, const std::string& team, const LoginRes& loginRes);

}  // namespace vorla::workstation
