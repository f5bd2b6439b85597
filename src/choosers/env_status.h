#pragma once
// The lock of an environment for one microservice: the envstatus command, the
// lock switch and the plain status query the promote commands use.
#include <string>

#include "choosers/answers.h"
#include "session/login_res.h"

namespace vorla::choosers {

// Switches the lock and prints the server's answer.
void toggleEnvironment(const std::string& cluster, const std::string& enviro,
                       const std::string& microservice, const std::string& customer,
                       const std::string& user);

// The status text of the environment for the microservice ("" or "0": unlocked).
std::string getEnvStatus(const LoginRes& session, const std::string& cluster,
                         const std::string& microservice, const std::string& enviro);

// The command's reading of a status text: everything but "" and "0" is locked.
bool statusIsLocked(const std::string& status);

}  // namespace vorla::choosers

namespace vorla {

// The envstatus command: shows whether the chosen environment is locked for
// the chosen microservice and offers to switch it. Returns only when the user
// declines to unlock; every other path ends the process. The answer
// "set-status" ("lock" or "unlock") answers the question; it changes nothing
// when the environment already has that status.
void Envstatus(LoginRes loginres, choosers::Answers* answers = nullptr);

}  // namespace vorla
