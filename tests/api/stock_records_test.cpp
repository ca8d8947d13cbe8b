#include <gtest/gtest.h>

#include "api/reply_cases.hpp"
#include "api/stock_records.hpp"

namespace brovik::api {
namespace {

using testing::check_replies;

TEST(StockPageReply, ReadsRowsWithTheirCellsAndRefusesEveryBreach) {
  const StockPage page{{
      StockProduct{1001, 12, 2, StockCell{501, "A-01", "Зал / Стеллаж A / Полка 01"}},
      StockProduct{1002, -1, std::nullopt, StockCell{}},
      StockProduct{1003, std::nullopt, std::nullopt, std::nullopt},
  }};
  check_replies<StockPage>({
      {"answer with unknown keys",
       R"({"rows":[
            {"id":1001,"stock":12,"reserved":2,"cell":{"warehouseId":501,"name":"A-01","fullName":"Зал / Стеллаж A / Полка 01","zone":{"id":3}},"sku":"X"},
            {"id":1002,"stock":-1,"reserved":null,"cell":{}},
            {"id":1003,"cell":null}],
          "total":3,"page":{"number":0}})",
       page},
      {"array forms", R"([[[1001,12,2,[501,"A-01","Зал / Стеллаж A / Полка 01"]],[1002,-1,null,{}],[1003,null,null,null]]])",
       page},
      {"no rows", R"({"rows":[]})", StockPage{}},
      {"rows missing", R"({"total":0})", std::nullopt},
      {"rows null", R"({"rows":null})", std::nullopt},
      {"rows twice", R"({"rows":[],"rows":[]})", std::nullopt},
      {"page as an empty array", "[]", std::nullopt},
      {"row without id", R"({"rows":[{"stock":1}]})", std::nullopt},
      {"row of three values", R"({"rows":[[1,2,3]]})", std::nullopt},
      {"stock with a fraction", R"({"rows":[{"id":1,"stock":1.5}]})", std::nullopt},
      {"cell's warehouse as text", R"({"rows":[{"id":1,"cell":{"warehouseId":"501"}}]})", std::nullopt},
      {"cell's warehouse negative", R"({"rows":[{"id":1,"cell":{"warehouseId":-501}}]})", std::nullopt},
      {"cell's name twice", R"({"rows":[{"id":1,"cell":{"name":"A","name":"B"}}]})", std::nullopt},
      {"cell as an array of two", R"({"rows":[{"id":1,"cell":[501,"A"]}]})", std::nullopt},
      {"third row fails", R"({"rows":[{"id":1},{"id":2},{"id":"3"}]})", std::nullopt},
  });
}

}  // namespace
}  // namespace brovik::api
