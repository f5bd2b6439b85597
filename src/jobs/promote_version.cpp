/*
 * Fetches the versions offered for an instance and lets the user pick one. ChoosePromoteVersion
 * drives the rest: it posts the body made by versionListBody, turns each reply row into a display
 * row through toVersionModel, and asks the question over the list from versionSelectList. The
 * display rows and the list share one order, because the chosen position is used to index the
 * display rows.
 */
#include "jobs/promote_version.h"

#include <nlohmann/json.hpp>

#include "choosers/answered.h"
#include "choosers/lookup_failure.h"
#include "jobs/build_detail.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "net/http_client.h"
#include "net/reply_limits.h"
#include "session/environment.h"
#include "util/json_reader.h"

namespace vorla::jobs {
namespace {

[[noreturn]] void endWithoutVersions(const std::string& enviro) {
  // For prod and uat the message speaks of versions merged in Master, for other stages just of
  // versions; the exit is the same.
  const bool fromMaster = enviro == "prod" || enviro == "uat";
  io::out() << "\n"
            << (fromMaster ? "There are no Versions in QA merged in Master" : "There are no Versions")
            << "\n\nBye\n\n";
  exitProcess(0);
}

}  // namespace

std::string versionListBody(const std::string& cluster, const std::string& clusterOwner,
                            const std::string& enviro, const std::string& istanza,
                            const std::string& tenant) {
  // ordered_json writes members in the order they are assigned, so these lines fix the order in
  // the body.
  nlohmann::ordered_json body;
  body["Cluster"] = cluster;
  body["ClusterOwner"] = clusterOwner;
  body["Enviro"] = enviro;
  body["Istanza"] = istanza;
  body["Tenant"] = tenant;
  // Compact output with non-ASCII text left as it is. The replace handler turns invalid UTF-8 into
  // the replacement character, where the default handler would throw.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string buildDetail(const std::string& buildDetailJson) {
  std::string problem;  // the first thing that did not fit, printed once
  const std::string detail = buildDetailText(buildDetailJson, problem);
  if (!problem.empty()) io::out() << util::shownText(problem) << "\n";
  return detail;
}

// The initializer is positional and all members are strings, so a swapped pair would still
// compile; keep it in step with the order of VersionModel.
VersionModel toVersionModel(const VersionsStruct& row) {
  return VersionModel{row.Tipo,   row.Version, row.Attivo, buildDetail(row.BuildDetail),
                      row.Enviro, row.Merged,  row.Tag,    row.Branch};
}

console::SelectList versionSelectList(const std::vector<VersionModel>& versions) {
  const std::string fourBlanks = "    ";
  console::SelectList list;
  list.label = "Select Microservice (POD) Version";
  list.chosenCaption = "Version:";
  list.detailsTitle = "Deploy Detail";
  // One list row per version, in the same order and with none skipped, since ChoosePromoteVersion
  // relies on matching positions.
  for (const auto& v : versions)
    list.rows.push_back({v.Version, v.Version, v.Version,
                         {{"Version:", v.Version},
                          {"Environment:", v.Enviro},
                          {"Type:", v.Tipo},
                          {"Working:", v.Attivo},
                          {"Tag:", v.Tag, fourBlanks},
                          {"Merged:", v.Merged, fourBlanks},
                          {"Tag:", v.Tag, fourBlanks},  // the tag once more; Branch is not shown
                          {"Detail:", v.Detail}}});
  return list;
}

std::string ChoosePromoteVersion(const LoginRes& session, const std::string& istanza,
                                 const std::string& enviro, const std::string& cluster,
                                 choosers::Answers* answers) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = getApiHost() + "/api/v4/devops/promoteVersionList";
  request.headers = {{"Content-Type", "application/json"},
                     {"Accept", "application/json"},
                     {"Authorization", "Bearer " + session.Token}};
  request.body = versionListBody(cluster, session.Stage, enviro, istanza,
                                 choosers::firstTenant(session));
  const auto reply = net::send(request);
  // No usable response arrived, so there is no status or body to read; this must come before the
  // first reply.value().
  if (!reply.ok()) {
    io::out() << util::shownText(reply.error()) << "\n";
    exitProcess(0);
  }
  if (reply.value().status != 200) {
    io::out() << "Error " << reply.value().status << "\n" << net::shownBody(reply.value().body) << "\n";
    exitProcess(0);
  }
  std::vector<VersionModel> versions;
  // Converting a row may print a line about its build detail, so such lines appear before the
  // question.
  for (const auto& row : parseVersions(reply.value().body)) versions.push_back(toVersionModel(row));
  // Must precede the question: with no rows there would be no valid index into versions.
  if (versions.empty()) endWithoutVersions(enviro);
  return versions[choosers::answeredRow(versionSelectList(versions), answers,
                                        choosers::answer::kPodVersion, "version")]
      .Version;
}

}  // namespace vorla::jobs
