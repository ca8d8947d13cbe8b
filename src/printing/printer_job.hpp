#pragma once
// Everything that touches the system's printers runs in the short-lived "--printer-job"
// child: listing the printers and printing a label PDF. The parent writes one `DeviceJob`,
// waits up to 30 s and checks the child's `DeviceReply`; the child reads the job, asks CUPS,
// checks the request against the printers it found and answers. Only the parent's result
// reaches the cashier; the child's own message goes to its discarded standard error.
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "model/device_job.hpp"
#include "printing/device_reply.hpp"

namespace brovik::printing {

// 1 to 512 bytes of UTF-8, not starting with "-", with no control character (below U+0020,
// U+007F to U+009F): a name that cannot be mistaken for an option or hide in a list.
bool valid_printer_name(std::string_view name);

// The copies one print may ask for; the label dialog's copies field is held to them too.
inline constexpr std::uint16_t kMinCopies = 1;
inline constexpr std::uint16_t kMaxCopies = 100;

// Copies kMinCopies to kMaxCopies; a PDF of 5 to 6,291,456 bytes beginning with "%PDF-". The
// printer message otherwise. The print worker checks before it starts a child, the child checks
// again.
Result<void, SignInError> validate_print_request(std::string_view pdf, std::uint64_t copies);

// The parent: the child's checked reply, or the printer message ("Данные имеют
// неподдерживаемый формат." for a reply that does not parse). When it returns, the child
// has ended and been reaped.
Result<DeviceReply, SignInError> run_printer_job(const DeviceJob& job);

// The child's body: success once the reply went out.
Result<void, SignInError> printer_job_main();

}  // namespace brovik::printing
