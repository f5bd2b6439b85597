// The devops protocol as the server speaks it: every field of every message
// that the program exchanges (name, number, type, repetition), the methods with
// their streaming kinds, and a wire round trip of each message.
#include <gtest/gtest.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include <map>
#include <set>

#include "pb/qzToolService.pb.h"
#include "pb/qzToolStreamService.pb.h"

namespace {
namespace gp = google::protobuf;

// One expected field. The rows drive two tests: the first checks each row and counts the rows per
// message, the second takes its list of messages from them. A message that is added here therefore
// needs all its fields, or the count fails.
struct FieldRow {
  // Name without the package; messageType puts "pb." in front.
  const char* message;
  const char* field;
  // The number identifies the field on the wire, where names are not sent. Changing it breaks the
  // exchange with the server even if everything still compiles.
  int number;
  // Compared with what typeOf returns, for example "int64" for marketdec and "sprintBranch" for
  // currentSprintBranchMs.
  const char* type;  // proto scalar type name, or the message type's name
  bool repeated;
};

// "Tenant" is the message the server calls tenant: the C++ classes need it
// capitalised (a class cannot have a member of its own name); wire and JSON
// are unaffected.
const FieldRow kFields[] = {
    {"getLoginRequest", "login", 1, "string", false},
    {"getLoginRequest", "password", 2, "string", false},
    {"getLoginRequest", "version", 3, "string", false},
    {"getLoginRequest", "token", 4, "string", false},
    {"getLoginRequest", "dominio", 5, "string", false},
    {"getLoginRequest", "tenant", 6, "string", false},
    {"getLoginRequest", "enviro", 7, "string", false},
    {"getLoginReply", "err", 1, "string", false},
    {"getLoginReply", "desc", 2, "string", false},
    {"getLoginReply", "token", 3, "string", false},
    {"getLoginReply", "login", 4, "string", false},
    {"getLoginReply", "marketdec", 5, "int64", false},
    {"getLoginReply", "team", 6, "string", false},
    {"getLoginReply", "stage", 7, "string", false},
    {"getLoginReply", "nome", 8, "string", false},
    {"getLoginReply", "email", 9, "string", false},
    {"getLoginReply", "currentSprintBranchMs", 10, "sprintBranch", false},
    {"getLoginReply", "currentSprintBranchMono", 11, "sprintBranch", false},
    {"getLoginReply", "profile", 12, "string", false},
    {"getLoginReply", "version", 13, "string", false},
    {"getLoginReply", "gruppo", 14, "string", false},
    {"getLoginReply", "clusterDomain", 15, "string", false},
    {"getLoginReply", "gkeProjectID", 16, "string", false},
    {"getLoginReply", "environment", 17, "string", false},
    {"getLoginReply", "refappCustomer", 18, "string", false},
    {"getLoginReply", "networkRegion", 19, "string", false},
    {"getLoginReply", "telegramKey", 20, "string", false},
    {"getLoginReply", "TelegramID", 21, "string", false},
    {"getLoginReply", "coreApiVersion", 22, "string", false},
    {"getLoginReply", "coreApiPort", 23, "string", false},
    {"getLoginReply", "coreAccessToken", 24, "string", false},
    {"getLoginReply", "atlassianHost", 25, "string", false},
    {"getLoginReply", "atlassianUser", 26, "string", false},
    {"getLoginReply", "atlassianToken", 27, "string", false},
    {"getLoginReply", "apiHostGit", 28, "string", false},
    {"getLoginReply", "urlGit", 29, "string", false},
    {"getLoginReply", "userGit", 30, "string", false},
    {"getLoginReply", "tokenGit", 31, "string", false},
    {"getLoginReply", "workspaceGit", 32, "string", false},
    {"getLoginReply", "projectGit", 33, "string", false},
    {"getLoginReply", "typeGit", 34, "string", false},
    {"getLoginReply", "coreGkeProject", 35, "string", false},
    {"getLoginReply", "coreGkeUrl", 36, "string", false},
    {"getLoginReply", "coreApiDominio", 37, "string", false},
    {"getLoginReply", "tenants", 38, "Tenant", true},
    {"sprintBranch", "branch", 1, "string", false},
    {"sprintBranch", "tipo", 2, "string", false},
    {"sprintBranch", "data", 3, "string", false},
    {"Tenant", "tenant", 1, "string", false},
    {"Tenant", "master", 2, "string", false},
    {"Tenant", "descrizione", 3, "string", false},
    {"getClusterListRequest", "token", 1, "string", false},
    {"getClusterListReply", "clusters", 1, "clusters", true},
    {"clusters", "cluster", 1, "string", false},
    {"clusters", "customer", 2, "string", false},
    {"clusters", "profile", 3, "int32", false},
    {"clusters", "profileDescr", 4, "string", false},
    {"clusters", "clusterDescr", 5, "string", false},
    {"clusters", "dominioProd", 6, "string", false},
    {"clusters", "dominioStage", 7, "string", false},
    {"clusters", "accessToken", 8, "string", false},
    {"clusters", "ambiente", 9, "int32", false},
    {"clusters", "refappCustomerID", 10, "string", false},
    {"clusters", "clusterApi", 11, "string", false},
    {"clusters", "clusterToken", 12, "string", false},
    {"getMicroserviceListRequest", "token", 1, "string", false},
    {"getMicroserviceListRequest", "clusterNome", 2, "string", false},
    {"getMicroserviceListRequest", "clusterProfileDescr", 3, "string", false},
    {"getMicroserviceListRequest", "clusterProfile", 4, "int32", false},
    {"getMicroserviceListRequest", "swAction", 5, "string", false},
    {"getMicroserviceListRequest", "swRefapp", 6, "bool", false},
    {"getMicroserviceListReply", "microservices", 1, "microservices", true},
    {"microservices", "nome", 1, "string", false},
    {"microservices", "microserv", 2, "string", false},
    {"microservices", "cluster", 3, "string", false},
    {"microservices", "projectID", 4, "string", false},
    {"microservices", "descr", 5, "string", false},
    {"microservices", "group", 6, "string", false},
    {"microservices", "nomeRefapp", 7, "string", false},
    {"microservices", "clusters", 8, "clusters", true},
    {"getCurrentSprintBranchRequest", "gruppo", 1, "string", false},
    {"getCurrentSprintBranchRequest", "token", 2, "string", false},
    {"getCurrentSprintBranchReply", "currentSprintBranchMs", 1, "sprintBranch", false},
    {"getCurrentSprintBranchReply", "currentSprintBranchMono", 2, "sprintBranch", false},
    {"getCurrentSprintBranchReply", "team", 3, "string", false},
    {"getEnvironListRequest", "cluster", 1, "string", false},
    {"getEnvironListRequest", "tenant", 2, "string", false},
    {"getEnvironListRequest", "stage", 3, "string", false},
    {"getEnvironListReply", "environLists", 1, "environList", true},
    {"environList", "codiceEnv", 1, "string", false},
    {"environList", "namespace", 2, "string", false},
    {"environList", "descEnv", 3, "string", false},
    {"environList", "swBuild", 4, "string", false},
    {"environList", "swProdStage", 5, "string", false},
    {"environList", "envVariables", 6, "string", false},
    {"getDockerListRequest", "token", 1, "string", false},
    {"getDockerListRequest", "branch", 2, "string", false},
    {"getDockerListRequest", "microservice", 3, "string", false},
    {"getDockerListRequest", "tenant", 4, "string", false},
    {"getDockerListReply", "Dockers", 1, "docker", true},
    {"docker", "nome", 1, "string", false},
    {"docker", "gitRepo", 2, "string", false},
    {"docker", "descrizione", 3, "string", false},
    {"tagListDockerRequest", "docker", 1, "string", false},
    {"tagListDockerRequest", "tenant", 2, "string", false},
    {"tagListDockerReply", "tagListDetails", 1, "tagListDetail", true},
    {"tagListDetail", "name", 1, "string", false},
    {"tagListDetail", "releaseNote", 2, "string", false},
    {"tagListDetail", "tipo", 3, "string", false},
    {"tagListDetail", "build", 4, "string", false},
    {"tagListDetail", "sprint", 5, "string", false},
    {"tagListDetail", "team", 6, "string", false},
    {"TagQualityRequest", "microservice", 1, "string", false},
    {"TagQualityRequest", "monolith", 2, "string", false},
    {"TagQualityRequest", "tenant", 3, "string", false},
    {"TagQualityRequest", "cluster", 4, "string", false},
    {"TagQualityReplay", "tags", 1, "TagQualityArr", true},
    {"TagQualityArr", "tag", 1, "string", false},
    {"TagQualityArr", "istanza", 2, "string", false},
    {"TagQualityArr", "versione", 3, "string", false},
    {"TagQualityArr", "gitRepo", 4, "string", false},
    {"TagQualityArr", "docker", 5, "string", false},
    {"PipelineListRequest", "gruppo", 1, "string", false},
    {"PipelineListRequest", "swBuild", 2, "string", false},
    {"PipelineListRequest", "enviro", 3, "string", false},
    {"PipelineListRequest", "tenant", 4, "string", false},
    {"PipelineListReplay", "pipelines", 1, "pipeline", true},
    {"pipeline", "code", 1, "string", false},
    {"pipeline", "description", 2, "string", false},
    {"EnvironmentStatusRequest", "cluster", 1, "string", false},
    {"EnvironmentStatusRequest", "microservice", 2, "string", false},
    {"EnvironmentStatusRequest", "enviro", 3, "string", false},
    {"EnvironmentStatusRequest", "customer", 4, "string", false},
    {"EnvironmentStatusRequest", "user", 5, "string", false},
    {"EnvironmentStatusRequest", "action", 6, "string", false},
    {"EnvironmentStatusRequest", "tenant", 7, "string", false},
    {"EnvironmentStatusReplay", "status", 1, "string", false},
    {"EnvironmentStatusReplay", "log", 2, "string", false},
    {"podLogStreamRequest", "cluster", 1, "string", false},
    {"podLogStreamRequest", "enviro", 2, "string", false},
    {"podLogStreamRequest", "team", 3, "string", false},
    {"podLogStreamRequest", "microservice", 4, "string", false},
    {"podLogStreamRequest", "tenant", 5, "string", false},
    {"podLogStreamRequest", "docker", 6, "string", false},
    {"podLogStreamRequest", "kill", 7, "string", false},
    {"podLogStreamResponse", "log", 1, "string", false},
    {"podLogStreamResponse", "error", 2, "int32", false},
    {"getSprintOpsStartRequest", "team", 1, "string", false},
    {"getSprintOpsStartRequest", "operation", 2, "string", false},
    {"getSprintOpsStartRequest", "versionToPromote", 3, "string", false},
    {"getSprintOpsStartRequest", "micro", 4, "string", false},
    {"getSprintOpsStartRequest", "user", 5, "string", false},
    {"getSprintOpsStartRequest", "token", 6, "string", false},
    {"getSprintOpsStartRequest", "gruppo", 7, "string", false},
    {"getSprintOpsStartRequest", "email", 8, "string", false},
    {"getSprintOpsStartRequest", "tenant", 9, "string", false},
    {"getSprintOpsStartRequest", "telegramKey", 10, "string", false},
    {"getSprintOpsStartRequest", "TelegramID", 11, "string", false},
    {"getSprintOpsStartRequest", "apiHostGit", 12, "string", false},
    {"getSprintOpsStartRequest", "urlGit", 13, "string", false},
    {"getSprintOpsStartRequest", "userGit", 14, "string", false},
    {"getSprintOpsStartRequest", "tokenGit", 15, "string", false},
    {"getSprintOpsStartRequest", "projectGit", 16, "string", false},
    {"getSprintOpsStartReply", "log", 1, "string", false},
};

// Looks in the pool of the message types compiled into this program and gives null for an unknown
// name. The first test asserts on that before it uses the result.
const gp::Descriptor* messageType(const std::string& name) {
  return gp::DescriptorPool::generated_pool()->FindMessageTypeByName("pb." + name);
}

std::string typeOf(const gp::FieldDescriptor* f) {
  // For a message field type_name() says just "message", which would let any message type pass, so
  // the name of the message type is taken instead. It comes without the package, as in the table.
  return f->type() == gp::FieldDescriptor::TYPE_MESSAGE ? f->message_type()->name() : f->type_name();
}

// Compares in both directions: the first loop finds table rows that the schema lacks or defines
// differently, the second finds schema fields that the table lacks.
TEST(DevopsSchema, EveryFieldHasItsNameNumberTypeAndRepetition) {
  // Rows seen so far for each message, to be compared with the size of the real message at the
  // end.
  std::map<std::string, int> perMessage;
  for (const auto& row : kFields) {
    // Adds the row, such as getLoginReply.marketdec, to each failure reported in this turn of the
    // loop, as the checks below do not name it.
    SCOPED_TRACE(std::string(row.message) + "." + row.field);
    const gp::Descriptor* d = messageType(row.message);
    // An assertion leaves the whole test, so a missing message stops the walk here and the null
    // pointer is not dereferenced.
    ASSERT_NE(d, nullptr);
    // The lookup is case sensitive: TelegramID and Dockers are found only with their capitals.
    const gp::FieldDescriptor* f = d->FindFieldByName(row.field);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->number(), row.number);
    // typeOf returns a std::string, so this compares the text and not two pointers.
    EXPECT_EQ(typeOf(f), row.type);
    EXPECT_EQ(f->is_repeated(), row.repeated);
    // Message fields always track presence, so they are exempt. A scalar has it when it is marked
    // optional, sits in a oneof or comes from a proto2 file. Plain proto3 scalars do not: an unset
    // string and an empty one look the same and neither is sent.
    EXPECT_FALSE(f->has_presence() && f->type() != gp::FieldDescriptor::TYPE_MESSAGE)
        << "scalar fields are plain proto3 fields";
    // Reached only when both lookups succeeded, so each name in the map is known to the pool and
    // the loop below can use its descriptor without a null check.
    ++perMessage[row.message];
  }
  for (const auto& [name, count] : perMessage) {
    // docker has three rows, for example. If the schema gained a fourth field, 4 would be compared
    // with 3 and the message reported. An expectation, not an assertion, so that all messages are
    // gone through.
    EXPECT_EQ(messageType(name)->field_count(), count) << name << " has fields beyond the table";
  }
}

// The generated C++ accessors are all lower case, so set_telegramid says nothing about the
// spelling in JSON. Only the printed text shows it, which is why the name is checked there for
// both messages that carry the field.
TEST(DevopsSchema, TelegramIdKeepsItsCapitalsInJson) {
  pb::getLoginReply login;
  login.set_telegramid("42");
  login.set_telegramkey("k");
  pb::getSprintOpsStartRequest ops;
  ops.set_telegramid("42");
  // The two messages have different classes, so the list holds pointers to their common base.
  // Naming its type is needed because the compiler cannot deduce one from two different pointer
  // types.
  for (const gp::Message* m : std::initializer_list<const gp::Message*>{&login, &ops}) {
    std::string json;
    gp::util::JsonPrintOptions options;
    // Prints the names as the schema spells them, where the default is the lowerCamelCase form.
    options.preserve_proto_field_names = true;
    ASSERT_TRUE(gp::util::MessageToJsonString(*m, &json, options).ok());
    // The quotes are part of the search, so the whole name must match and the value must be
    // printed as a string. The printer adds no space after the colon unless it is asked to.
    EXPECT_NE(json.find("\"TelegramID\":\"42\""), std::string::npos) << json;
  }
}

// Fills every field with a value of its own, so a swapped number or type
// would not survive the trip.
void fill(gp::Message& m, int depth) {
  // Works through reflection, so one function fills every message without knowing its class, and a
  // field added to the schema is filled too.
  const gp::Reflection* r = m.GetReflection();
  const gp::Descriptor* d = m.GetDescriptor();
  // The index follows the order of declaration and is not the field number.
  for (int i = 0; i < d->field_count(); ++i) {
    const gp::FieldDescriptor* f = d->field(i);
    // Name and number together make the text distinct within a message: in sprintBranch, branch
    // gets "branch-1" and tipo gets "tipo-2".
    std::string text = std::string(f->name()) + "-" + std::to_string(f->number());
    // The LL suffix makes the product 64 bits wide, which the shift in the int64 case needs.
    auto seed = f->number() * 1000003LL;
    switch (f->cpp_type()) {
      case gp::FieldDescriptor::CPPTYPE_STRING:
        // Reflection treats a Set call on a repeated field as a fatal error, hence the choice. The
        // number and bool cases below use Set alone, so they rely on such fields being single, as
        // they are in the table.
        f->is_repeated() ? r->AddString(&m, f, text) : r->SetString(&m, f, text);
        break;
      case gp::FieldDescriptor::CPPTYPE_INT64:
        // For marketdec, number 5, the seed is 5000015 and the shifted value 5242895728640. That
        // needs more than 32 bits, so a field cut to int32 would not come back equal.
        r->SetInt64(&m, f, seed << 20);
        break;
      case gp::FieldDescriptor::CPPTYPE_INT32:
        // Negative, so that the sign has to survive as well: profile in clusters, number 3, gets
        // -3.
        r->SetInt32(&m, f, -static_cast<int32_t>(f->number()));
        break;
      case gp::FieldDescriptor::CPPTYPE_BOOL:
        // False is the default and would not be sent at all, so only true tests the field.
        r->SetBool(&m, f, true);
        break;
      case gp::FieldDescriptor::CPPTYPE_MESSAGE:
        // Stops the recursion, which would not end for a message that contains itself. Two levels
        // suffice for the table's deepest chain: getMicroserviceListReply at depth 0 holds
        // microservices at 1, and these hold clusters at 2, which have scalar fields only. A
        // deeper chain would be left unfilled without a failure.
        if (depth < 2) {
          // Both calls create the inner message inside m, which keeps ownership, so nothing has to
          // be freed here.
          fill(f->is_repeated() ? *r->AddMessage(&m, f) : *r->MutableMessage(&m, f), depth + 1);
          // A second entry shows that the repetition is kept. A getMicroserviceListReply thus
          // carries two microservices with two clusters each, four clusters in all.
          if (f->is_repeated()) fill(*r->AddMessage(&m, f), depth + 1);
        }
        break;
      default:
        // FAIL returns from this function only, which must be void for that, and marks the running
        // test as failed. A schema that starts to use another type, such as double or an enum,
        // needs a case of its own above.
        FAIL() << "unexpected type of " << f->full_name();
    }
  }
}

TEST(DevopsSchema, EveryMessageSurvivesTheWire) {
  std::set<std::string> names;
  // The set reduces the rows to one entry per message, so each message makes the trip once.
  for (const auto& row : kFields) names.insert(row.message);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // The factory hands out the default instance of the generated class and keeps ownership of it.
    // New() makes separate objects of the same class, and those belong to the caller.
    const gp::Message* prototype = gp::MessageFactory::generated_factory()->GetPrototype(messageType(name));
    std::unique_ptr<gp::Message> sent(prototype->New());
    std::unique_ptr<gp::Message> received(prototype->New());
    fill(*sent, 0);
    // Parsing fails on malformed bytes, and the assertion then skips comparisons that would mean
    // nothing.
    ASSERT_TRUE(received->ParseFromString(sent->SerializeAsString()));
    // Compares field by field, including nested messages and the order of repeated entries.
    EXPECT_TRUE(gp::util::MessageDifferencer::Equals(*sent, *received));
    // Bytes that match no field are kept as unknown instead of failing the parse, so they have to
    // be counted. This looks at the outer message only.
    EXPECT_EQ(received->GetReflection()->GetUnknownFields(*received).field_count(), 0);
  }
}

// One expected method. Unlike the fields, the methods are not counted, so a service may offer more
// than the table lists.
struct MethodRow {
  // Without the package, which the test puts in front for the lookup.
  const char* service;
  const char* method;
  const char* request;
  // Some reply types end in Replay and others in Reply. The names are compared as they stand, so
  // evening them out here would fail the test.
  const char* reply;
  // Together with the next field this gives the kind of call: both false is one request and one
  // reply, both true, as for PodLog, lets the two sides stream at once, and SprintOpsStart streams
  // only from the server. The kind also decides the signature of the generated stub, so a change
  // reaches the calling code.
  bool clientStreaming;
  bool serverStreaming;
};

const MethodRow kMethods[] = {
    {"qzToolService", "Login", "getLoginRequest", "getLoginReply", false, false},
    {"qzToolService", "ClusterList", "getClusterListRequest", "getClusterListReply", false, false},
    {"qzToolService", "MicroserviceList", "getMicroserviceListRequest", "getMicroserviceListReply", false, false},
    {"qzToolService", "CurrentSprintBranch", "getCurrentSprintBranchRequest", "getCurrentSprintBranchReply", false, false},
    {"qzToolService", "EnvironList", "getEnvironListRequest", "getEnvironListReply", false, false},
    {"qzToolService", "DockerList", "getDockerListRequest", "getDockerListReply", false, false},
    {"qzToolService", "TagListDocker", "tagListDockerRequest", "tagListDockerReply", false, false},
    {"qzToolService", "TagQuality", "TagQualityRequest", "TagQualityReplay", false, false},
    {"qzToolService", "PipelineList", "PipelineListRequest", "PipelineListReplay", false, false},
    {"qzToolService", "EnvironmentStatus", "EnvironmentStatusRequest", "EnvironmentStatusReplay", false, false},
    {"qzToolStreamService", "PodLog", "podLogStreamRequest", "podLogStreamResponse", true, true},
    {"qzToolStreamService", "SprintOpsStart", "getSprintOpsStartRequest", "getSprintOpsStartReply", false, true},
};

// Request and reply are compared by name only, since the field tests above already cover what the
// messages contain.
TEST(DevopsSchema, CalledMethodsHaveTheirMessagesAndStreamingKinds) {
  for (const auto& row : kMethods) {
    SCOPED_TRACE(std::string(row.service) + "/" + row.method);
    // The pool wants the full name, "pb.qzToolService" for example, and gives null for an unknown
    // one.
    const gp::ServiceDescriptor* s =
        gp::DescriptorPool::generated_pool()->FindServiceByName(std::string("pb.") + row.service);
    ASSERT_NE(s, nullptr);
    // Within a service the short method name is enough. The result is null when the method is
    // missing, so it is asserted before the checks below use it.
    const gp::MethodDescriptor* m = s->FindMethodByName(row.method);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->input_type()->name(), row.request);
    EXPECT_EQ(m->output_type()->name(), row.reply);
    EXPECT_EQ(m->client_streaming(), row.clientStreaming);
    EXPECT_EQ(m->server_streaming(), row.serverStreaming);
  }
}

}  // namespace
