#pragma once
// What the shared choosers return: the chosen microservice instance, cluster,
// environment and docker. A job carries its dockers in the same record.
#include <cstdint>
#include <string>
#include <vector>

namespace vorla {

// A microservice instance, from chooseMicro.
struct Istanza {
  std::string Nome;       // instance name
  std::string Microserv;  // microservice name
  std::string Cluster;
  std::string ProjectID;
  std::string Group;
  std::string NomeRefapp;
  std::vector<std::string> Clus;  // further clusters of the microservice
};

// A cluster, from ChooseCluster; Dominio is worked out later by the job commands.
struct Cluster {
  std::string Nome;
  std::string Customer;
  int32_t Profile = 0;
  std::string ProfileDescr;
  std::string DominioProd;
  std::string DominioStage;
  std::string Dominio;
  std::string AccessToken;
  int32_t Ambiente = 0;
  std::string RefappCustomerID;
};

// An environment (stage) of a cluster, from chooseEnviron.
struct EnviroStruc {
  std::string CodiceEnv;
  std::string Namespace;
  std::string DescEnv;
  std::string SwBuild;      // "1": the environment builds
  std::string SwProdStage;  // "0": the stage domain applies
};

// A docker (container image): from chooseDockerFromList, and one container of
// a queued job. The stop row of a docker list has GitRepo "-1".
struct Docker {
  std::string Nome;
  std::string GitRepo;
  bool DoBuild = false;  // the chooser leaves it false; jobs set it
};

}  // namespace vorla
