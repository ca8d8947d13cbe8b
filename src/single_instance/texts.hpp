#pragma once
// The single-instance guard's texts for the "Error: " line of a failed start.
#include <string_view>

namespace brovik::text {

inline constexpr std::string_view single_instance_check_failed =
    "Не удалось проверить единственный экземпляр приложения. Закройте другие окна и повторите запуск.";

}  // namespace brovik::text
