#pragma once
// The devops server, asked with one Login call that carries no login, password
// or token: whether it answers, and the client version it expects where its
// reply names one.
#include <chrono>

#include "doctor/finding.h"
#include "doctor/setup.h"

namespace vorla::doctor {

Findings checkDevops(const Setup& setup, std::chrono::milliseconds timeout);

}  // namespace vorla::doctor
