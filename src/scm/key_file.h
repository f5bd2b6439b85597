#pragma once
// The SSH key choice: ~/.vorlasdk/sshKey.json maps a tenant to the file name of
// its private key in ~/.ssh. The first tenant's key is asked for once.
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "util/result.h"
#include "session/login_res.h"

namespace vorla {

// The chosen key file name (inside ~/.ssh). The answer "ssh-key", when no
// key is remembered for the tenant, names the file instead of the list.
util::Result<std::string> checkKeyFile(const LoginRes& loginRes, choosers::Answers* answers = nullptr);

namespace scm {
// The key files a folder offers: regular files whose name holds no ".pub", in byte order.
util::Result<std::vector<std::string>> keyFileCandidates(const std::string& sshDir);
}  // namespace scm

}  // namespace vorla
