#pragma once
// A microservice and its components as the developer command reads them from
// the platform's details endpoint, and the developer actions.
#include <map>
#include <string>
#include <vector>

namespace vorla::workstation {

struct Mount {
  std::string Nome;
  std::string Mount;
  std::string Subpath;
};

struct Service {
  std::string Tipo;
  std::string Port;
  std::vector<std::string> Endpoints;
};

struct PodBranch {
  std::string Branch;
  std::string Version;
  std::string Sha;
};

struct PodBuild {
  std::string Versione;
  std::string Merged;
  std::string Tag;
  std::string MasterDev;
  std::string ReleaseNote;
  std::string SprintBranch;
  std::string Sha;
};

// One component (docker) of a microservice.
struct Pod {
  std::string Id;
  std::string Docker;   // component name
  std::string GitRepo;  // repository name
  std::string Descr;
  std::string Dockerfile;  // image recipe
  std::string Tipo;        // technology
  std::string Workdir;
  std::vector<Mount> Mounts;
  std::vector<Service> Services;
  PodBranch Branch;
  PodBuild Build;
};

struct Microservice {
  std::string Nome;
  std::string Descrizione;
  std::string Namespace;
  std::string VersMicroservice;
  std::string Virtualservice;
  std::string DatabasebEnable;
  std::map<std::string, std::string> EnviroVariables;
  std::vector<Pod> Pods;
};

// A row of the developer's action list.
struct ActionDocker {
  std::string Name;
  std::string Value;
  std::string Description;
};

}  // namespace vorla::workstation
