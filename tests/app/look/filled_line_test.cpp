// The one way a screen fills a text's "{}"s with values.
#include "app/look/filled_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brovik::app {
namespace {

TEST(FilledLine, EachValueTakesTheNextBracesInOrder) {
  const std::vector<std::string> none;
  const std::vector<std::string> one{"4600000000017"};
  const std::vector<std::string> two{"4600000000017", "4600000000024"};
  EXPECT_EQ(filled_line("Артикул: {}", "FT-2041"), "Артикул: FT-2041");
  EXPECT_EQ(filled_line("В каталоге: {} товаров", std::size_t{12}), "В каталоге: 12 товаров");
  EXPECT_EQ(filled_line("Получено: {} товаров · загружается страница {}", 200u, 3u),
            "Получено: 200 товаров · загружается страница 3");
  EXPECT_EQ(filled_line("Прошло {} с.", std::int64_t{-1}), "Прошло -1 с.");
  // A value with no braces left for it is left out; braces with no value stay.
  EXPECT_EQ(filled_line("Фото", "лишнее"), "Фото");
  EXPECT_EQ(filled_line("{} из {}", 1), "1 из {}");
  EXPECT_EQ(filled_line("Штрихкоды: {}", Joined{none, ", "}), "Штрихкоды: ");
  EXPECT_EQ(filled_line("Штрихкоды: {}", Joined{one, ", "}), "Штрихкоды: 4600000000017");
  EXPECT_EQ(filled_line("Штрихкоды: {}", Joined{two, ", "}), "Штрихкоды: 4600000000017, 4600000000024");
}

}  // namespace
}  // namespace brovik::app
