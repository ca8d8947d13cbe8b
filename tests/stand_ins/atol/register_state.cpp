/*
 * Loads and saves the register's whole state as one JSON object. load_register reads the file
 * through read_capped with a 16 MiB cap and returns a fresh Register when the file is missing. The
 * Fields helper fills each known key into a Register and its nested receipts and documents,
 * keeping a field's default when its key is absent and recording the first type error in a shared
 * `why`. save_register writes the same keys with PrettyWriter and replaces the file through
 * write_atomically, so what it writes loads back into the same Register.
 */
#include "register_state.hpp"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "files.hpp"

namespace atol_stand_in {

namespace {

constexpr std::size_t kMaxStateBytes = 16 * 1024 * 1024;
// shift_state compares `now` with the opening time plus 24 × 3600, so times are counted in
// seconds.
constexpr std::uint64_t kShiftHours = 24;

using Json = rapidjson::Value;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Reads the members of one object into fields that keep their value when the key is absent.
class Fields {
 public:
  Fields(const Json& object, std::string* why) : object_(object), why_(why) {}

  void text(const char* key, std::string& out) {
    if (const Json* v = find(key)) v->IsString() ? void(out = v->GetString()) : fail(key);
  }
  void flag(const char* key, bool& out) {
    if (const Json* v = find(key)) v->IsBool() ? void(out = v->GetBool()) : fail(key);
  }
  void count(const char* key, std::uint64_t& out) {
    if (const Json* v = find(key)) v->IsUint64() ? void(out = v->GetUint64()) : fail(key);
  }
  void code(const char* key, unsigned& out) {
    // A negative value, or one over 32 bits, is a type error rather than being truncated.
    if (const Json* v = find(key)) v->IsUint() ? void(out = v->GetUint()) : fail(key);
  }
  void money(const char* key, std::int64_t& out) {
    if (const Json* v = find(key)) v->IsInt64() ? void(out = v->GetInt64()) : fail(key);
  }
  void real(const char* key, double& out) {
    // Integers in the file are accepted here and read as double.
    if (const Json* v = find(key)) v->IsNumber() ? void(out = v->GetDouble()) : fail(key);
  }
  // The object under `key`, or nothing when the key is absent or null.
  const Json* object(const char* key) {
    const Json* v = find(key);
    // Null counts as absent, matching how save_register writes an empty open_receipt or receipt.
    if (v == nullptr || v->IsNull()) return nullptr;
    if (!v->IsObject()) return fail(key), nullptr;
    return v;
  }
  const Json* array(const char* key) {
    const Json* v = find(key);
    if (v == nullptr) return nullptr;
    if (!v->IsArray()) return fail(key), nullptr;
    return v;
  }
  bool ok() const { return why_->empty(); }

 private:
  const Json* find(const char* key) {
    auto it = object_.FindMember(key);
    return it == object_.MemberEnd() ? nullptr : &it->value;
  }
  void fail(const char* key) {
    // Only the first error is kept, so the message names the earliest bad key.
    if (why_->empty()) *why_ = std::string("state key \"") + key + "\" has the wrong type";
  }

  const Json& object_;
  std::string* why_;
};

void read_cashier(const Json* v, Cashier& out, std::string* why) {
  if (v == nullptr) return;
  Fields f(*v, why);
  f.text("name", out.name);
  f.text("inn", out.inn);
}

template <class T, class ReadOne>
void read_list(const Json* v, std::vector<T>& out, std::string* why, ReadOne read_one) {
  if (v == nullptr) return;
  // The list is cleared only when its key is present. A non-object element stops the read, keeping
  // the elements before it and setting the error.
  out.clear();
  for (const Json& element : v->GetArray()) {
    if (!element.IsObject()) {
      *why = "a state list holds something that is not an object";
      return;
    }
    read_one(Fields(element, why), out.emplace_back());
  }
}

void read_receipt(const Json* v, ReceiptBody& out, std::string* why) {
  // `v` must be non-null; both callers pass it only after object() has returned an object.
  Fields f(*v, why);
  f.code("type", out.type);
  f.code("tax_system", out.tax_system);
  f.flag("electronic", out.electronic);
  read_cashier(f.object("cashier"), out.cashier, why);
  read_list(f.array("items"), out.items, why, [](Fields i, Item& item) {
    i.text("name", item.name);
    i.real("price", item.price);
    i.real("quantity", item.quantity);
    i.code("vat", item.vat);
    i.code("subject", item.subject);
    i.code("method", item.method);
    i.money("sum_minor", item.sum_minor);
  });
  read_list(f.array("payments"), out.payments, why, [](Fields p, Payment& payment) {
    p.code("type", payment.type);
    p.real("sum", payment.sum);
    p.money("sum_minor", payment.sum_minor);
  });
}

void write_cashier(Writer& w, const Cashier& c) {
  w.StartObject();
  w.Key("name"), w.String(c.name.c_str());
  w.Key("inn"), w.String(c.inn.c_str());
  w.EndObject();
}

void write_receipt(Writer& w, const ReceiptBody& r) {
  w.StartObject();
  w.Key("type"), w.Uint(r.type);
  w.Key("tax_system"), w.Uint(r.tax_system);
  w.Key("electronic"), w.Bool(r.electronic);
  w.Key("cashier"), write_cashier(w, r.cashier);
  w.Key("items"), w.StartArray();
  for (const Item& i : r.items) {
    w.StartObject();
    w.Key("name"), w.String(i.name.c_str());
    w.Key("price"), w.Double(i.price);
    w.Key("quantity"), w.Double(i.quantity);
    w.Key("vat"), w.Uint(i.vat);
    w.Key("subject"), w.Uint(i.subject);
    w.Key("method"), w.Uint(i.method);
    w.Key("sum_minor"), w.Int64(i.sum_minor);
    w.EndObject();
  }
  w.EndArray();
  w.Key("payments"), w.StartArray();
  for (const Payment& p : r.payments) {
    w.StartObject();
    w.Key("type"), w.Uint(p.type);
    w.Key("sum"), w.Double(p.sum);
    w.Key("sum_minor"), w.Int64(p.sum_minor);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

}  // namespace

// Sums the rounded minor units of each line, so the total does not depend on adding doubles.
std::int64_t ReceiptBody::total_minor() const {
  std::int64_t total = 0;
  for (const Item& i : items) total += i.sum_minor;
  return total;
}

std::int64_t ReceiptBody::paid_minor() const {
  std::int64_t paid = 0;
  for (const Payment& p : payments) paid += p.sum_minor;
  return paid;
}

unsigned Register::shift_state(std::uint64_t now) const {
  if (!shift_open) return 0;
  // With opened_at 1000, the shift is expired from now = 87400 onward, and open before that.
  return now >= shift_opened_at + kShiftHours * 3600 ? 2 : 1;
}

const Document* Register::last_receipt() const {
  // Searches from the newest document back, skipping shift reports, which hold no receipt.
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    if (it->receipt) return &*it;
  }
  return nullptr;
}

std::optional<Register> load_register(const std::string& path, std::string* why) {
  bool missing = false;
  auto text = read_capped(path, kMaxStateBytes, &missing);
  if (!text) {
    // A missing file is a fresh register rather than an error, so the first command on a new path
    // starts from the defaults.
    if (missing) return Register{};
    *why = "the state file cannot be read";
    return std::nullopt;
  }
  rapidjson::Document doc;
  doc.Parse(text->data(), text->size());
  if (doc.HasParseError() || !doc.IsObject()) {
    *why = "the state file is not a JSON object";
    return std::nullopt;
  }
  Register reg;
  Fields f(doc, why);
  f.text("serial", reg.serial);
  f.text("fn_serial", reg.fn_serial);
  f.text("inn", reg.inn);
  f.flag("paper", reg.paper);
  if (const Json* shift = f.object("shift")) {
    Fields s(*shift, why);
    s.flag("open", reg.shift_open);
    s.count("number", reg.shift_number);
    s.count("opened_at", reg.shift_opened_at);
  }
  f.count("document_number", reg.document_number);
  if (const Json* open = f.object("open_receipt")) read_receipt(open, reg.open_receipt.emplace(), why);
  read_list(f.array("documents"), reg.documents, why, [why](Fields d, Document& doc) {
    d.count("number", doc.number);
    d.text("kind", doc.kind);
    d.count("shift", doc.shift);
    d.text("fiscal_sign", doc.fiscal_sign);
    d.flag("printed", doc.printed);
    d.count("at", doc.at);
    read_cashier(d.object("cashier"), doc.cashier, why);
    if (const Json* receipt = d.object("receipt")) read_receipt(receipt, doc.receipt.emplace(), why);
    d.money("total_minor", doc.total_minor);
  });
  // Failures from any nested reader also show up here because `why` is shared.
  if (!f.ok()) return std::nullopt;
  return reg;
}

bool save_register(const std::string& path, const Register& reg) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("serial"), w.String(reg.serial.c_str());
  w.Key("fn_serial"), w.String(reg.fn_serial.c_str());
  w.Key("inn"), w.String(reg.inn.c_str());
  w.Key("paper"), w.Bool(reg.paper);
  w.Key("shift"), w.StartObject();
  w.Key("open"), w.Bool(reg.shift_open);
  w.Key("number"), w.Uint64(reg.shift_number);
  w.Key("opened_at"), w.Uint64(reg.shift_opened_at);
  w.EndObject();
  w.Key("document_number"), w.Uint64(reg.document_number);
  w.Key("open_receipt");
  if (reg.open_receipt) {
    write_receipt(w, *reg.open_receipt);
  } else {
    w.Null();
  }
  w.Key("documents"), w.StartArray();
  for (const Document& d : reg.documents) {
    w.StartObject();
    w.Key("number"), w.Uint64(d.number);
    w.Key("kind"), w.String(d.kind.c_str());
    w.Key("shift"), w.Uint64(d.shift);
    w.Key("fiscal_sign"), w.String(d.fiscal_sign.c_str());
    w.Key("printed"), w.Bool(d.printed);
    w.Key("at"), w.Uint64(d.at);
    w.Key("cashier"), write_cashier(w, d.cashier);
    w.Key("receipt");
    if (d.receipt) {
      write_receipt(w, *d.receipt);
      // total_minor is written only for documents holding a receipt, and loading leaves it at its
      // default for the others.
      w.Key("total_minor"), w.Int64(d.total_minor);
    } else {
      w.Null();
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  std::string text(buffer.GetString(), buffer.GetSize());
  // Returns false when the atomic replacement fails, which leaves the previous file in place.
  text.push_back('\n');
  return write_atomically(path, text);
}

}  // namespace atol_stand_in
