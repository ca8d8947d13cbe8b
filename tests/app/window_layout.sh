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
