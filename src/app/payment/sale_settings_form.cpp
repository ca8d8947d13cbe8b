// The store's sale settings form: the payment feature's own form, drawn in the equipment tab.
// It is seeded from the store's saved settings when the store is entered; the sales keep those
// until the form is saved.
#include <imgui.h>

#include <array>
#include <optional>
#include <string_view>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"
#include "app/register/connection_rules.hpp"

namespace brovik::app {
namespace {

constexpr float kChoiceWidth = 360.0f;

template <class T, std::size_t N>
void optional_choice(const char* id, std::optional<T>& value, const std::array<T, N>& values,
                     std::string_view (*name)(std::optional<T>)) {
  ImGui::SetNextItemWidth(kChoiceWidth);
  if (!ImGui::BeginCombo(id, name(value).data())) return;
  for (T each : values)
    if (ImGui::Selectable(name(each).data(), value == each)) value = each;
  ImGui::EndCombo();
}

}  // namespace

void show_sale_settings(RetailApp& app) {
  SaleSettingsForm& form = payment_of(app).sale_settings_form;
  optional_choice("##checkout-sno", form.edited.system, kTaxSystems, tax_system_name);
  optional_choice("##checkout-vat", form.edited.vat, kVatRates, vat_rate_name);
  ImGui::Checkbox(text::card_prices_rub.data(), &form.edited.card_prices_rub);
  text(text::sale_goods_note, look::kWeakSmallWrapped);
  if (ImGui::Button(text::save_sale_settings.data())) save_sale_settings(app);
}

}  // namespace brovik::app
