#pragma once
// The product card's texts. Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// Main worker and session
inline constexpr std::string_view stock_refreshed = "Остатки обновлены из Brovik";

// Product card
inline constexpr std::string_view stock_cell_unknown = "Ячейка не указана";

// Catalogue screen and product card ("{}" stands where a number or a text goes)
inline constexpr std::string_view card_heading = "Карточка товара";
inline constexpr std::string_view card_choose_product =
    "Выберите товар в каталоге. Здесь появятся фотография, характеристики и остатки по размерам.";
inline constexpr std::string_view card_price_source = "Цена из Brovik";
inline constexpr std::string_view card_characteristics = "Характеристики";
inline constexpr std::string_view card_size = "Размер";
inline constexpr std::string_view card_colour = "Цвет";
inline constexpr std::string_view card_no_characteristics = "В карточке Brovik характеристики не заполнены.";
inline constexpr std::string_view card_barcodes = "Штрихкоды: {}";
inline constexpr std::string_view card_sizes_and_stock = "Размеры и остатки";
inline constexpr std::string_view card_refresh_stock = "Обновить";
inline constexpr std::string_view card_stock_note = "В выбранном магазине · сохранённые данные могут устареть";
inline constexpr std::string_view size_column = "Размер / цвет";
inline constexpr std::string_view stock_column = "Остаток";
inline constexpr std::string_view reserve_column = "Резерв";

}  // namespace brovik::text
