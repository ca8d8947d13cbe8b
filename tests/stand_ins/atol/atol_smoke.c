/*
 * Drives the stand-in library through one action, in the order the register driver calls
 * it, and prints what the register reported as key=value lines:
 *   atol_stand_in_smoke LIBRARY status|open_shift|close_shift|sell|resume
 * Exit code 0 when every tested call succeeded, 1 when one failed (named on stderr).
 */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "fiscal/atol_abi.h"

/* The loaded module and the handle the create export gave; main releases both at its end, the
   handle before the module. */
struct library {
  void* module;
  atol_handle handle;
};

/* Name of the first export or step that failed, or NULL; only the first is kept, command skips
   every later command once it is set, and main prints it on stderr and exits with 1. */
static const char* g_failed;

/* Looks an export up at every use, as the driver does. */
static void* need(struct library* lib, const char* name) {
  /* A missing export is recorded as the failure only when nothing failed earlier, so the first
     cause is the one reported. */
  void* f = dlsym(lib->module, name);
  if (f == NULL && g_failed == NULL) g_failed = name;
  return f;
}

static void command(struct library* lib, const char* name) {
  atol_command_fn f = (atol_command_fn)need(lib, name);
  /* A missing export has just set g_failed in need, so f is never called when NULL; a nonzero
     result marks this export as the failure. */
  if (g_failed == NULL && f(lib->handle) != 0) g_failed = name;
}

/* For the calls whose result the driver does not test: close_receipt, close. */
static void command_ignoring_result(struct library* lib, const char* name) {
  /* Runs even after an earlier failure, so the receipt and the connection are still closed
     whatever happened before. */
  atol_command_fn f = (atol_command_fn)need(lib, name);
  if (f != NULL) f(lib->handle);
}

/* The setters and getters below do not test g_failed; a missing export is still recorded by need,
   and a getter then returns 0. */
static void set_int(struct library* lib, int param, unsigned value) {
  atol_set_param_int_fn f = (atol_set_param_int_fn)need(lib, ATOL_EXPORT_SET_PARAM_INT);
  if (f != NULL) f(lib->handle, param, value);
}

static void set_str(struct library* lib, int param, const wchar_t* value) {
  atol_set_param_str_fn f = (atol_set_param_str_fn)need(lib, ATOL_EXPORT_SET_PARAM_STR);
  if (f != NULL) f(lib->handle, param, value);
}

static void set_double(struct library* lib, int param, double value) {
  atol_set_param_double_fn f = (atol_set_param_double_fn)need(lib, ATOL_EXPORT_SET_PARAM_DOUBLE);
  if (f != NULL) f(lib->handle, param, value);
}

static unsigned get_int(struct library* lib, int param) {
  atol_get_param_int_fn f = (atol_get_param_int_fn)need(lib, ATOL_EXPORT_GET_PARAM_INT);
  return f != NULL ? f(lib->handle, param) : 0;
}

static int get_bool(struct library* lib, int param) {
  atol_get_param_bool_fn f = (atol_get_param_bool_fn)need(lib, ATOL_EXPORT_GET_PARAM_BOOL);
  return f != NULL ? f(lib->handle, param) != 0 : 0;
}

/* Prints the text as key=value; only ASCII is expected back from the register. */
static void print_str(struct library* lib, const char* key, int param) {
  wchar_t buffer[ATOL_STRING_BUFFER_UNITS] = {0};
  atol_get_param_str_fn f = (atol_get_param_str_fn)need(lib, ATOL_EXPORT_GET_PARAM_STR);
  /* The size counts wide units with the NUL, so "ABC" comes back as 4; 0 or less, or more than the
     buffer holds, means no usable text and marks key as failed. */
  int size = f != NULL ? f(lib->handle, param, buffer, ATOL_STRING_BUFFER_UNITS) : 0;
  if (size < 1 || size > ATOL_STRING_BUFFER_UNITS) {
    if (g_failed == NULL) g_failed = key;
    return;
  }
  printf("%s=", key);
  /* Units of 128 and above print one '?' each, so the printed line stays ASCII. */
  for (int i = 0; buffer[i] != L'\0'; ++i) putchar(buffer[i] < 128 ? (int)buffer[i] : '?');
  putchar('\n');
}

static void connect_and_query(struct library* lib) {
  atol_set_single_setting_fn setting = (atol_set_single_setting_fn)need(lib, ATOL_EXPORT_SET_SINGLE_SETTING);
  /* need has recorded the missing export; nothing after this can work without the settings. */
  if (setting == NULL) return;
  /* Settings are made, then applied, then the connection opened, all before the status query that
     needs it. */
  setting(lib->handle, ATOL_SETTING_MODEL, ATOL_SETTING_MODEL_VALUE);
  setting(lib->handle, ATOL_SETTING_PORT, ATOL_SETTING_PORT_VALUE);
  command(lib, ATOL_EXPORT_APPLY_SINGLE_SETTINGS);
  command(lib, ATOL_EXPORT_OPEN);
  set_int(lib, ATOL_PARAM_QUERY_TYPE, ATOL_QUERY_STATUS);
  command(lib, ATOL_EXPORT_QUERY_DATA);
  /* Prints only when every call up to the query succeeded, so no default values are shown as the
     register's. */
  if (g_failed != NULL) return;
  print_str(lib, "serial", ATOL_PARAM_SERIAL_NUMBER);
  printf("shift_state=%u\n", get_int(lib, ATOL_PARAM_SHIFT_STATE));
  printf("shift_number=%u\n", get_int(lib, ATOL_PARAM_SHIFT_NUMBER));
}

static void login(struct library* lib) {
  /* The cashier parameters are set first, as parameters set before a command go with that command. */
  set_str(lib, ATOL_PARAM_CASHIER_NAME, L"Кассир Иванова А. А.");
  set_str(lib, ATOL_PARAM_CASHIER_INN, L"500100732259");
  command(lib, ATOL_EXPORT_OPERATOR_LOGIN);
}

static void fn_query(struct library* lib, unsigned type) {
  /* The query type goes in before fn_query_data, which reads it. */
  set_int(lib, ATOL_PARAM_FN_QUERY_TYPE, type);
  command(lib, ATOL_EXPORT_FN_QUERY_DATA);
}

static void read_fiscal_storage(struct library* lib) {
  /* The tag to read is set before the tag-value query, alongside the query type fn_query sets. */
  set_int(lib, ATOL_PARAM_TAG_NUMBER, ATOL_TAG_USER_INN);
  fn_query(lib, ATOL_FN_QUERY_TAG_VALUE);
  if (g_failed == NULL) print_str(lib, "inn", ATOL_PARAM_TAG_VALUE);
  fn_query(lib, ATOL_FN_QUERY_FN_INFO);
  if (g_failed == NULL) print_str(lib, "fn_serial", ATOL_PARAM_SERIAL_NUMBER);
  fn_query(lib, ATOL_FN_QUERY_LAST_DOCUMENT);
  if (g_failed == NULL) printf("last_document=%u\n", get_int(lib, ATOL_PARAM_DOCUMENT_NUMBER));
}

static void read_last_receipt(struct library* lib) {
  /* Read before fn_query, whose outputs replace those of the command before it, so printed comes
     from whichever command ran just before this function. */
  printf("printed=%d\n", get_bool(lib, ATOL_PARAM_DOCUMENT_PRINTED));
  fn_query(lib, ATOL_FN_QUERY_LAST_RECEIPT);
  if (g_failed != NULL) return;
  printf("document_number=%u\n", get_int(lib, ATOL_PARAM_DOCUMENT_NUMBER));
  printf("receipt_type=%u\n", get_int(lib, ATOL_PARAM_RECEIPT_TYPE));
  atol_get_param_double_fn sum = (atol_get_param_double_fn)need(lib, ATOL_EXPORT_GET_PARAM_DOUBLE);
  if (sum != NULL) printf("sum=%.2f\n", sum(lib->handle, ATOL_PARAM_RECEIPT_SUM));
  print_str(lib, "fiscal_sign", ATOL_PARAM_FISCAL_SIGN);
}

/* Every item parameter is set anew for each registration, one registration per sale line. */
static void add_item(struct library* lib, const wchar_t* name, double price, double quantity) {
  set_str(lib, ATOL_PARAM_ITEM_NAME, name);
  set_double(lib, ATOL_PARAM_ITEM_PRICE, price);
  set_double(lib, ATOL_PARAM_ITEM_QUANTITY, quantity);
  set_int(lib, ATOL_PARAM_ITEM_VAT_TYPE, ATOL_VAT_NONE);
  set_int(lib, ATOL_PARAM_TAG_1212, ATOL_SUBJECT_COMMODITY);
  set_int(lib, ATOL_PARAM_TAG_1214, ATOL_METHOD_FULL_PAYMENT);
  command(lib, ATOL_EXPORT_REGISTRATION);
}

/* Two loaves of bread at 45.50 and one milk at 89.90, paid in cash: 180.90. */
static void sell(struct library* lib) {
  /* The fiscal storage is read and the cashier logged in before the receipt opens; tax system, the
     electronic flag and receipt type are set as parameters of open_receipt. */
  read_fiscal_storage(lib);
  login(lib);
  set_int(lib, ATOL_PARAM_TAX_SYSTEM, ATOL_TAX_SIMPLIFIED_INCOME);
  atol_set_param_bool_fn electronic = (atol_set_param_bool_fn)need(lib, ATOL_EXPORT_SET_PARAM_BOOL);
  if (electronic != NULL) electronic(lib->handle, ATOL_PARAM_ELECTRONIC, 0);
  set_int(lib, ATOL_PARAM_RECEIPT_TYPE, ATOL_RECEIPT_SELL);
  command(lib, ATOL_EXPORT_OPEN_RECEIPT);
  /* 2 × 45.50 = 91.00, plus 1 × 89.90, gives the 180.90 paid below. */
  add_item(lib, L"Хлеб «Бородинский»", 45.50, 2);
  add_item(lib, L"Молоко 3,2% 1 л", 89.90, 1);
  set_int(lib, ATOL_PARAM_PAYMENT_TYPE, ATOL_PAYMENT_CASH);
  set_double(lib, ATOL_PARAM_PAYMENT_SUM, 180.90);
  command(lib, ATOL_EXPORT_PAYMENT);
  /* With any failure so far the receipt is neither closed nor checked. */
  if (g_failed != NULL) return;
  /* Whether the receipt closed is decided by check_document_closed alone. */
  command_ignoring_result(lib, ATOL_EXPORT_CLOSE_RECEIPT);
  command(lib, ATOL_EXPORT_CHECK_DOCUMENT_CLOSED);
  /* A register that answers but reports the document still open is a failure named "document
     closed". */
  if (g_failed == NULL && !get_bool(lib, ATOL_PARAM_DOCUMENT_CLOSED)) g_failed = "document closed";
  if (g_failed == NULL) read_last_receipt(lib);
}

static void resume(struct library* lib) {
  read_fiscal_storage(lib);
  /* Resume makes no new document: it checks the last one and sends continue_print only when that
     document is closed but not printed. */
  command(lib, ATOL_EXPORT_CHECK_DOCUMENT_CLOSED);
  if (g_failed == NULL && !get_bool(lib, ATOL_PARAM_DOCUMENT_CLOSED)) g_failed = "document closed";
  if (g_failed == NULL && !get_bool(lib, ATOL_PARAM_DOCUMENT_PRINTED)) command(lib, ATOL_EXPORT_CONTINUE_PRINT);
  if (g_failed == NULL) read_last_receipt(lib);
}

int main(int argc, char** argv) {
  /* Wrong usage exits with 2, apart from the 1 of a failed call. */
  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY status|open_shift|close_shift|sell|resume\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here with
     dlerror's text rather than at a later call. */
  struct library lib = {dlopen(argv[1], RTLD_NOW | RTLD_LOCAL), NULL};
  if (lib.module == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  atol_create_fn create = (atol_create_fn)need(&lib, ATOL_EXPORT_CREATE);
  /* A nonzero result, or a zero result that left the handle NULL, both count as create failing. */
  if (create != NULL && (create(&lib.handle) != 0 || lib.handle == NULL)) g_failed = ATOL_EXPORT_CREATE;
  const char* action = argv[2];
  /* The action below still runs after a failure, but command does nothing once g_failed is set. */
  if (g_failed == NULL) connect_and_query(&lib);
  if (strcmp(action, "open_shift") == 0) {
    login(&lib);
    command(&lib, ATOL_EXPORT_OPEN_SHIFT);
  } else if (strcmp(action, "close_shift") == 0) {
    login(&lib);
    set_int(&lib, ATOL_PARAM_REPORT_TYPE, ATOL_REPORT_CLOSE_SHIFT);
    command(&lib, ATOL_EXPORT_REPORT);
  } else if (strcmp(action, "sell") == 0) {
    sell(&lib);
  } else if (strcmp(action, "resume") == 0) {
    resume(&lib);
  } else if (strcmp(action, "status") != 0) {
    g_failed = "unknown action";
  }
  /* With a handle, close and destroy run even after a failure, so the library sees the session
     end. */
  if (lib.handle != NULL) {
    command_ignoring_result(&lib, ATOL_EXPORT_CLOSE);
    atol_destroy_fn destroy = (atol_destroy_fn)need(&lib, ATOL_EXPORT_DESTROY);
    if (destroy != NULL) destroy(&lib.handle);
  }
  /* Unloaded only after destroy, whose code lives in this module. */
  dlclose(lib.module);
  if (g_failed != NULL) {
    fprintf(stderr, "atol stand-in smoke: %s failed\n", g_failed);
    return 1;
  }
  return 0;
}
