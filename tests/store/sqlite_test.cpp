#include <gtest/gtest.h>

#include "store/sqlite.hpp"
#include "support/temp_folder.hpp"

namespace brovik::sql {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_sqlite_connection(tmp_.path() / "t.sqlite");
    ASSERT_TRUE(opened.has_value());
    db_ = std::move(*opened);
    ASSERT_TRUE(execute_batch(db_, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);\n"
                                   "CREATE TABLE child (p INTEGER REFERENCES t(id));")
                    .has_value());
  }
  std::int64_t count() {
    auto stmt = prepare_statement(db_, "SELECT COUNT(*) FROM t");
    EXPECT_TRUE(stmt && next_row(*stmt).value());
    return stmt->integer(0).value_or(-1);
  }
  brovik::testing::TempFolder tmp_;
  Connection db_;
};

TEST_F(SqliteTest, PrepareTakesExactlyOneStatement) {
  struct Case {
    std::string_view name, sql;
    bool ok;
  };
  const Case cases[] = {
      {"one", "SELECT 1", true},
      {"white space and comments after it", "SELECT 1; -- done\n /* really */ ", true},
      {"empty", "", false},
      {"only a comment", "-- nothing", false},
      {"two statements", "SELECT 1; SELECT 2", false},
      {"refused by SQLite", "SELEKT 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prepare_statement(db_, c.sql).has_value(), c.ok);
  }
}

TEST_F(SqliteTest, ParametersMustMatchTheStatement) {
  const SqlValue id = std::int64_t{1};
  const SqlValue v = std::string_view("one");
  EXPECT_EQ(execute_with_params(db_, "INSERT INTO t(id,v) VALUES(?1,?2)", {id, v}).value(), 1);
  EXPECT_FALSE(execute_with_params(db_, "INSERT INTO t(id,v) VALUES(?1,?2)", {std::int64_t{2}}).has_value());
  EXPECT_FALSE(execute_with_text_param(db_, "INSERT INTO t(id,v) VALUES(3,'x')", "unused").has_value());
  EXPECT_FALSE(execute_with_text_param(db_, "INSERT INTO t(id,v) VALUES(?1,?2)", "x").has_value());
  EXPECT_EQ(execute_with_text_param(db_, "UPDATE t SET v=?1", "uno").value(), 1);
  EXPECT_EQ(count(), 1);
  // A statement that yields a row is no statement to execute.
  EXPECT_FALSE(execute_with_params(db_, "SELECT * FROM t", {}).has_value());
}

TEST_F(SqliteTest, ColumnsOfTheWrongTypeOrNotUtf8ReadAsNone) {
  ASSERT_TRUE(execute_batch(db_, "INSERT INTO t VALUES (1, 'текст'), (2, NULL), (3, CAST(X'C328' AS TEXT)), "
                                 "(4, X'41'), (5, 7);")
                  .has_value());
  auto stmt = prepare_statement(db_, "SELECT id, v FROM t ORDER BY id");
  ASSERT_TRUE(stmt.has_value());
  std::vector<std::optional<std::string>> texts;  // copies: a view lasts until the next step
  while (next_row(*stmt).value()) {
    EXPECT_TRUE(stmt->integer(0).has_value());
    EXPECT_FALSE(stmt->integer(1).has_value());
    const auto v = stmt->text(1);
    texts.push_back(v ? std::optional<std::string>(*v) : std::nullopt);
  }
  const std::vector<std::optional<std::string>> expected = {"текст", std::nullopt, std::nullopt, std::nullopt,
                                                                 "7"};
  EXPECT_EQ(texts, expected);  // 7 was stored as text: the column has text affinity
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  {
    auto tx = Transaction::begin(db_);
    ASSERT_TRUE(tx.has_value());
    ASSERT_TRUE(execute_with_params(db_, "INSERT INTO t(id) VALUES(1)", {}).has_value());
    EXPECT_TRUE(db_.in_transaction());
  }
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(count(), 0);
  {
    auto tx = Transaction::begin(db_);
    ASSERT_TRUE(execute_with_params(db_, "INSERT INTO t(id) VALUES(1)", {}).has_value());
    EXPECT_TRUE(tx->commit().has_value());
  }
  EXPECT_EQ(count(), 1);
}

TEST_F(SqliteTest, FailedCommitRollsBack) {
  // A deferred foreign key is checked at the commit, which then fails.
  ASSERT_TRUE(execute_batch(db_, "CREATE TABLE late (p INTEGER REFERENCES t(id) DEFERRABLE INITIALLY DEFERRED);")
                  .has_value());
  auto tx = Transaction::begin(db_);
  ASSERT_TRUE(execute_with_params(db_, "INSERT INTO late(p) VALUES(99)", {}).has_value());
  EXPECT_FALSE(tx->commit().has_value());
  EXPECT_FALSE(db_.in_transaction());
  auto stmt = prepare_statement(db_, "SELECT COUNT(*) FROM late");
  ASSERT_TRUE(next_row(*stmt).value());
  EXPECT_EQ(stmt->integer(0), 0);
}

TEST_F(SqliteTest, ForeignKeysAreEnforced) {
  EXPECT_FALSE(execute_with_params(db_, "INSERT INTO child(p) VALUES(5)", {}).has_value());
}

}  // namespace
}  // namespace brovik::sql
