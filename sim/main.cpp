// platform-sim: plays the platform's devops server (gRPC) and REST API on
// loopback for tests and try-outs. Prints one JSON line with the ports it
// listens on once it is ready; ends on SIGTERM or SIGINT.
//
//   --data FILE          data file (see sample-data.json)
//   --grpc-port N        devops server port (default 30002; 0 = any free port)
//   --http-port N        REST API over HTTP (off unless given; 0 = any free port)
//   --https-port N       REST API over HTTPS (off unless given; 0 = any free port)
//   --cert F --key F     TLS identity; without them a self-signed one is made
//   --cert-out FILE      writes the certificate (PEM) to trust, e.g. as VORLA_CA_BUNDLE
//   --record FILE        appends every request received as a JSON line
//   --fail-grpc M=CODE[:MSG]  method M answers with status CODE
//   --break-stream M=N   stream method M breaks after N messages
//   --fail-rest PATH=KIND     REST path answers 401, 500, garbage or empty; or as a hostile
//                             server (500): huge:BYTES, echo (the request) or escapes
//   --refuse-login       every login is refused with err "-1"
//   --no-grpc            do not serve gRPC at all (connection refused)
//   --grpc-tls           serve gRPC over TLS with the TLS identity (see --cert)
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "chat_api.h"
#include "devops_service.h"
#include "host_common.h"
#include "identity_api.h"
#include "rest_api.h"
#include "tls_cert.h"
#include "tool_site.h"

namespace {
using sim::json;

struct Options {
  std::string data, record, cert, key, certOut;
  int grpcPort = 30002, httpPort = -1, httpsPort = -1;
  bool noGrpc = false, refuseLogin = false, grpcTls = false;
  std::vector<std::pair<std::string, std::string>> faults;  // (flag, value)
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value for " + a);
      return argv[++i];
    };
    if (a == "--data") o.data = next();
    else if (a == "--record") o.record = next();
    else if (a == "--cert") o.cert = next();
    else if (a == "--key") o.key = next();
    else if (a == "--cert-out") o.certOut = next();
    else if (a == "--grpc-port") o.grpcPort = std::stoi(next());
    else if (a == "--http-port") o.httpPort = std::stoi(next());
    else if (a == "--https-port") o.httpsPort = std::stoi(next());
    else if (a == "--no-grpc") o.noGrpc = true;
    else if (a == "--grpc-tls") o.grpcTls = true;
    else if (a == "--refuse-login") o.refuseLogin = true;
    else if (a == "--fail-grpc" || a == "--break-stream" || a == "--fail-rest") o.faults.emplace_back(a, next());
    else throw std::runtime_error("unknown option " + a);
  }
  return o;
}

json loadData(const std::string& path) {
  if (path.empty()) return json::object();
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return json::parse(in, nullptr, true, /*ignore_comments=*/true);
}

void applyFaults(const Options& o, sim::SimState& state) {
  for (const auto& [flag, value] : o.faults) {
    size_t eq = value.find('=');
    if (eq == std::string::npos) throw std::runtime_error(flag + " wants NAME=VALUE");
    std::string name = value.substr(0, eq), arg = value.substr(eq + 1);
    if (flag == "--fail-grpc") {
      size_t colon = arg.find(':');
      json f{{"code", std::stoi(arg.substr(0, colon))}};
      if (colon != std::string::npos) f["message"] = arg.substr(colon + 1);
      state.addFault("grpc", name, f);
    } else if (flag == "--break-stream") {
      state.addFault("breakStream", name, std::stoi(arg));
    } else {
      state.addFault("rest", name, arg);
    }
  }
}

// Binds on loopback; port 0 picks a free one. Returns the bound port or -1.
int bindHttp(httplib::Server& server, int port) {
  if (port == 0) return server.bind_to_any_port("127.0.0.1");
  return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Signals are taken by sigwait below; every thread started later inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    Options o = parse(argc, argv);
    json data = loadData(o.data);
    if (o.refuseLogin) {
      for (auto& u : data["users"]) u["refuse"] = true;
    }
    sim::SimState state(std::move(data), o.record);
    applyFaults(o, state);

    sim::QzToolService service(state);
    sim::QzToolStreamService streams(state);
    sim::TlsIdentity identity;
    if (o.httpsPort >= 0 || o.grpcTls) {
      identity = o.cert.empty() ? sim::makeSelfSigned() : sim::loadIdentity(o.cert, o.key);
      if (!o.certOut.empty()) std::ofstream(o.certOut) << identity.certPem;
    }
    std::unique_ptr<grpc::Server> grpcServer;
    int grpcPort = -1;
    if (!o.noGrpc) {
      grpc::ServerBuilder builder;
      grpc::SslServerCredentialsOptions tls;
      tls.pem_key_cert_pairs.push_back({identity.keyPem, identity.certPem});
      builder.AddListeningPort("127.0.0.1:" + std::to_string(o.grpcPort),
                               o.grpcTls ? grpc::SslServerCredentials(tls) : grpc::InsecureServerCredentials(),
                               &grpcPort);
      builder.RegisterService(&service);
      builder.RegisterService(&streams);
      grpcServer = builder.BuildAndStart();
      if (!grpcServer || grpcPort <= 0) throw std::runtime_error("cannot listen on gRPC port " + std::to_string(o.grpcPort));
    }

    httplib::Server http;
    sim::addRestApi(http, state);
    sim::addChatApi(http, state);
    sim::addToolSite(http, state);
    sim::addSourceControlHosts(http, state);
    int httpPort = o.httpPort >= 0 ? bindHttp(http, o.httpPort) : -1;
    if (o.httpPort >= 0 && httpPort < 0) throw std::runtime_error("cannot listen on HTTP port");

    std::unique_ptr<httplib::SSLServer> https;
    int httpsPort = -1;
    if (o.httpsPort >= 0) {
      https = std::make_unique<httplib::SSLServer>(identity.cert, identity.key);
      sim::addRestApi(*https, state);
      sim::addChatApi(*https, state);
      sim::addIdentityApi(*https, state);
      sim::addSourceControlHosts(*https, state);
      httpsPort = bindHttp(*https, o.httpsPort);
      if (httpsPort < 0) throw std::runtime_error("cannot listen on HTTPS port");
    }

    std::thread httpThread, httpsThread;
    if (httpPort > 0) httpThread = std::thread([&] { http.listen_after_bind(); });
    if (https) httpsThread = std::thread([&] { https->listen_after_bind(); });
    // stop() leaves alone a server whose accept loop has not started yet, so a
    // stop signal right after "ready" would wait for its thread forever.
    const auto waitUntilRunning = [](const httplib::Server& server) {
      while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    if (httpThread.joinable()) waitUntilRunning(http);
    if (httpsThread.joinable()) waitUntilRunning(*https);

    std::cout << json{{"ready", true}, {"grpc", grpcPort}, {"http", httpPort}, {"https", httpsPort}}.dump()
              << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);

    streams.releaseHeldStreams();
    if (grpcServer) grpcServer->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(100));
    http.stop();
    if (https) https->stop();
    if (httpThread.joinable()) httpThread.join();
    if (httpsThread.joinable()) httpsThread.join();
    https.reset();
    if (identity.cert) X509_free(identity.cert);
    if (identity.key) EVP_PKEY_free(identity.key);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "platform-sim: " << e.what() << "\n";
    return 2;
  }
}
