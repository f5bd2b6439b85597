#include "console/select_list.h"
#include "session/login.h"

namespace vorla {

size_t chooseTenant(const std::vector<Tenant>& tenants) {
  console::SelectList list;
  list.label = "Choose a Tenant";
  list.pageSize = 5;
  list.searchable = false;
  for (const auto& t : tenants) list.rows.push_back({t.Descrizione, t.Descrizione, t.Descrizione, {}});
  size_t chosen = console::selectFromList(list);
  return chosen < tenants.size() ? chosen : 0;
}

}  // namespace vorla
