/*
 * Tests of the checkout record: begin_checkout compares an intent with the saved draft and records
 * it as Prepared, active_checkout reads back and checks the one active row, and set_checkout_phase
 * moves a phase only when the stored phase matches the expected one. The fixture opens a store in
 * SetUp; save_cart writes the draft that begin_checkout compares against, and RawDb reads or
 * rewrites rows directly. Failure cases check both the error text and that no row was kept or
 * changed.
 */
#include "store/checkout/checkouts.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "store/drafts.hpp"
#include "store/road_fixture.hpp"
#include "store/store_fixture.hpp"
#include "store/texts.hpp"

namespace brovik {
namespace {

using testing::RawDb;
using testing::road_intent;
using testing::road_lines;
using P = CheckoutPhase;

class CheckoutTest : public testing::StoreTest {
 protected:
  // Held in an optional so that each test opens its store in SetUp and reaches it through store().
  void SetUp() override { store_.emplace(open()); }
  LocalStore& store() { return *store_; }
  void save_cart(const Intent& in) {
    const auto saved =
        save_draft(store(), static_cast<std::int64_t>(in.warehouse_id), in.draft.lines, in.draft.customer);
    ASSERT_TRUE(saved) << saved.error().display();
  }
  Customer stored_customer() {
    // Id 1 holds only when the table was empty before this insert.
    RawDb(db_path()).exec("INSERT INTO customers(name,phone,email) VALUES('Анна','+79990000000','a@example.ru')");
    return {1, "Анна", "+79990000000", "a@example.ru"};
  }
  std::int64_t checkouts() { return RawDb(db_path()).integer("SELECT COUNT(*) FROM checkouts"); }
  std::string phase_of(const std::string& operation_id) {
    // Gives "" when there is no row for the id.
    return RawDb(db_path()).text("SELECT phase FROM checkouts WHERE operation_id='" + operation_id + "'").value_or("");
  }
  std::optional<LocalStore> store_;
};

TEST(CheckoutPhaseText, IsTheBareName) {
  const std::pair<P, std::string_view> names[] = {
      {P::Prepared, "Prepared"}, {P::Paid, "Paid"}, {P::FiscalPending, "FiscalPending"},
      {P::Complete, "Complete"}, {P::Canceled, "Canceled"},
  };
  // The text is the enumerator's name exactly, in the same case.
  for (const auto& [phase, name] : names) EXPECT_EQ(checkout_phase_text(phase), name);
}

TEST_F(CheckoutTest, BeginRecordsTheIntentAsPrepared) {
  const Intent in = road_intent(road_lines(), stored_customer());
  save_cart(in);
  const auto begun = begin_checkout(store(), in);
  ASSERT_TRUE(begun) << begun.error().display();

  RawDb raw(db_path());
  EXPECT_EQ(raw.text("SELECT phase FROM checkouts"), "Prepared");
  // 7 is the warehouse of road_intent.
  EXPECT_EQ(raw.integer("SELECT warehouse_id FROM checkouts"), 7);
  // The payload is exactly encode_intent's output, and active_checkout decodes it back into an
  // equal intent.
  EXPECT_EQ(raw.text("SELECT payload FROM checkouts"), encode_intent(in).value());
  const auto active = active_checkout(store());
  ASSERT_TRUE(active) << active.error().display();
  ASSERT_TRUE(active->has_value());
  EXPECT_EQ((*active)->intent, in);
  EXPECT_EQ((*active)->phase, P::Prepared);
}

TEST_F(CheckoutTest, BeginRefusesAndKeepsNoRow) {
  const Customer anna = stored_customer();
  // Valid JSON padded with whitespace that would parse; the refusal therefore comes from the size
  // cap alone, before any parsing.
  const std::string big_draft =
      "'{\"lines\":[],\"customer\":null" + std::string(262'144, ' ') + "}'";
  struct Case {
    const char* name;
    std::function<void(Intent&)> change_intent;
    std::string stored_draft_sql;  // replaces the saved draft of store 7; "-" removes it
    SignInError error;
  };
  const Case cases[] = {
      {"intent refused by its check", [](Intent& in) { in.tender = Tender::Card; }, "",
       SignInError::message(text::card_payment_unavailable)},
      {"intent of another user", [](Intent& in) { in.user_id = 205; }, "", SignInError::session_invalid()},
      {"intent of another account", [](Intent& in) { in.client_id = 16; }, "", SignInError::session_invalid()},
      {"one quantity differs",
       [](Intent& in) {
         // Total and received rise with the quantity, so the intent still passes its own check and
         // only the cart compare refuses it.
         in.draft.lines[1].quantity = 2;
         in.total_minor += 500;
         in.received_minor = in.total_minor;
       },
       "", SignInError::message(text::cart_changed)},
      {"one product field differs", [](Intent& in) { in.draft.lines[0].product.details.color = "red"; }, "",
       SignInError::message(text::cart_changed)},
      {"customer's phone differs", [](Intent& in) { in.draft.customer->phone = "+79990000001"; }, "",
       SignInError::message(text::cart_changed)},
      {"no customer in the intent", [](Intent& in) { in.draft.customer.reset(); }, "",
       SignInError::message(text::cart_changed)},
      {"no draft row", [](Intent&) {}, "-", SignInError::message(text::store_failure)},
      {"draft over the read cap", [](Intent&) {}, big_draft, SignInError::message(text::store_failure)},
      {"draft that does not read", [](Intent&) {}, "'{\"lines\":7}'", SignInError::message(text::unsupported_format)},
  };
  RawDb raw(db_path());
  // The intent is changed only after save_cart, so the stored draft keeps the unchanged cart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Intent in = road_intent(road_lines(), anna);
    raw.exec("DELETE FROM drafts");
    save_cart(in);
    if (c.stored_draft_sql == "-") raw.exec("DELETE FROM drafts");
    else if (!c.stored_draft_sql.empty()) raw.exec("UPDATE drafts SET payload=" + c.stored_draft_sql);
    c.change_intent(in);
    const auto r = begin_checkout(store(), in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    // No refusal leaves a checkout row.
    EXPECT_EQ(checkouts(), 0);
  }
}

TEST_F(CheckoutTest, DraftSpelledDifferentlyIsTheSameCart) {
  const Intent in = road_intent();
  // No text of the cart holds a comma or a colon, so spacing them out keeps every value.
  std::string lines = json::to_json(in.draft.lines).value();
  // Stepping 3 past each replaced character skips the " , " just written; "a,b" becomes "a , b",
  // and the search goes on after it.
  for (std::size_t at = 0; (at = lines.find_first_of(",:", at)) != std::string::npos; at += 3)
    lines.replace(at, 1, std::string(" ") + lines[at] + " ");
  // The draft is also written with its keys in another order; begin must compare content, not
  // bytes.
  RawDb(db_path()).exec("INSERT INTO drafts VALUES(7,'{ \"customer\" : null , \"lines\" : " + lines + " }')");
  const auto r = begin_checkout(store(), in);
  EXPECT_TRUE(r) << r.error().display();
}

TEST_F(CheckoutTest, OnlyOneCheckoutIsActive) {
  const Intent first = road_intent();
  save_cart(first);
  ASSERT_TRUE(begin_checkout(store(), first));

  const Intent second = road_intent(road_lines(), {}, testing::operation_id_of(2));
  // Another operation id, refused while the first checkout is active.
  const auto refused = begin_checkout(store(), second);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SignInError::message(text::checkout_already_active));

  // Canceling takes the first checkout out of the active state, so the second can begin.
  ASSERT_TRUE(set_checkout_phase(store(), first.operation_id, P::Prepared, P::Canceled));
  // The canceled operation keeps its row; its id cannot begin again.
  const auto again = begin_checkout(store(), first);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), SignInError::message(text::store_failure));
  EXPECT_TRUE(begin_checkout(store(), second));
  EXPECT_EQ(checkouts(), 2);
}

// After fill_outbox there is still room for one checkout; the sale and outbox row added below take
// that room away.
TEST_F(CheckoutTest, BeginNeedsRoomInTheOutbox) {
  const Intent in = road_intent();
  save_cart(in);
  RawDb raw(db_path());
  testing::fill_outbox(raw, 9'999);
  ASSERT_TRUE(begin_checkout(store(), in));
  ASSERT_TRUE(set_checkout_phase(store(), in.operation_id, P::Prepared, P::Canceled));

  raw.exec("INSERT INTO sales VALUES('extra','opx',99,100,'{}',1,NULL)");
  raw.exec("INSERT INTO sale_outbox VALUES('extra',0,0)");
  // Refused because of the outbox, even though no checkout is active any more.
  const auto full = begin_checkout(store(), road_intent(road_lines(), {}, testing::operation_id_of(2)));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), SignInError::message(text::outbox_full_before_checkout));
  // Only the canceled row remains; the refusal wrote nothing.
  EXPECT_EQ(checkouts(), 1);
}

TEST_F(CheckoutTest, PhasesMoveOnlyForwardByCompareAndSet) {
  const Intent in = road_intent();
  save_cart(in);
  ASSERT_TRUE(begin_checkout(store(), in));
  const std::string& id = in.operation_id;
  struct Move {
    P expected, next;
    bool ok;
    const char* stored_after;
  };
  // Refused moves leave the row as it is; every refusal is the same text.
  const Move road[] = {
      {P::Prepared, P::FiscalPending, false, "Prepared"},
      {P::Prepared, P::Complete, false, "Prepared"},
      {P::Prepared, P::Prepared, false, "Prepared"},
      {P::Paid, P::FiscalPending, false, "Prepared"},  // allowed, but the row is not Paid
      {P::Prepared, P::Paid, true, "Paid"},
      {P::Prepared, P::Canceled, false, "Paid"},  // lost to the move to Paid
      {P::Paid, P::Canceled, false, "Paid"},
      {P::Paid, P::FiscalPending, true, "FiscalPending"},
      {P::FiscalPending, P::Paid, false, "FiscalPending"},
      {P::FiscalPending, P::Complete, true, "Complete"},
      {P::Complete, P::Canceled, false, "Complete"},
      {P::Complete, P::Prepared, false, "Complete"},
      {P::Canceled, P::Prepared, false, "Complete"},
  };
  // Moves run in order against one row, so each stored phase depends on all the moves before it.
  for (const Move& m : road) {
    SCOPED_TRACE(checkout_phase_text(m.expected) + " -> " + checkout_phase_text(m.next));
    const auto r = set_checkout_phase(store(), id, m.expected, m.next);
    EXPECT_EQ(r.has_value(), m.ok);
    if (!r) {
      EXPECT_EQ(r.error(), SignInError::message(text::sale_check_failed));
    }
    EXPECT_EQ(phase_of(id), m.stored_after);
  }
  // An id with no row is refused with the same text as a phase mismatch.
  const auto unknown = set_checkout_phase(store(), testing::operation_id_of(9), P::Prepared, P::Paid);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), SignInError::message(text::sale_check_failed));
  // A Complete checkout no longer counts as active.
  EXPECT_FALSE(active_checkout(store()).value().has_value());
}

TEST_F(CheckoutTest, OfTwoConnectionsMovingOnePhaseOnlyOneWins) {
  const Intent in = road_intent();
  save_cart(in);
  ASSERT_TRUE(begin_checkout(store(), in));
  LocalStore worker = open();
  // A second connection wins the move first; the same move from the first connection must then
  // find the phase changed.
  ASSERT_TRUE(set_checkout_phase(worker, in.operation_id, P::Prepared, P::Paid));
  const auto late = set_checkout_phase(store(), in.operation_id, P::Prepared, P::Paid);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), SignInError::message(text::sale_check_failed));
  // The first connection reads the new phase, not one it held from before.
  EXPECT_EQ(active_checkout(store()).value()->phase, P::Paid);
}

TEST_F(CheckoutTest, ActiveCheckoutIsCheckedWhenRead) {
  Intent foreign = road_intent();
  foreign.client_id = 16;
  Intent card = road_intent();
  card.tender = Tender::Card;
  const auto payload = [](const Intent& in) { return "'" + encode_intent(in).value() + "'"; };
  struct Case {
    const char* name;
    std::string payload_sql;
    std::string phase;
    SignInError error;
  };
  const Case cases[] = {
      {"intent of another account", payload(foreign), "Paid", SignInError::session_invalid()},
      {"unknown phase", payload(road_intent()), "Bogus", SignInError::message(text::unsupported_format)},
      {"phase in another case", payload(road_intent()), "paid", SignInError::message(text::unsupported_format)},
      {"intent refused by its check", payload(card), "Paid", SignInError::message(text::card_payment_unavailable)},
      {"payload that is no intent", "'{}'", "Paid", SignInError::message(text::unsupported_format)},
      {"payload over the read cap", "'" + std::string(262'145, ' ') + "'", "Paid",
       SignInError::message(text::store_failure)},
  };
  RawDb raw(db_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raw.exec("DELETE FROM checkouts");
    // The row is written directly, so every check happens when it is read, not when it is begun.
    raw.exec("INSERT INTO checkouts VALUES('0123456789abcdef0123456789abcdef',7,'" + c.phase + "'," + c.payload_sql +
             ")");
    const auto r = active_checkout(store());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace brovik
