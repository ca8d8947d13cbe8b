# Where the cashier clicks, in screen pixels of the 1280 × 820 window at the top left of the
# display, as the screens draw it: the sign-in card's login field, the navigation's buttons and
# the shift screen's. A change of those screens' layout moves these.
login_field=(836 319)
nav_shift=(115 264)
nav_settings=(115 362)
open_shift=(307 239)
close_shift=(441 239)
confirm=(301 317)
sign_out=(333 286)
# The settings' photo tab (with caching switched on) and its buttons.
settings_tab_photos=(554 147)
photo_cache_enabled=(420 286)
photo_preload_after_import=(442 330)
photo_settings_save=(359 517)
preload_now=(372 662)
