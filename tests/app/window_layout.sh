# Where the cashier clicks, in screen pixels of the 1280 × 820 window at the top left of the
# display, as the screens draw it: the sign-in card's login field, the navigation's buttons and
# the shift screen's and the sale screen's scan field. A change of those screens' layout moves these.
login_field=(836 319)
nav_shift=(115 264)
nav_settings=(115 362)
open_shift=(307 239)
close_shift=(441 239)
confirm=(301 317)
sign_out=(334 306)
# The catalogue section: its navigation button, its search field, and the cart button of the
# list's first product row (under its model's header).
nav_products=(115 166)
catalogue_search=(600 177)
first_row_cart=(835 378)
scan_field=(500 160)
# The equipment tab of the settings (ATOL chosen, nothing typed yet): the tab, the connection's
# fields at the tab's first view, and after scrolling to its end (over `equipment_tab_scroll`)
# the cashier's field and "Проверить связь".
equipment_tab=(500 157)
register_serial=(426 640)
register_library=(526 712)
equipment_tab_scroll=(700 400)
register_cashier_scrolled=(426 236)
register_check_scrolled=(507 361)
# The settings' photo tab (with caching switched on) and its buttons.
settings_tab_photos=(650 157)
photo_cache_enabled=(420 306)
photo_preload_after_import=(442 350)
photo_settings_save=(359 537)
preload_now=(372 682)
# The sale section's navigation button, and the cash payment window, centred on the window: its
# received-cash field, and its confirm button (the window keeps its size while open: the change
# line that appears once the cash covers the total moves nothing).
nav_selling=(115 117)
received_field=(640 322)
confirm_cash=(583 584)
# The cart panel's cash button with one line in the cart, and its sales button once a sale's
# printed-receipt line stands above it.
cash_button=(1113 440)
sales_button=(1084 537)
# The catalogue list's first row's product name (the card opens), the card's "Печать этикетки",
# and in the label dialog, which opens at the central area's top left: the printer list, its
# first printer, and "Напечатать на принтере".
first_row_name=(440 332)
card_print_label=(1134 390)
label_dialog_printer=(428 315)
label_dialog_first_printer=(428 347)
label_dialog_print=(360 461)
# A point of "Напечатать на принтере" outside its text, and its colours while no printer is
# chosen and once one is.
label_dialog_print_face=(268 452)
label_dialog_print_idle='#66CAF1'
label_dialog_print_ready='#00A7E7'
# The cart panel's "Проверить результат и продолжить" under a recorded checkout's unknown result,
# and the window "Реквизиты чека", its top a quarter down the window: its four fields (the fiscal
# sign and the shift number, each beside its field typed again), its button, a point of the first
# field beyond its hint (white once the window is drawn) and one of its title bar.
check_and_continue=(1106 511)
requisites_sign=(522 440)
requisites_sign_again=(758 440)
requisites_shift=(522 514)
requisites_shift_again=(758 514)
requisites_submit=(578 570)
requisites_sign_face=(628 440)
requisites_title=(460 222)
# A point of the top edge of "Проверить результат и продолжить", drawn only while no checkout
# command is out (the checkout's answer is in), and the colour of a widget's edge on the panel.
check_and_continue_edge=(1106 494)
widget_edge='#DEE7F1'
# A floating window's title bar while it has the keyboard.
focused_title_fill='#E0F0F8'
# The product card's "В корзину" (for a product whose name takes one line), and a point of its
# face outside its text with the face's colour once the card shows a product.
card_to_cart=(997 390)
card_to_cart_face_at=(945 376)
card_to_cart_face='#00A7E7'
# The list's first row's photo cell (a click opens "Фотография товара").
first_row_photo=(300 368)
# The floating windows, each opened alone over the central area's top left: a point of their
# title bar and its colour while open, and their close buttons. "Продажи и отправка в Brovik",
# "Фотография товара" with a point inside the photo (white until the photo is drawn), and the
# label dialog.
floating_title=(494 105)
floating_title_fill='#E8F8FF'
sales_window_close=(991 105)
photo_window_close=(831 105)
photo_window_photo=(556 448)
photo_window_empty='#FFFFFF'
label_dialog_close=(741 105)
# The sale screen's lines, each with its photo: a point of the first and the third line's
# thumbnail (the card's white until the photo is drawn, which moves the line's buttons right)
# and their "+".
first_line_photo=(307 262)
third_line_photo=(307 554)
line_without_photo='#FFFFFF'
first_line_more=(450 301)
third_line_more=(450 593)
# A point of the cash window's title bar (its colour is the floating windows'), and the confirm
# button's face once the register is checked and the cash covers the total.
cash_window_title=(640 224)
confirm_cash_ready='#00A7E7'
# The store choice under the navigation, and its second store once open.
store_choice=(110 453)
store_choice_second=(100 509)
