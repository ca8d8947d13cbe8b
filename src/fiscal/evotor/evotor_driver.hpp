#pragma once
// The Evotor register working as an external fiscal registrar, reached over plain HTTP at its
// configured IPv4 address on the local network, port 54345: each command an XML text with its
// number in the header "x-method-id", each reply an XML document whose root element carries
// the result. Shift commands and the status only. Each call builds its own client and drops
// it on return; every request is cut to what is left of the job's budget.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "fiscal/device_http.hpp"
#include "fiscal/evotor/device_xml.hpp"
#include "fiscal/shift.hpp"
#include "model/register_records.hpp"
#include "platform/http_client.hpp"

namespace brovik::fiscal {

inline constexpr std::uint16_t kEvotorPort = 54345;

// The command numbers of "x-method-id".
enum class EvotorCommand { Status = 5, OpenShift = 6, CloseShift = 4 };

// Checks the host again (the device text, or the Evotor address text outside the local
// ranges), sends the command and returns the reply's body, or the device text.
Result<std::string, std::string> evotor_request(platform::HttpClient& client, std::string_view host,
                                                EvotorCommand command, std::string_view body, Delivery* delivery);

// Success when the root element's "code" is exactly "0", else the device text.
Result<void, std::string> check_evotor_result(const XmlRoot& reply);

// The register's state from a status reply: "factoryNumber" present (the device text) and equal
// to `serial` (the serial mismatch text), the shift from "sessionState", pending false.
Result<State, std::string> parse_evotor_info(std::string_view serial, std::string_view reply);

// The body of a shift command: the configured cashier and INN, escaped.
std::string evotor_cashier_body(const Config& config);

ShiftResult evotor_job(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command);

}  // namespace brovik::fiscal
