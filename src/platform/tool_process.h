#pragma once
// Child processes of the development-container tool: started from an argument
// list (no shell), with the program's environment plus the given variables,
// standard input from the null device, standard output and error inherited,
// the signal mask and dispositions reset, no other descriptor inherited.
#include <map>
#include <string>
#include <vector>

namespace vorla::platform {

struct ToolProcess {
  long id = -1;  // -1: not started
  bool started() const { return id > 0; }
};

// Starts `program` with `args` (without the program itself). The error text
// is empty on success.
ToolProcess startToolProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv, std::string& error);

// Kills the process and waits for it to end, so it leaves no zombie; the error
// text, empty on success.
std::string killToolProcess(ToolProcess& process);

// Whether an executable file of that name is on the search path.
bool executableOnPath(const std::string& name);

// The name of the system ("linux", "darwin", "windows").
std::string systemName();

}  // namespace vorla::platform
