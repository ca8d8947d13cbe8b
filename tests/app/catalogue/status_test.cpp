/*
 * Checks `catalog_status`, which turns a `CatalogStatusInput` into a `Look`, styled lines of text
 * and an optional bar fraction. Reading the cases, the input holds the product count, a store
 * flag, optional import progress, an optional error, an optional stored time and optional elapsed
 * seconds. It also checks `elapsed_seconds` and `CatalogStatusCache`, which keeps one composed
 * status and composes again only when its input differs.
 */
#include "app/catalogue/status.hpp"

#include <gtest/gtest.h>

#include "model/text_helpers.hpp"

namespace brovik::app {
namespace {

using Look = CatalogStatus::Look;
using Style = CatalogStatus::Style;
using Progress = CatalogStatusInput::Progress;

// Progress wins over everything and gives `Importing`, even over a loaded catalogue. Otherwise an
// error gives `Failed`, a count gives `Line`, and a count of 0 gives `CameEmpty` with a stored
// time or `NotLoaded` without one. The progress's first field picks the line: 0 the connecting
// text, 1 the received and page text, 2 the saving text. The bar is received divided by total
// (100/200 gives 0.5), capped at 1.0, and absent when the total is missing or 0. The elapsed line
// appears only when elapsed seconds are given, and -3 shows as 0.
TEST(CatalogStatus, TheBlockForEachSituation) {
  // The expected text uses the same formatter the status uses, so these cases check where the time
  // appears, not how it is formatted.
  const std::string when = format_stored_time("1700000000");
  struct Case {
    std::string_view name;
    CatalogStatusInput in;
    CatalogStatus want;
  };
  const Case cases[] = {
      {"catalogue present, nothing running",
       {120, true, {}, {}, "1700000000", {}},
       {Look::Line, {{Style::Small, "Загружено товаров: 120"}, {Style::Small, "Обновлено " + when}}, {}}},
      {"catalogue present, never stamped",
       {120, true, {}, {}, {}, {}},
       {Look::Line, {{Style::Small, "Загружено товаров: 120"}}, {}}},
      {"import asked for",
       {120, true, Progress{0, 0, 0, {}}, {}, "1700000000", 0},
       {Look::Importing,
        {{Style::Bold, "Идёт импорт товаров из Brovik"},
         {Style::Plain, "Подключаемся к кабинету и проверяем магазин…"},
         {Style::Small, "Прошло 0 с. Товары появятся после полного сохранения."}},
        {}}},
      {"pages without a total: no bar",
       {0, true, Progress{1, 400, 3, {}}, {}, {}, 12},
       {Look::Importing,
        {{Style::Bold, "Идёт импорт товаров из Brovik"},
         {Style::Plain, "Получено: 400 товаров · загружается страница 3"},
         {Style::Small, "Прошло 12 с. Товары появятся после полного сохранения."}},
        {}}},
      {"a total of 0: no bar",
       {0, true, Progress{1, 0, 1, 0}, {}, {}, {}},
       {Look::Importing,
        {{Style::Bold, "Идёт импорт товаров из Brovik"},
         {Style::Plain, "Получено: 0 товаров · загружается страница 1"}},
        {}}},
      {"more received than announced: a full bar",
       {0, true, Progress{2, 250, 2, 200}, {}, {}, {}},
       {Look::Importing,
        {{Style::Bold, "Идёт импорт товаров из Brovik"},
         {Style::Plain, "Сохраняем 250 товаров на этом компьютере…"}},
        1.0f}},
      {"half way",
       {0, true, Progress{1, 100, 1, 200}, {}, {}, {}},
       {Look::Importing,
        {{Style::Bold, "Идёт импорт товаров из Brovik"},
         {Style::Plain, "Получено: 100 товаров · загружается страница 1"}},
        0.5f}},
      {"the clock read earlier", {0, true, Progress{}, {}, {}, -3},
       {Look::Importing,
        {{Style::Bold, "Идёт импорт товаров из Brovik"},
         {Style::Plain, "Подключаемся к кабинету и проверяем магазин…"},
         {Style::Small, "Прошло 0 с. Товары появятся после полного сохранения."}},
        {}}},
      {"failed over a catalogue",
       {120, true, {}, "Нет связи.", "1700000000", {}},
       {Look::Failed,
        {{Style::ErrorBold, "Импорт не завершён"},
         {Style::Plain, "Нет связи."},
         {Style::Small, "Предыдущий каталог сохранён: 120 товаров."}},
        {}}},
      {"failed first import",
       {0, true, {}, "Нет связи.", {}, {}},
       {Look::Failed, {{Style::ErrorBold, "Импорт не завершён"}, {Style::Plain, "Нет связи."}}, {}}},
      {"never imported",
       {0, true, {}, {}, {}, {}},
       {Look::NotLoaded,
        {{Style::Bold, "Товары ещё не загружены"},
         {Style::Small, "Нажмите «Обновить из Brovik», чтобы загрузить каталог."}},
        {}}},
      {"never imported, no store",
       {0, false, {}, {}, {}, {}},
       {Look::NotLoaded,
        {{Style::Bold, "Товары ещё не загружены"}, {Style::Small, "Для импорта выберите доступный магазин."}},
        {}}},
      {"imported, came empty",
       {0, true, {}, {}, "1700000000", {}},
       {Look::CameEmpty,
        {{Style::Bold, "Товары загружены: 0"},
         {Style::Small, "Последнее успешное обновление: " + when},
         {Style::Plain, "Brovik вернул пустой каталог. Проверьте кабинет и доступ к товарам."}},
        {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(catalog_status(c.in), c.want);
  }
}

TEST(CatalogStatus, ElapsedSecondsAreWholeAndNeverNegative) {
  const auto t = std::chrono::steady_clock::time_point(std::chrono::seconds(1000));
  // 2999 ms truncates to 2 whole seconds, and an end before the start gives 0.
  EXPECT_EQ(elapsed_seconds(t, t + std::chrono::milliseconds(2999)), 2);
  EXPECT_EQ(elapsed_seconds(t, t - std::chrono::seconds(5)), 0);
}

TEST(CatalogStatusCache, ComposesAgainOnlyWhenTheInputChanges) {
  CatalogStatusCache cache;
  std::string error = "Нет связи.";
  CatalogStatusInput in{120, true, {}, std::string_view(error), "1700000000", {}};
  // `update` returns a reference to the status held in the cache, so an unchanged input must give
  // the same address.
  const CatalogStatus* first = &cache.update(in);
  // This copies the text out, because the cached status behind the reference may be replaced by a
  // later update.
  const std::string shown = first->lines[1].text;
  EXPECT_EQ(&cache.update(in), first);
  // The state's text changes in place: the cache compares against its own copy.
  error = "Сервер недоступен.";
  in.error = std::string_view(error);
  EXPECT_EQ(cache.update(in).lines[1].text, "Сервер недоступен.");
  EXPECT_NE(shown, cache.update(in).lines[1].text);
  in.error.reset();
  in.progress = Progress{1, 10, 1, {}};
  // Elapsed seconds are part of the input, so each new second composes the last line again.
  in.elapsed_seconds = 1;
  EXPECT_EQ(cache.update(in).lines.back().text, "Прошло 1 с. Товары появятся после полного сохранения.");
  in.elapsed_seconds = 2;
  EXPECT_EQ(cache.update(in).lines.back().text, "Прошло 2 с. Товары появятся после полного сохранения.");
}

}  // namespace
}  // namespace brovik::app
