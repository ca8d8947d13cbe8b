#pragma once
// The window's texts: the status lines the event pump, the session reset, the senders and the
// frame's rules write, and what the screens draw (the welcome and sign-in screens, the header,
// status bar and navigation, the sections and the shift screen). Keep them byte for byte, "ё"
// included.
#include <string_view>

namespace brovik::text {

// Main worker and session
inline constexpr std::string_view main_worker_busy = "Подключение занято или недоступно. Перезапустите приложение.";
inline constexpr std::string_view session_connected = "Brovik подключён.";
inline constexpr std::string_view signed_out = "Вы вышли из Brovik. Черновики сохранены локально.";
inline constexpr std::string_view signed_out_locally = "Локальный выход выполнен. Отзыв сессии на сервере не подтверждён.";
inline constexpr std::string_view session_expired = "Срок сессии истёк. Войдите снова; черновик сохранён.";
inline constexpr std::string_view import_finished_prefix = "Импорт завершён: ";
inline constexpr std::string_view import_finished_suffix = " товаров сохранено на компьютере.";
inline constexpr std::string_view stock_refreshed = "Остатки обновлены из Brovik";
inline constexpr std::string_view stock_outdated_by_sale = "Продажа передана. Обновите остатки из Brovik.";
inline constexpr std::string_view outbox_waiting_prefix = "Ожидают отправки в Brovik: ";

// Print worker
inline constexpr std::string_view printers_refreshed = "Принтеры обновлены.";
inline constexpr std::string_view printers_none = "Принтеры не найдены. Добавьте принтер в настройках ОС и обновите список.";
// The list could not be had at all (no print service answering): nothing was sent to a printer.
inline constexpr std::string_view printers_not_listed =
    "Не удалось получить список принтеров. Проверьте, что служба печати (CUPS) запущена, и обновите список.";
inline constexpr std::string_view label_rendered = "Этикетка сформирована. Можно открыть PDF или отправить на принтер.";
inline constexpr std::string_view label_queued =
    "Этикетка отправлена в очередь принтера. Физическую печать контролирует принтер.";
inline constexpr std::string_view print_worker_busy = "Модуль печати занят. Повторите после завершения операции.";
inline constexpr std::string_view print_settings_saved = "Настройки печати сохранены.";

// Register
inline constexpr std::string_view register_pending =
    "На кассе есть операция с неизвестным результатом. Проверьте её на кассе; повторная отправка заблокирована.";
inline constexpr std::string_view shift_confirmed = "Состояние смены подтверждено кассой.";
inline constexpr std::string_view register_checked = "Связь с кассой проверена, заводской номер совпадает.";

// Checkout
inline constexpr std::string_view preflight_passed = "Касса проверена. Введите полученную сумму и подтвердите оплату.";
inline constexpr std::string_view receipt_printed_prefix = "Чек ";
inline constexpr std::string_view receipt_printed_suffix = " напечатан. Продажа автоматически передаётся в Brovik.";
inline constexpr std::string_view payment_cancelled =
    "Подготовка оплаты отменена. Если наличные уже получены, верните их покупателю.";
inline constexpr std::string_view checking_register_before_cash = "Проверяем кассу до приёма денег…";
inline constexpr std::string_view checkout_worker_busy = "Модуль оплаты занят.";
inline constexpr std::string_view checkout_worker_busy_wait = "Модуль оплаты занят. Дождитесь завершения операции.";
inline constexpr std::string_view cancelling_preparation = "Отменяем подготовку…";
inline constexpr std::string_view paying = "Проверяем кассу и оформляем чек…";
inline constexpr std::string_view previous_operation_running = "Дождитесь завершения предыдущей операции.";
inline constexpr std::string_view register_without_sale_driver =
    "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование.";
inline constexpr std::string_view catalogue_needs_refresh = "Обновите каталог товаров из Brovik.";
inline constexpr std::string_view one_organization_per_sale = "Одна продажа должна содержать товары одной организации.";
inline constexpr std::string_view organization_inn_missing =
    "Brovik не передал ИНН организации. Обновите подключение перед оплатой.";
inline constexpr std::string_view prices_missing = "Задайте цены всех товаров перед оплатой.";

// Photos
inline constexpr std::string_view preload_stopped_prefix = "Предзагрузка остановлена: ";
inline constexpr std::string_view preload_finished_label = "Предзагрузка завершена:";
inline constexpr std::string_view preload_running_label = "Предзагрузка:";
inline constexpr std::string_view preload_of = " из ";
inline constexpr std::string_view preload_unavailable = " · недоступно: ";
inline constexpr std::string_view preload_nothing = "В каталоге пока нет фотографий для предзагрузки.";
inline constexpr std::string_view preload_started_prefix = "Предзагрузка: 0 из ";
inline constexpr std::string_view preload_still_ending =
    "Предыдущая предзагрузка ещё завершается. Повторите через несколько секунд.";

// ==== the screens ====
// ---- welcome panel ----
inline constexpr std::string_view welcome_title = "Ваш магазин.\nВсё под рукой.";
inline constexpr std::string_view welcome_subtitle = "Рабочее место продавца\nв экосистеме Brovik";
inline constexpr std::string_view brand_word = "Brovik";
inline constexpr std::string_view step_catalogue_title = "Товары из Brovik";
inline constexpr std::string_view step_catalogue_text = "Ваш каталог в приложении магазина";
inline constexpr std::string_view step_cart_title = "Быстрая работа с корзиной";
inline constexpr std::string_view step_cart_text = "Поиск товаров и сканирование штрихкодов";
inline constexpr std::string_view step_customer_title = "Покупатель — по желанию";
inline constexpr std::string_view step_customer_text = "Выберите клиента или работайте без него";

// ---- sign-in form ----
inline constexpr std::string_view sign_in_title = "Добро пожаловать";
inline constexpr std::string_view sign_in_subtitle = "Войдите в свой аккаунт Brovik";
inline constexpr std::string_view login_label = "Логин";
inline constexpr std::string_view login_hint = "Логин или электронная почта";
inline constexpr std::string_view password_label = "Пароль";
inline constexpr std::string_view password_hint = "Введите пароль";
inline constexpr std::string_view password_hide = "Скрыть";
inline constexpr std::string_view password_show = "Показать";
inline constexpr std::string_view code_label = "Код подтверждения Brovik";
inline constexpr std::string_view code_hint = "Код двухфакторной авторизации";
inline constexpr std::string_view sign_in_button = "Войти в Brovik";
inline constexpr std::string_view divider_or = "или";
inline constexpr std::string_view yandex_letter = "Я";
inline constexpr std::string_view yandex_button = "Войти через Яндекс";
inline constexpr std::string_view sign_in_waiting = "Ожидаем подтверждение входа…";
inline constexpr std::string_view same_account_before_domain = "Используйте тот же аккаунт, что и на ";
inline constexpr std::string_view yandex_password_note = "Пароль Яндекса вводится только на странице Яндекса.";

// ---- header and status bar ----
inline constexpr std::string_view product_name = "Brovik Розница";
inline constexpr std::string_view product_tagline = "Рабочее место розничного магазина";
inline constexpr std::string_view early_version = "Ранняя версия · 0.0.1";
inline constexpr std::string_view status_signed_out = "Brovik · Розничная торговля";
inline constexpr std::string_view status_idle = "Все изменения корзины сохраняются автоматически";

// ---- navigation ----
inline constexpr std::string_view section_selling = "Продажа";
inline constexpr std::string_view section_products = "Товары";
inline constexpr std::string_view section_returns = "Возвраты";
inline constexpr std::string_view section_shift = "Смена и наличные";
inline constexpr std::string_view section_orders = "Онлайн-заказы";
inline constexpr std::string_view section_settings = "Настройки";
inline constexpr std::string_view current_store = "Текущий магазин";
inline constexpr std::string_view store_choice_prompt = "Выберите магазин";
inline constexpr std::string_view unnamed_store = "Без названия";
inline constexpr std::string_view no_own_stores = "Нет доступных собственных складов. Проверьте права в Brovik.";
inline constexpr std::string_view catalogue_count = "В каталоге: {} товаров";
inline constexpr std::string_view catalogue_updated = "Обновлено: {}";
inline constexpr std::string_view outbox_queue = "Продаж в очереди Brovik: {}";

// ---- connection block and settings tabs ----
inline constexpr std::string_view connection_heading = "Подключение к Brovik";
inline constexpr std::string_view connection_ready = "Кабинет подключён. Данные магазина доступны в приложении.";
inline constexpr std::string_view sign_out_button = "Выйти из Brovik";
inline constexpr std::string_view settings_tab_connection = "Подключение к Brovik";
inline constexpr std::string_view settings_tab_equipment = "Оборудование";
inline constexpr std::string_view settings_tab_photos = "Фотографии и кэш";
inline constexpr std::string_view auto_refresh_catalogue = "Обновлять каталог каждые 5 минут";

// ---- session check ----
inline constexpr std::string_view session_check = "Проверка сессии Brovik…";

// ---- placeholder sections ----
inline constexpr std::string_view returns_heading = "Возвраты от покупателей";
inline constexpr std::string_view returns_description = "Раздел будет доступен после подключения фискальных продаж.";
inline constexpr std::string_view returns_item_search = "Поиск исходной продажи и частичный возврат";
inline constexpr std::string_view returns_item_refund = "Возврат наличными или на исходный банковский платёж";
inline constexpr std::string_view returns_item_reason = "Причина, состояние товара и дополнительные инструкции";
inline constexpr std::string_view returns_item_marking = "Проверка маркировки и чек возврата";
inline constexpr std::string_view orders_heading = "Онлайн-заказы магазина";
inline constexpr std::string_view orders_description = "Раздел будет подключён к заказам выбранного склада Brovik.";
inline constexpr std::string_view orders_item_store = "Заказы только текущего магазина";
inline constexpr std::string_view orders_item_picking = "Сборка по ячейкам, сканирование и маркировка";
inline constexpr std::string_view orders_item_statuses = "Разрешённые переходы статусов";
inline constexpr std::string_view orders_item_stock =
    "Остатки передаются на маркетплейсы через существующие настройки Brovik";
inline constexpr std::string_view placeholder_item = "• {}";
inline constexpr std::string_view placeholder_note =
    "Эти операции пока не выполняются. Доступные функции: импорт каталога, поиск и локальная корзина.";

// ---- cart panel and customer picker ----
inline constexpr std::string_view draft_saved = "Черновик сохранён на этом компьютере.";
inline constexpr std::string_view cart_total_heading = "Итого";
inline constexpr std::string_view customer_label = "Клиент · необязательно";
inline constexpr std::string_view no_customer = "Без клиента";
inline constexpr std::string_view customer_search_hint = "Имя, телефон или почта";
inline constexpr std::string_view add_customer_button = "Добавить клиента";
inline constexpr std::string_view customer_name_hint = "Имя клиента";
inline constexpr std::string_view customer_phone_hint = "Телефон — необязательно";
inline constexpr std::string_view customer_email_hint = "Email — необязательно";
inline constexpr std::string_view customer_kept_locally =
    "Клиент сохранится локально и будет передан в Brovik в составе зарегистрированной продажи.";
inline constexpr std::string_view save_customer_button = "Сохранить клиента";
inline constexpr std::string_view items_count_prefix = "Товаров: ";
inline constexpr std::string_view prices_partly_missing = "Для части товаров цена не задана.";
inline constexpr std::string_view sale_settings_confirmed = "Цены в рублях · настройки продажи подтверждены";
inline constexpr std::string_view sale_settings_needed = "Перед оплатой задайте настройки продажи в разделе Оборудование.";
inline constexpr std::string_view pay_card_button = "Оплата картой";
inline constexpr std::string_view pay_card_unavailable =
    "Для Сбера нужен комплект интеграции и банковская настройка терминала.";
inline constexpr std::string_view pay_cash_button = "Оплата наличными";
inline constexpr std::string_view checkout_prepared = "Оплата подготовлена";
inline constexpr std::string_view checkout_paid = "Наличные приняты · ожидается чек";
inline constexpr std::string_view checkout_finishing = "Завершаем фискальный чек";
inline constexpr std::string_view check_and_continue = "Проверить результат и продолжить";
inline constexpr std::string_view cancel_preparation_button = "Отменить подготовку…";
inline constexpr std::string_view sales_waiting_prefix = "Продажи · ожидают Brovik: ";
inline constexpr std::string_view clear_cart_button = "Очистить корзину…";
inline constexpr std::string_view clear_cart_question = "Очистить текущий черновик?";
inline constexpr std::string_view clear_cart_confirm = "Очистить";
inline constexpr std::string_view clear_cart_cancel = "Отмена";

// ---- sale screen ----
inline constexpr std::string_view scan_hint = "Сканируйте штрихкод товара";
inline constexpr std::string_view add_from_catalogue = "Добавить товары из каталога";
inline constexpr std::string_view add_products_title = "Добавить товары в продажу";
inline constexpr std::string_view sale_empty = "В продаже пока нет товаров";
inline constexpr std::string_view sale_empty_hint = "Отсканируйте штрихкод или нажмите + для выбора из каталога.";
inline constexpr std::string_view line_price_prefix = "Цена: ";
inline constexpr std::string_view line_price_missing = "Цена не указана";
inline constexpr std::string_view line_fewer = "−";  // the minus sign U+2212
inline constexpr std::string_view line_more = "+";
inline constexpr std::string_view line_remove = "Удалить";
inline constexpr std::string_view line_details_separator = " · ";

// ---- shift screen ----
inline constexpr std::string_view shift_heading = "Смена и наличные";
inline constexpr std::string_view register_kind_atol = "АТОЛ · ДККТ 10";
inline constexpr std::string_view register_kind_evotor = "Эвотор Power · внешний ФР";
inline constexpr std::string_view register_kind_shtrih = "Штрих-М · Драйвер ККТ";
inline constexpr std::string_view register_kind_dreamkas = "Дримкас / Viki Print · VikiDriver";
inline constexpr std::string_view register_where_configured = "Подключение кассы задаётся в Настройки → Оборудование.";
inline constexpr std::string_view operator_password_label = "Пароль оператора кассы — только для следующей операции";
inline constexpr std::string_view check_register = "Проверить состояние / сверить результат";
inline constexpr std::string_view open_shift = "Открыть смену";
inline constexpr std::string_view close_shift = "Закрыть смену";
inline constexpr std::string_view confirm_open_shift = "Подтвердите открытие смены на подключённой кассе.";
inline constexpr std::string_view confirm_close_shift = "Подтвердите закрытие смены и печать отчёта на подключённой кассе.";
inline constexpr std::string_view shift_confirm = "Подтвердить";
inline constexpr std::string_view shift_cancel = "Отмена";
inline constexpr std::string_view shift_closed = "Смена закрыта";
inline constexpr std::string_view shift_open = "Смена открыта";
inline constexpr std::string_view shift_expired = "Смена больше 24 часов";
inline constexpr std::string_view shift_unknown = "Состояние смены неизвестно";
inline constexpr std::string_view cash_not_yet =
    "Внесение, изъятие и расчёт наличного остатка будут доступны после подключения журнала завершённых продаж. "
    "Чек продажи печатается на кассе при оплате наличными; возвраты пока не оформляются.";

// ---- register commands ----
inline constexpr std::string_view register_rights_missing = "Недостаточно прав Brovik для управления кассой.";
inline constexpr std::string_view register_cashier_missing = "Укажите имя кассира в настройках оборудования.";
inline constexpr std::string_view register_wait_previous = "Дождитесь завершения и сверки предыдущей операции с кассой.";
inline constexpr std::string_view register_checking = "Проверяем кассу…";
inline constexpr std::string_view register_module_busy = "Модуль кассы занят.";

// ---- register connection settings ----
inline constexpr std::string_view register_description_atol =
    "USB через официальный ДККТ 10. Укажите абсолютный путь к libfptr10.so; разрядность драйвера и приложения "
    "должна совпадать.";
inline constexpr std::string_view register_description_evotor =
    "Power в режиме внешнего ФР, HTTP по локальной сети. Публичный протокол — ФФД 1.05. USB и остальные "
    "смарт-терминалы Эвотор этим адаптером не подключаются.";
inline constexpr std::string_view register_description_shtrih =
    "Linux: официальный драйвер ККТ через программу-посредник, заданную при сборке. USB определяется как "
    "последовательный порт. Пароль оператора вводится для подключения и не сохраняется.";
inline constexpr std::string_view register_description_dreamkas =
    "USB через установленную службу VikiDriver на этом компьютере. Заводской номер обязателен: он исключает "
    "отправку команды другой кассе.";
// Followed by the driver host program's full path, then the suffix.
inline constexpr std::string_view shtrih_host_note_prefix = "Программа драйвера: ";
inline constexpr std::string_view shtrih_host_note_suffix =
    ". Настройте имя и ИНН оператора для его пароля в официальном драйвере.";

// ---- equipment settings tab ----
inline constexpr std::string_view equipment_heading = "Оборудование";
inline constexpr std::string_view register_heading = "Фискальная касса текущего магазина";
inline constexpr std::string_view register_serial_label = "Заводской номер кассы";
inline constexpr std::string_view register_library_label = "Путь к библиотеке ДККТ 10";
inline constexpr std::string_view register_host_label = "Локальный IPv4-адрес Power";
inline constexpr std::string_view register_host_note =
    "Порт 54345. ФФД 1.2 требует отдельной спецификации производителя.";
inline constexpr std::string_view register_com_label = "COM-порт";
inline constexpr std::string_view register_service_port_label = "Порт локальной службы VikiDriver";
inline constexpr std::string_view register_cashier_label = "Имя кассира";
inline constexpr std::string_view register_cashier_inn_label = "ИНН кассира (если используется)";
inline constexpr std::string_view save_register_connection = "Сохранить подключение";
inline constexpr std::string_view check_register_connection = "Проверить связь";
inline constexpr std::string_view register_connection_saved = "Настройки кассы сохранены для этого магазина.";
inline constexpr std::string_view sale_heading = "Продажа в текущем магазине";
inline constexpr std::string_view sale_settings_hint = "СНО и ставка должны соответствовать регистрации кассы и продаваемым товарам.";
inline constexpr std::string_view tax_system_prompt = "Выберите СНО";
inline constexpr std::string_view tax_system_general = "ОСНО";
inline constexpr std::string_view tax_system_simplified_income = "УСН доходы";
inline constexpr std::string_view tax_system_simplified_profit = "УСН доходы минус расходы";
inline constexpr std::string_view tax_system_agricultural = "ЕСХН";
inline constexpr std::string_view tax_system_patent = "Патент";
inline constexpr std::string_view vat_prompt = "Выберите НДС";
inline constexpr std::string_view vat_none = "Без НДС";
inline constexpr std::string_view vat_zero = "НДС 0%";
inline constexpr std::string_view vat_ten = "НДС 10%";
inline constexpr std::string_view vat_twenty_two = "НДС 22%";
inline constexpr std::string_view vat_five = "НДС 5%";
inline constexpr std::string_view vat_seven = "НДС 7%";
inline constexpr std::string_view card_prices_rub = "Использовать цену карточки Brovik в рублях для розничной продажи";
inline constexpr std::string_view sale_goods_note =
    "Поддерживаются штучные немаркированные товары. Касса сверяется с ИНН организации из Brovik.";
inline constexpr std::string_view save_sale_settings = "Сохранить настройки продажи";
inline constexpr std::string_view sale_settings_saved = "Настройки продажи сохранены для магазина.";
inline constexpr std::string_view card_terminal_heading = "Терминал оплаты картой";
inline constexpr std::string_view card_terminal_description =
    "Сбер: UPOS; Т-Банк: Smart Sale. Для ВТБ и Альфа-Банка нужен комплект интеграции конкретного терминала от банка. "
    "Подключение банковских терминалов в этой версии ещё не реализовано.";
inline constexpr std::string_view card_terminal_note =
    "Оплата картой и фискальный чек — отдельные операции. Сборка приложения для Linux не подтверждает совместимость "
    "банковского USB-драйвера с Linux.";
inline constexpr std::string_view label_printer_heading = "Принтер этикеток";
inline constexpr std::string_view label_printer_hint =
    "Добавьте принтер и установите размер этикетки в настройках операционной системы.";
inline constexpr std::string_view save_default_printer = "Сохранить принтер по умолчанию";
inline constexpr std::string_view label_printing_note =
    "Печать доступна из строки товара и из карточки справа. Используются шаблоны товаров из Brovik и стандартная "
    "этикетка розницы.";

// Product card
inline constexpr std::string_view no_value = "—";
inline constexpr std::string_view stock_cell_unknown = "Ячейка не указана";

// Catalogue import status ("{}" stands where a number or a time goes)
inline constexpr std::string_view catalogue_loaded_count = "Загружено товаров: {}";
inline constexpr std::string_view catalogue_updated_at = "Обновлено {}";
inline constexpr std::string_view import_running = "Идёт импорт товаров из Brovik";
inline constexpr std::string_view import_stage_connecting = "Подключаемся к кабинету и проверяем магазин…";
inline constexpr std::string_view import_stage_pages = "Получено: {} товаров · загружается страница {}";
inline constexpr std::string_view import_stage_saving = "Сохраняем {} товаров на этом компьютере…";
inline constexpr std::string_view import_elapsed = "Прошло {} с. Товары появятся после полного сохранения.";
inline constexpr std::string_view import_failed = "Импорт не завершён";
inline constexpr std::string_view import_previous_kept = "Предыдущий каталог сохранён: {} товаров.";
inline constexpr std::string_view catalogue_not_loaded = "Товары ещё не загружены";
inline constexpr std::string_view import_hint_store = "Нажмите «Обновить из Brovik», чтобы загрузить каталог.";
inline constexpr std::string_view import_hint_no_store = "Для импорта выберите доступный магазин.";
inline constexpr std::string_view catalogue_imported_count = "Товары загружены: {}";
inline constexpr std::string_view catalogue_last_update = "Последнее успешное обновление: {}";
inline constexpr std::string_view catalogue_came_empty =
    "Brovik вернул пустой каталог. Проверьте кабинет и доступ к товарам.";

// ---- photo settings, preload and the photo window ----
inline constexpr std::string_view photos_heading = "Фотографии товаров";
inline constexpr std::string_view photos_offline_note = "Сохранённые фотографии доступны без сети после входа в Brovik.";
inline constexpr std::string_view photo_cache_enabled = "Кэшировать фотографии на компьютере";
inline constexpr std::string_view photo_preload_after_import = "Предзагружать все фотографии после импорта";
inline constexpr std::string_view photo_folder_label = "Папка на компьютере";
inline constexpr std::string_view photo_folder_hint = "Пусто — стандартная папка приложения";
inline constexpr std::string_view photo_limit_label = "Лимит папки, МБ";
inline constexpr std::string_view photo_folder_note =
    "В выбранной папке создаётся отдельный каталог для этого кабинета и пользователя. Существующие файлы не удаляются.";
inline constexpr std::string_view photo_settings_save = "Сохранить настройки";
inline constexpr std::string_view photo_settings_saved = "Настройки фотографий сохранены.";
inline constexpr std::string_view photo_profile_folder = "Каталог фотографий этого профиля:";
inline constexpr std::string_view preload_now = "Предзагрузить фотографии сейчас";
inline constexpr std::string_view preload_stop = "Остановить";
inline constexpr std::string_view preload_stopped = "Предзагрузка остановлена.";
inline constexpr std::string_view photo_window_title = "Фотография товара";
inline constexpr std::string_view photo_none_in_brovik = "У товара нет фотографии в Brovik.";
inline constexpr std::string_view photo_retry = "Повторить загрузку";

// ---- label printing dialog ----
inline constexpr std::string_view label_dialog_title = "Печать этикетки товара";
inline constexpr std::string_view label_article_prefix = "Артикул: ";
inline constexpr std::string_view label_working = "Выполняется…";
inline constexpr std::string_view label_choose_template = "Выберите шаблон";
inline constexpr std::string_view label_size_label = "Размер, мм";
inline constexpr std::string_view label_size_times = "×";
inline constexpr std::string_view label_paper_note = "Размер бумаги в драйвере должен совпадать с размером шаблона.";
inline constexpr std::string_view label_copies_label = "Количество копий";
inline constexpr std::string_view label_render = "Сформировать этикетку";
inline constexpr std::string_view label_open_pdf = "Открыть PDF";
inline constexpr std::string_view label_pdf_opened = "PDF открыт в системной программе просмотра.";
inline constexpr std::string_view label_print = "Напечатать на принтере";
inline constexpr std::string_view label_choose_printer = "Выберите принтер";
inline constexpr std::string_view label_refresh_printers = "Обновить принтеры";
inline constexpr std::string_view label_operation_running = "Дождитесь завершения текущей операции с этикеткой.";

// Catalogue screen and product card ("{}" stands where a number or a text goes)
inline constexpr std::string_view catalogue_search_hint = "Поиск по названию, артикулу, штрихкоду или характеристике";
inline constexpr std::string_view picker_search_hint = "Название, артикул, штрихкод или характеристика";
inline constexpr std::string_view refresh_from_brovik = "Обновить из Brovik";
inline constexpr std::string_view catalogue_match_count = "Товаров: {}";
inline constexpr std::string_view group_by_model = "По моделям";
inline constexpr std::string_view catalogue_loading = "Загрузка каталога…";
// A model's count of variants, in the form its number takes (model/text_helpers.hpp).
inline constexpr std::string_view model_variants_one = "{} вариант";
inline constexpr std::string_view model_variants_few = "{} варианта";
inline constexpr std::string_view model_variants = "{} вариантов";
inline constexpr std::string_view expand_sizes = "Развернуть размеры";
inline constexpr std::string_view collapse_sizes = "Свернуть размеры";
inline constexpr std::string_view expand_mark = "+";
inline constexpr std::string_view collapse_mark = "−";
inline constexpr std::string_view photo_pending = "…";
inline constexpr std::string_view photo_placeholder = "Фото";
inline constexpr std::string_view article_line = "Артикул: {}";
inline constexpr std::string_view barcode_line = "ШК: {}";
inline constexpr std::string_view print_label = "Печать этикетки";
inline constexpr std::string_view to_cart = "В корзину";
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

// Cash payment and cancel windows
inline constexpr std::string_view cash_payment_title = "Оплата наличными";
inline constexpr std::string_view cancel_preparation_title = "Отмена подготовки оплаты";
inline constexpr std::string_view payment_service_unreachable =
    "Нет связи с Brovik. Заказ сохранится в очереди до восстановления сети.";
inline constexpr std::string_view amount_due_prefix = "К оплате: ";
inline constexpr std::string_view rubles_suffix = " руб.";
inline constexpr std::string_view received_label = "Получено от покупателя";
inline constexpr std::string_view received_hint = "Сумма в рублях";
inline constexpr std::string_view change_prefix = "Сдача: ";
inline constexpr std::string_view receipt_after_confirm =
    "После подтверждения касса напечатает чек, а приложение автоматически создаст розничный заказ в Brovik.";
inline constexpr std::string_view retry_register_check = "Повторить проверку кассы";
inline constexpr std::string_view confirm_cash_received = "Наличные получены · напечатать чек";
inline constexpr std::string_view cancel_preparation_warning =
    "Если вы уже получили наличные, верните их покупателю. Отмена доступна до начала фискализации.";
inline constexpr std::string_view confirm_cancel_preparation = "Подтвердить отмену";
inline constexpr std::string_view continue_sale = "Продолжить продажу";

// Sales queue window
inline constexpr std::string_view sales_window_title = "Продажи и отправка в Brovik";
inline constexpr std::string_view sales_awaiting_prefix = "Ожидают подтверждения Brovik: ";
inline constexpr std::string_view check_sending = "Проверить отправку";
inline constexpr std::string_view sale_delivered_prefix = "В Brovik · заказ ";
inline constexpr std::string_view sale_queued_prefix = "В очереди · попыток ";
inline constexpr std::string_view sale_retry_automatic = "Повтор автоматически";

// A receipt the register made without telling its requisites: the window "Реквизиты чека"
inline constexpr std::string_view requisites_title = "Реквизиты чека";
inline constexpr std::string_view requisites_explained =
    "Чек зарегистрирован на кассе. Перепишите с напечатанного чека фискальный признак (ФП) и номер смены, "
    "чтобы сохранить продажу и передать её в Brovik.";
inline constexpr std::string_view requisites_document_prefix = "Номер документа (ФД): ";
inline constexpr std::string_view requisites_sign_label = "Фискальный признак (ФП)";
inline constexpr std::string_view requisites_sign_hint = "Цифры после «ФП» на чеке";
inline constexpr std::string_view requisites_shift_label = "Номер смены";
inline constexpr std::string_view requisites_shift_hint = "Цифры после «Смена» на чеке";
inline constexpr std::string_view requisites_submit = "Сохранить реквизиты и завершить продажу";
inline constexpr std::string_view requisites_invalid =
    "Проверьте реквизиты: ФП — от 1 до 32 цифр, номер смены — число от 1 до 4294967295.";
inline constexpr std::string_view requisites_refused =
    "Реквизиты не приняты. Сверьте ФП и номер смены с напечатанным чеком.";
inline constexpr std::string_view completing_from_requisites = "Сохраняем продажу по реквизитам чека…";

}  // namespace brovik::text
