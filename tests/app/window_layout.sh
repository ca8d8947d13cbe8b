# Where the cashier clicks, in screen pixels of the 1280 × 820 window at the top left of the
# display, as the screens draw it: the sign-in card's login field, the navigation's buttons and
# the shift screen's and the sale screen's scan field. A change of those screens' layout moves these.
login_field=(836 319)
nav_shift=(115 264)
nav_settings=(115 362)
open_shift=(307 239)
close_shift=(441 239)
confirm=(301 317)
sign_out=(333 286)
scan_field=(500 160)
# The sale section's navigation button, and the cash payment window, centred on the window: its
# received-cash field, and its confirm button (the change line that appears once the cash
# covers the total moves the button by less than half its height).
nav_selling=(115 117)
received_field=(640 390)
confirm_cash=(583 523)
# The cart panel's cash button with one line in the cart, and its sales button once a sale's
# printed-receipt line stands above it.
cash_button=(1113 440)
sales_button=(1084 537)
