#pragma once
// The build a microservice has in QA, as the devops server's QA tag rows
// describe it, and the table of its containers.
#include <optional>
#include <string>
#include <vector>

namespace vorla::jobs {

// One container of the QA build.
struct DeployDetail {
  std::string Docker, Versione, Merged, Tag, MasterDev, ReleaseNote, SprintBranch, Sha, GitRepo,
      Istanza, VersioneMS;
};

// What is kept of each QA tag row.
struct QaDetail {
  std::string Docker, GitRepo, Istanza, VersioneMS;
};

// The containers a row's tag text lists. A text that is no JSON, or JSON that
// is not a list of container records whose members are texts, gives nothing
// and sets problem to the reason.
std::optional<std::vector<DeployDetail>> parseDeployDetails(const std::string& tagJson,
                                                            std::string& problem);

// One line per container: docker, version and tag, each column (the last one
// too) as wide as its widest cell, counted in characters, plus one blank.
std::string buildDetailsTable(const std::vector<DeployDetail>& containers);

}  // namespace vorla::jobs
