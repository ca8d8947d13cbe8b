# The window's features that include another feature's header, as "caller>called". The layers'
# check (cmake/check_layers.cmake) refuses any other include from one feature folder of src/app
# into another; HACKING.md ("The window's floors") says why each of these is there.
set(BROVIK_APP_FEATURE_CALLS
    cart>catalogue cart>payment cart>photos cart>product_card cart>sales
    catalogue>cart catalogue>labels catalogue>photos catalogue>product_card
    payment>cart payment>catalogue payment>register payment>sales
    photos>catalogue
    product_card>cart product_card>catalogue product_card>labels product_card>photos
    sales>product_card
    settings>labels settings>payment settings>photos settings>register settings>sign_in)
