#pragma once
// Everything the window holds for one signed-in session, one slice per feature. The session
// reset replaces the whole value at once, so a field added to a slice starts every session
// afresh without anyone listing it; what must outlive a session (the generations, the main
// worker's commands out, the login typed, the catalogue's kept fields) is kept in `RetailApp`
// outside it. Each feature reaches its slice through the accessor its header declares; only the
// window's own files and the tests include this header.
#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/labels/labels.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/register/register.hpp"
#include "app/sales/sales.hpp"
#include "app/settings/settings.hpp"

namespace brovik::app {

struct Session {
  CatalogueState catalogue;
  ProductCardState card;
  CartState cart;
  PaymentState payment;
  SalesState sales;
  RegisterState cash_register;
  PhotosState photos;
  LabelsState labels;
  SettingsState settings;
};

}  // namespace brovik::app
