#pragma once
// Two seams for the crash and deadline tests. Both are inert unless their environment
// variable is set, and the workstation never sets them. A child process inherits the
// environment, so a test reaches into the child jobs by setting the variable before it
// starts the parent.
//
// BROVIK_FAULT_POINT="name:n"
//   The n-th call (n >= 1) of `fault_point("name")` in a process kills that process with
//   SIGKILL on the spot, as a power cut or a killed task would: no destructor runs and no
//   buffer is flushed. Calls with another name, and a malformed value, do nothing.
// BROVIK_FAULT_POINT="name:n:stop"
//   The same hit stops the process with SIGSTOP instead, so that a test can change what the
//   process is about to look at, at exactly that point, and then let it go on with SIGCONT.
//
// BROVIK_TEST_DEADLINES="name=ms,name=ms"   BROVIK_TEST_DEADLINE_SCALE="f"
//   `test_deadline(name, production)` gives the listed milliseconds for a listed name and
//   production × f (0 < f <= 1) for every other name. A deadline is only ever shortened: an
//   entry that would lengthen it, a zero and anything malformed leave the production value,
//   and nothing comes out below 1 ms. Every child job and HTTP deadline is read through it,
//   under the names below, so that a test crosses a 90 s deadline in a fraction of a second.
//
// The seams that name an address take loopback only, written in one of three forms: a dotted
// quad in 127.0.0.0/8 ("127.0.0.1", "127.1.2.3"), "[::1]", or "localhost", which the HTTP
// library and the web view answer with a loopback address themselves, without the name
// service. Nothing is ever looked up to judge a value: "127.0.0.1.1", "127.1", "0x7f.1",
// "[::ffff:127.0.0.1]" and every other name are refused. A seam that is set (not empty) and
// refused never falls back to the built-in address: the program names it on standard error
// and stops at its start (`refused_address_seam`), and an accessor that meets one stops the
// process the same way.
//
// BROVIK_TEST_SERVICE="https://HOST[:PORT] CAFILE"
//   The web service's address replaced by a stand-in on loopback, whose certificate authority
//   CAFILE is trusted besides the system's. The origin alone: no user, path, query or fragment.
//
// BROVIK_TEST_YANDEX="https://HOST[:PORT]"
//   The Yandex authorisation page served from that loopback origin instead of Yandex's own
//   hosts; the sign-in window then lets its navigation reach that origin alone.
//
// BROVIK_TEST_PHOTO_SERVER="HOST:PORT CAFILE" (e.g. "127.0.0.1:8443 CAFILE", "[::1]:8443 CAFILE")
//   The photo download admits this one loopback address ("localhost" is 127.0.0.1) while, and
//   only while, it is set, connects to PORT where it would connect to 443, and trusts the
//   certificate authority CAFILE besides the system's, so that its tests reach a stand-in on
//   this machine. No address that is not public can ever be admitted through it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ip_address.hpp"

namespace brovik::platform {

void fault_point(std::string_view name);

std::chrono::milliseconds test_deadline(std::string_view name, std::chrono::milliseconds production);

struct ServiceOverride {
  std::string origin;  // "https://host:port", no path
  std::filesystem::path extra_ca_file;
};
std::optional<ServiceOverride> test_service_override();

// The origin of the stand-in authorisation page, "https://host:port".
std::optional<std::string> test_yandex_origin();

struct PhotoServerOverride {
  IpAddress address;  // a loopback address
  std::uint16_t port = 0;
  std::filesystem::path extra_ca_file;
};
std::optional<PhotoServerOverride> test_photo_server();

// An address seam that is set to what it does not take, and the form it takes.
struct RefusedSeam {
  std::string_view variable;
  std::string_view form;
};
// The first of BROVIK_TEST_SERVICE, BROVIK_TEST_YANDEX and BROVIK_TEST_PHOTO_SERVER that is
// set but refused; none when each is unset or taken.
std::optional<RefusedSeam> refused_address_seam();
// What standard error says of it: the variable and the form it takes.
std::string refused_seam_text(const RefusedSeam& refused);

// BROVIK_SHTRIH_HOST="/absolute/path"
//   The Shtrih-M driver host started from this path instead of the built-in one (the tests'
//   stand-in host). Only an absolute path is taken.
std::optional<std::filesystem::path> test_shtrih_host();

// BROVIK_FIRST_FRAME_FILE="/absolute/path"
//   The window writes the wall-clock time of its first shown frame into this file (nanoseconds
//   since the Unix epoch, in decimal), so that a measurement can take the time from start to
//   first frame. Only an absolute path is taken.
std::optional<std::filesystem::path> first_frame_file();

// The names of the deadlines, one place for all of them.
namespace deadline_name {
inline constexpr std::string_view receipt_job = "receipt-job";
inline constexpr std::string_view receipt_job_watchdog = "receipt-job-watchdog";
inline constexpr std::string_view fiscal_job = "fiscal-job";
inline constexpr std::string_view fiscal_job_budget = "fiscal-job-budget";
inline constexpr std::string_view fiscal_job_watchdog = "fiscal-job-watchdog";
inline constexpr std::string_view printer_job = "printer-job";
inline constexpr std::string_view render_label = "render-label";
// The render child's own deadline for its page (35 s), inside the parent's.
inline constexpr std::string_view render_label_view = "render-label-view";
inline constexpr std::string_view yandex_auth = "yandex-auth";
inline constexpr std::string_view shtrih_driver = "shtrih-driver";
inline constexpr std::string_view service_http = "service-http";
inline constexpr std::string_view service_http_connect = "service-http-connect";
inline constexpr std::string_view device_http = "device-http";
inline constexpr std::string_view device_http_connect = "device-http-connect";
// How long a VikiDriver purchase that got no answer is left to the service, and the pause
// between the two readings that then settle it (both fixed in fiscal/viki/viki_driver.cpp).
inline constexpr std::string_view viki_settle = "viki-settle";
inline constexpr std::string_view viki_settle_recheck = "viki-settle-recheck";
inline constexpr std::string_view photo_http = "photo-http";
inline constexpr std::string_view photo_http_connect = "photo-http-connect";
inline constexpr std::string_view catalog_import = "catalog-import";
// How long a second start keeps trying to reach the running one (2 s).
inline constexpr std::string_view single_instance_wait = "single-instance-wait";
}  // namespace deadline_name

// The fault points of a cash sale in the receipt job's child, in the order a print passes them.
namespace fault_name {
inline constexpr std::string_view sale_before_journal = "sale-before-journal";  // at the boundary, before the row
inline constexpr std::string_view sale_journaled = "sale-journaled";            // at the boundary, the row written
inline constexpr std::string_view sale_document_command = "sale-document-command";  // after each document command
inline constexpr std::string_view sale_journal_updated = "sale-journal-updated";    // the receipt in the row
// A reading found the receipt made without its requisites, and the row notes it.
inline constexpr std::string_view sale_unread_noted = "sale-unread-noted";

// The fault points of the checkout worker's Pay, in the order a first Pay passes them.
inline constexpr std::string_view checkout_phase_moved = "checkout-phase-moved";  // after each phase move
inline constexpr std::string_view checkout_receipt_received = "checkout-receipt-received";  // before the sale is built
inline constexpr std::string_view checkout_sale_recorded = "checkout-sale-recorded";  // before the journal is cleared
inline constexpr std::string_view checkout_acknowledged = "checkout-acknowledged";    // before Complete

// The fault points of the photo cache's folder: a save's temporary file written and flushed,
// not yet renamed; and a scan's entry listed, not yet examined.
inline constexpr std::string_view photo_cache_temporary_written = "photo-cache-temporary-written";
inline constexpr std::string_view photo_cache_entry_listed = "photo-cache-entry-listed";

// The render child's: the label page has asked for its job and waits for it, unanswered, so
// the page still needs the child and its web process alike.
inline constexpr std::string_view render_label_job_requested = "render-label-job-requested";
}  // namespace fault_name

}  // namespace brovik::platform
