#include "fiscal/sale.hpp"

#include <algorithm>

#include "fiscal/atol/atol_driver.hpp"
#include "fiscal/texts.hpp"
#include "fiscal/viki/viki_driver.hpp"
#include "model/code_points.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

constexpr std::size_t kMaxSerial = 32;

}  // namespace

Result<void, std::string> check_before_document(const Intent& intent, const DocumentStart& start, std::uint64_t now) {
  const auto& lines = intent.draft.lines;
  const bool priced =
      std::all_of(lines.begin(), lines.end(), [](const CartLine& l) { return l.product.reference_price_minor.has_value(); });
  const bool storage_ok = !start.storage_serial.empty() && start.storage_serial.size() <= kMaxSerial &&
                          all_ascii_digits(start.storage_serial);
  const bool ok = intent.settings.system && intent.settings.vat && priced && start.last_document < kMaxDocumentNumber &&
                  storage_ok && plausible_moment(now);
  if (!ok) return fail(std::string(text::register_no_valid_answer));
  return {};
}

SaleResult sell_on_device(const Intent& intent, const SaleRequest& request) {
  switch (intent.config.kind) {
    case FiscalKind::Atol: return atol_sale(intent, request);
    case FiscalKind::Dreamkas: return viki_sale(intent, request);
    case FiscalKind::Evotor:
    case FiscalKind::Shtrih: break;
  }
  return fail(std::string(text::sale_driver_not_available));
}

Result<Reconciliation, std::string> reconcile_on_device(const Intent& intent, const DocumentStart& recorded) {
  switch (intent.config.kind) {
    case FiscalKind::Atol: return atol_reconcile(intent, recorded);
    case FiscalKind::Dreamkas: return viki_reconcile(intent, recorded);
    case FiscalKind::Evotor:
    case FiscalKind::Shtrih: break;
  }
  return fail(std::string(text::sale_driver_not_available));
}

std::optional<SettleWait> unanswered_settle_wait(FiscalKind kind) {
  switch (kind) {
    case FiscalKind::Dreamkas: return viki_settle_wait();
    // The library's calls run inside the job's own process: a command it was given ends with
    // that process, so what the register shows once the process has gone is all it will ever
    // do for it. That holds only while the library drives the register itself; a register it
    // reached through a service or a queue of its own would need a wait here too.
    case FiscalKind::Atol:
    case FiscalKind::Evotor:
    case FiscalKind::Shtrih: break;
  }
  return std::nullopt;
}

}  // namespace brovik::fiscal
