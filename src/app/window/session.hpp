#pragma once
// Everything the window holds for one signed-in session, one slice per feature. The session
// reset replaces the whole value at once, so a field added to a slice starts every session
// afresh without anyone listing it; what must outlive a session (the generations, the busy
// marks of commands still out, the login typed) is kept in `RetailApp` outside it.
#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/labels/labels.hpp"
#include "app/sales/sales.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/register/register.hpp"

namespace brovik::app {

struct Session {
  CatalogueState catalogue;
  ProductCardState card;
  CartState cart;
  PaymentState payment;
  OutboxState outbox;
  RegisterState till;
  PhotosState photos;
  LabelsState labels;
};

}  // namespace brovik::app
