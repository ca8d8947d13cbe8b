#pragma once
// The features' fields the core holds without naming them: everything the window holds for one
// signed-in session, one slice per feature, and the few fields a feature keeps across sessions.
// The session reset replaces the whole `Session` at once, so a field added to a slice starts
// every session afresh without anyone listing it; what must outlive a session is in `Kept` (the
// sign-in form, whose typed login stays; the catalogue's kept view) or in `RetailApp` itself
// (the generations, the main worker's commands out). Each feature reaches its fields through
// the accessors its header declares; only the window's own files and the tests include this
// header.
#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/catalogue/kept.hpp"
#include "app/labels/labels.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/register/register.hpp"
#include "app/sales/sales.hpp"
#include "app/settings/settings.hpp"
#include "app/sign_in/sign_in.hpp"

namespace brovik::app {

struct Kept {
  SignInForm sign_in;
  CatalogueKept catalogue;
};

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
