#pragma once
// What the register itself remembers, across every process that loads the library: its
// numbers, its shift, the document open on it and every document it has made. Kept in the
// JSON file named by BROVIK_ATOL_STATE and written after every change.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace atol_stand_in {

struct Cashier {
  std::string name;
  std::string inn;
};

struct Item {
  std::string name;
  double price = 0;     // roubles, as the driver passed it
  double quantity = 0;
  unsigned vat = 0;
  unsigned subject = 0;  // tag 1212
  unsigned method = 0;   // tag 1214
  std::int64_t sum_minor = 0;
};

struct Payment {
  unsigned type = 0;
  double sum = 0;  // roubles
  std::int64_t sum_minor = 0;
};

// A receipt's own content, while it is open and after it has become a document.
struct ReceiptBody {
  unsigned type = 0;
  unsigned tax_system = 0;
  bool electronic = false;
  Cashier cashier;
  std::vector<Item> items;
  std::vector<Payment> payments;

  std::int64_t total_minor() const;
  std::int64_t paid_minor() const;
};

// One fiscal document: "open_shift", "close_shift" or "sale".
struct Document {
  std::uint64_t number = 0;
  std::string kind;
  std::uint64_t shift = 0;
  std::string fiscal_sign;
  bool printed = false;
  std::uint64_t at = 0;
  Cashier cashier;
  std::optional<ReceiptBody> receipt;  // for "sale"
  std::int64_t total_minor = 0;        // for "sale"
};

struct Register {
  std::string serial = "00106700000001";
  std::string fn_serial = "9999078900000001";
  std::string inn = "7700000000";
  bool paper = true;
  bool shift_open = false;
  std::uint64_t shift_number = 0;
  std::uint64_t shift_opened_at = 0;
  std::uint64_t document_number = 0;  // the last document's number in the fiscal storage
  std::optional<ReceiptBody> open_receipt;
  std::vector<Document> documents;

  // 0 closed, 1 open, 2 open for 24 hours or more.
  unsigned shift_state(std::uint64_t now) const;
  const Document* last_receipt() const;
};

// A missing file is a new register with the defaults above; keys missing from the file keep
// their defaults too, so a test can write only what it wants different. Nothing when the
// file cannot be read or does not hold a register; `why` says what is wrong.
std::optional<Register> load_register(const std::string& path, std::string* why);
bool save_register(const std::string& path, const Register& reg);

}  // namespace atol_stand_in
