/*
 * Takes a command from its parsed options to its implementation, with the steps in between chosen
 * by the row's prologue. The framed variants print the header, log in, then print the header again
 * with the footer, which needs the session. A failed workstation check or login ends the process,
 * so an implementation that needs a session never starts without one.
 */
#include "cli/prologue.h"

#include "cli/footer.h"
#include "cli/implementations.h"
#include "console/box.h"
#include "console/colors.h"
#include "console/header.h"
#include "console/interrupt_watcher.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "session/flag_map.h"

namespace vorla::cli {
namespace {

// Missing tools end the process with status 0 before any login.
void checkWorkstation(const CommandEnv& env) {
  std::ostream& out = io::out();
  out << "\nTesting your environment ... \n";
  const std::string missing = env.checkExecutable();
  if (!missing.empty()) {
    out << "\n\nYou have to install all missing components:\n\n" << missing << "\n\n";
    exitProcess(0);
  }
  out << "passed.\n\n";
}

// "-1" and an empty Err end the process; any other value goes on. The tenant
// given by name answers the login's tenant choice, which the answers record.
LoginRes logIn(const Options& options, const CommandEnv& env, choosers::Answers& answers) {
  // The login reports back through this object: it fills "taken" and "unrepeatable", which are
  // read after the call.
  TenantAnswer tenant{answers.takeGiven(choosers::answer::kTenant), "", ""};
  LoginRes res = env.login(options.Secret, options.Token, kClientVersion, options.Canary, Tenant{}, &tenant);
  // Both forms of failure are tested, so a result left at an empty Err cannot pass for a login.
  if (res.Err == "-1" || res.Err.empty()) {
    io::out() << "\n\n" << "Login Error " << " " << util::shownText(res.Desc) << "\nBye\n\n";
    exitProcess(1);
  }
  if (!tenant.taken.empty()) answers.recordAtLogin(choosers::answer::kTenant, tenant.taken);
  if (!tenant.unrepeatable.empty()) answers.noteUnrepeatable(tenant.unrepeatable);
  return res;
}

void printReviewBox() {
  const console::ColorTable& c = console::commandColors();
  console::WriteGraphixTop();
  console::WriteGraphixEmptyLine();
  io::out() << "*" << console::pad(20) << c.Yellow << "vorlasdk" << c.Reset << " - " << c.Blue
            << "Review" << c.Reset << console::pad(39) << "*\n";
  console::WriteGraphixEmptyLine();
  io::out() << "*" << console::pad(12) << c.White << " Review developer code" << c.Reset
            << console::pad(30) << "*\n";
  console::WriteGraphixEmptyLine();
  console::WriteGraphixBottom();
}

void runReview(const CommandSpec& spec, const Invocation& base, const CommandEnv& env) {
  printReviewBox();
  io::out() << "\nGrant your access\n\n\n";
  checkWorkstation(env);
  // The base is const, so the session goes into a copy. logIn works on the copy's answers, which
  // lets the implementation see what the login recorded.
  Invocation invocation = base;
  invocation.session = logIn(base.options, env, invocation.answers);
  env.implementation(spec, invocation);
}

void runWithPrologue(const CommandSpec& spec, const Invocation& base, const CommandEnv& env) {
  const Options& options = base.options;
  // Set before anything else because Footer later reads the "Canary" entry back through flagMap().
  setFlagMap({{"Canary", options.Canary}, {"Secret", options.Secret}, {"Token", options.Token}});
  // False only for TokenAware with a token given; an Always command keeps its header and footer
  // even then.
  const bool framed = spec.prologue != Prologue::TokenAware || options.Token.empty();
  const std::string title(spec.title), descr(spec.headerDescr);
  if (framed) console::Header(title, descr, kClientVersion);
  // Stands before the login so that missing tools are reported without asking for credentials
  // first.
  if (spec.prologue == Prologue::Workstation) checkWorkstation(env);
  Invocation invocation = base;
  invocation.session = logIn(options, env, invocation.answers);
  if (framed) {
    console::Header(title, descr, kClientVersion);
    Footer(invocation.session, flagMap());
    // Has to follow Footer directly, whose last line is left without its closing asterisk.
    console::WriteFinalLine();
    io::out() << "\n";
  }
  env.implementation(spec, invocation);
}

}  // namespace

CommandEnv realCommandEnv() {
  CommandEnv env;
  env.prepare = console::startInterruptWatcher;
  env.login = DoLogin;
  env.checkExecutable = CheckExecutable;
  env.implementation = [](const CommandSpec& spec, const Invocation& invocation) {
    spec.run(invocation);
  };
  return env;
}

void runCommand(const CommandSpec& spec, const Options& options,
                const std::vector<std::string>& args, const CommandEnv& env,
                choosers::Answers answers) {
  // The hook may be left empty, and calling an empty std::function would throw.
  if (env.prepare) env.prepare();
  const Invocation base{LoginRes{}, options, args, std::move(answers)};
  switch (spec.prologue) {
    // The implementation receives the base as it is, with a default-constructed session.
    case Prologue::None: env.implementation(spec, base); break;
    case Prologue::Review: runReview(spec, base, env); break;
    // Covers Always, TokenAware and Workstation, and would also take in a newly added prologue.
    default: runWithPrologue(spec, base, env); break;
  }
  // Without a status, control returns to the caller if the implementation returns.
  if (spec.exitStatus) exitProcess(*spec.exitStatus);
}

}  // namespace vorla::cli
