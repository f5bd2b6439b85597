#include <optional>

#include "console/io.h"
#include "console/named_row.h"
#include "console/select_list.h"
#include "console/select_view.h"
#include "console/unanswered.h"
#include "session/login.h"

namespace vorla {

namespace {

console::SelectList tenantList(const std::vector<Tenant>& tenants) {
  console::SelectList list;
  list.label = "Choose a Tenant";
  list.pageSize = 5;
  list.searchable = false;
  for (const auto& t : tenants) list.rows.push_back({t.Descrizione, t.Descrizione, t.Descrizione, {}});
  return list;
}

}  // namespace

size_t chooseTenant(const std::vector<Tenant>& tenants) {
  const std::optional<size_t> chosen = console::selectUnlessEnded(tenantList(tenants));
  if (!chosen) console::endUnanswered("No tenant was chosen", "tenant");
  return *chosen < tenants.size() ? *chosen : 0;
}

size_t answeredTenant(const std::vector<Tenant>& tenants, TenantAnswer& answer) {
  size_t chosen = 0;
  if (answer.given) {
    const console::SelectList list = tenantList(tenants);
    chosen = console::namedRowOrEnd(list, "tenant", *answer.given);
    if (tenants.size() > 1) io::out() << console::chosenLine(list, chosen) << std::flush;
  } else {
    chosen = chooseTenant(tenants);
    answer.unrepeatable = console::sharedNameText(tenantList(tenants), "tenant", tenants[chosen].Descrizione);
  }
  answer.taken = tenants[chosen].Descrizione;
  return chosen;
}

}  // namespace vorla
