#include "fiscal/evotor/evotor_driver.hpp"

#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

Failure<std::string> evotor_failure(std::string_view text) { return fail(std::string(text)); }

constexpr std::string_view kStatusBody = R"(<getInfo state="true"/>)";

ShiftState session_state(const std::string* value) {
  if (value == nullptr) return ShiftState::Unknown;
  if (*value == "0") return ShiftState::Closed;
  if (*value == "1") return ShiftState::Open;
  if (*value == "2") return ShiftState::Expired;
  return ShiftState::Unknown;
}

// The reply's "factoryNumber": present, and the configured one.
Result<std::string, std::string> factory_number(const XmlRoot& reply, std::string_view serial) {
  const std::string* number = reply.attribute("factoryNumber");
  if (number == nullptr) return evotor_failure(text::register_no_valid_answer);
  if (*number != serial) return evotor_failure(text::register_serial_mismatch);
  return *number;
}

}  // namespace

Result<std::string, std::string> evotor_request(platform::HttpClient& client, std::string_view host,
                                                EvotorCommand command, std::string_view body, Delivery* delivery) {
  Config config;
  config.host = std::string(host);
  auto address = check_evotor_address(config);
  if (!address) return fail(std::move(address).error());
  platform::HttpRequest request;
  request.method = platform::HttpMethod::Post;
  // The address written out again from its four numbers, never the configured text itself.
  request.url = "http://" + std::to_string((*address)[0]) + "." + std::to_string((*address)[1]) + "." +
                std::to_string((*address)[2]) + "." + std::to_string((*address)[3]) + ":" +
                std::to_string(kEvotorPort) + "/";
  request.headers.push_back({"x-method-id", Secret(std::to_string(static_cast<int>(command)))});
  request.headers.push_back({"Content-Type", Secret(std::string_view("application/xml; charset=utf-8"))});
  request.body = Secret(body);
  return exchange_with_device(client, std::move(request), delivery);
}

Result<void, std::string> check_evotor_result(const XmlRoot& reply) {
  const std::string* code = reply.attribute("code");
  if (code == nullptr || *code != "0") return evotor_failure(text::register_no_valid_answer);
  return {};
}

Result<State, std::string> parse_evotor_info(std::string_view serial, std::string_view reply) {
  auto root = parse_device_xml(reply);
  if (!root) return fail(std::move(root).error());
  if (auto ok = check_evotor_result(*root); !ok) return fail(std::move(ok).error());
  auto number = factory_number(*root, serial);
  if (!number) return fail(std::move(number).error());
  return State{std::move(*number), session_state(root->attribute("sessionState")), false};
}

std::string evotor_cashier_body(const Config& config) {
  return "<cashier name=\"" + xml_escape(config.cashier) + "\" inn=\"" + xml_escape(config.cashier_inn) + "\"/>";
}

ShiftResult evotor_job(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command) {
  auto client = build_device_client();
  if (!client) return refused(client.error());
  const Config& config = job.config;
  const auto status = [&]() -> Result<State, std::string> {
    if (budget.spent()) return evotor_failure(text::register_no_valid_answer);
    Delivery delivery{budget.left()};
    auto reply = evotor_request(*client, config.host, EvotorCommand::Status, kStatusBody, &delivery);
    if (!reply) return fail(std::move(reply).error());
    return parse_evotor_info(config.serial, *reply);
  };
  return run_shift_job(job.operation, budget, status, before_command, [&]() -> Result<void, ShiftFailure> {
    Delivery delivery{budget.left()};
    const EvotorCommand command =
        job.operation == FiscalOperation::OpenShift ? EvotorCommand::OpenShift : EvotorCommand::CloseShift;
    auto reply = evotor_request(*client, config.host, command, evotor_cashier_body(config), &delivery);
    if (!reply) return fail(ShiftFailure{std::move(reply).error(), !delivery.never_sent});
    // A reply without the register's number may still come after a shift that changed: the
    // status read next is not reached, and the command stays unconfirmed.
    auto root = parse_device_xml(*reply);
    if (!root) return unconfirmed(root.error());
    if (auto ok = check_evotor_result(*root); !ok) return unconfirmed(ok.error());
    if (auto number = factory_number(*root, config.serial); !number) return unconfirmed(number.error());
    return {};
  });
}

}  // namespace brovik::fiscal
