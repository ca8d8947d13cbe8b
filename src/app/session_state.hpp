#pragma once
// Everything the window holds for one signed-in session, one slice per feature. The session
// reset replaces the whole value at once, so a field added to a slice starts every session
// afresh without anyone listing it; what must outlive a session (the generations, the busy
// marks of commands still out, the login typed) is kept in `RetailApp` outside it.
#include "app/cart.hpp"
#include "app/catalogue.hpp"
#include "app/labels.hpp"
#include "app/outbox.hpp"
#include "app/payment.hpp"
#include "app/photos.hpp"
#include "app/product_card.hpp"
#include "app/register_commands.hpp"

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
