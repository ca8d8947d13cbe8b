/*
 * The boundary with the ATOL KKT driver library ("ДККТ 10"): the exports the program calls,
 * as function pointer types to look up with dlsym, and the parameter numbers and values it
 * passes. Plain C, so that the register driver and the test stand-in of the library are
 * held to one set of declarations.
 *
 * Texts cross the boundary as NUL-terminated wchar_t strings, UTF-32 on Linux (UTF-16 on
 * Windows, where the vendor's library is fptr10.dll; on Linux it is libfptr10.so).
 *
 * What the library's behaviour leaves to us, and how both sides take it:
 *  - A string getter returns the number of wchar_t units the value needs INCLUDING its
 *    terminating NUL: an empty value gives 1, a value of 255 characters gives 256 and fits
 *    a buffer of ATOL_STRING_BUFFER_UNITS; 256 characters give 257 and do not. When the
 *    buffer is too small the library writes as much as fits followed by a NUL, so a caller
 *    that ignores the returned size reads a cut value; the driver must check the size.
 *    A value that no command has produced gives 0 and an empty buffer.
 *  - Parameters set before a command are consumed by it: every command starts the next one
 *    with no parameters set.
 *  - Every command replaces the values readable afterwards; a value is readable until the
 *    next command. Getters and setters are not commands.
 *  - The status query and the fiscal-storage queries of types 0, 2 and 5 also leave
 *    ATOL_PARAM_RECEIPT_TYPE: the type of the receipt open on the register, 0 when none.
 *    Query type 4 (last receipt) leaves the type of that receipt instead.
 *  - ATOL_PARAM_DOCUMENT_PRINTED is left by check_document_closed (the last document's
 *    paper printed completely) and again by continue_print, which refreshes it after it
 *    has printed the rest of the last document.
 *  - A command returns 0 on success and -1 on failure; the program never reads anything
 *    else about a failure.
 */
#ifndef BROVIK_FISCAL_ATOL_ABI_H
#define BROVIK_FISCAL_ATOL_ABI_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An opaque driver handle; created by libfptr_create into a slot the caller owns. */
typedef void* atol_handle;

typedef int (*atol_create_fn)(atol_handle* slot);
typedef void (*atol_destroy_fn)(atol_handle* slot);
/* Every command: open, close, apply_single_settings, the queries, the documents. */
typedef int (*atol_command_fn)(atol_handle handle);
typedef void (*atol_set_single_setting_fn)(atol_handle handle, const wchar_t* name,
                                           const wchar_t* value);
typedef void (*atol_set_param_int_fn)(atol_handle handle, int param, unsigned int value);
typedef void (*atol_set_param_bool_fn)(atol_handle handle, int param, int value);
typedef void (*atol_set_param_double_fn)(atol_handle handle, int param, double value);
typedef void (*atol_set_param_str_fn)(atol_handle handle, int param, const wchar_t* value);
typedef unsigned int (*atol_get_param_int_fn)(atol_handle handle, int param);
typedef int (*atol_get_param_bool_fn)(atol_handle handle, int param);
typedef double (*atol_get_param_double_fn)(atol_handle handle, int param);
/* Returns the units the value needs with its NUL (see above); `size` is in units. */
typedef int (*atol_get_param_str_fn)(atol_handle handle, int param, wchar_t* buffer, int size);

/* The exported names, each with the type above that it has. */
#define ATOL_EXPORT_CREATE "libfptr_create"                       /* atol_create_fn */
#define ATOL_EXPORT_DESTROY "libfptr_destroy"                     /* atol_destroy_fn */
#define ATOL_EXPORT_CLOSE "libfptr_close"                         /* atol_command_fn */
#define ATOL_EXPORT_SET_SINGLE_SETTING "libfptr_set_single_setting"
#define ATOL_EXPORT_APPLY_SINGLE_SETTINGS "libfptr_apply_single_settings" /* command */
#define ATOL_EXPORT_OPEN "libfptr_open"                           /* command */
#define ATOL_EXPORT_SET_PARAM_INT "libfptr_set_param_int"
#define ATOL_EXPORT_SET_PARAM_STR "libfptr_set_param_str"
#define ATOL_EXPORT_SET_PARAM_DOUBLE "libfptr_set_param_double"
#define ATOL_EXPORT_SET_PARAM_BOOL "libfptr_set_param_bool"
#define ATOL_EXPORT_GET_PARAM_INT "libfptr_get_param_int"
#define ATOL_EXPORT_GET_PARAM_STR "libfptr_get_param_str"
#define ATOL_EXPORT_GET_PARAM_DOUBLE "libfptr_get_param_double"
#define ATOL_EXPORT_GET_PARAM_BOOL "libfptr_get_param_bool"
#define ATOL_EXPORT_QUERY_DATA "libfptr_query_data"               /* command */
#define ATOL_EXPORT_FN_QUERY_DATA "libfptr_fn_query_data"         /* command */
#define ATOL_EXPORT_OPERATOR_LOGIN "libfptr_operator_login"       /* command */
#define ATOL_EXPORT_OPEN_SHIFT "libfptr_open_shift"               /* command */
#define ATOL_EXPORT_REPORT "libfptr_report"                       /* command */
#define ATOL_EXPORT_OPEN_RECEIPT "libfptr_open_receipt"           /* command */
#define ATOL_EXPORT_REGISTRATION "libfptr_registration"           /* command */
#define ATOL_EXPORT_PAYMENT "libfptr_payment"                     /* command */
#define ATOL_EXPORT_CLOSE_RECEIPT "libfptr_close_receipt"         /* command */
#define ATOL_EXPORT_CHECK_DOCUMENT_CLOSED "libfptr_check_document_closed" /* command */
#define ATOL_EXPORT_CONTINUE_PRINT "libfptr_continue_print"       /* command */

/* Parameter numbers. Integers are unsigned 32-bit, doubles 64-bit, texts wchar_t. */
enum atol_param {
  ATOL_PARAM_QUERY_TYPE = 65587,        /* int in: query_data type, always 0 (status) */
  ATOL_PARAM_SERIAL_NUMBER = 65559,     /* str out: register serial (status) or FN serial (FN 2) */
  ATOL_PARAM_SHIFT_STATE = 65592,       /* int out: after the status query */
  ATOL_PARAM_SHIFT_NUMBER = 65599,      /* int out: after the status query */
  ATOL_PARAM_FN_QUERY_TYPE = 65622,     /* int in: fn_query_data type */
  ATOL_PARAM_TAG_NUMBER = 65623,        /* int in: tag of FN query type 0 */
  ATOL_PARAM_TAG_VALUE = 65624,         /* str out: tag value of FN query type 0 */
  ATOL_PARAM_DOCUMENT_NUMBER = 65598,   /* int out: FN query types 5 and 4 */
  ATOL_PARAM_RECEIPT_TYPE = 65545,      /* int in and out */
  ATOL_PARAM_REPORT_TYPE = 65546,       /* int in: report type, 0 closes the shift */
  ATOL_PARAM_TAX_SYSTEM = 65571,        /* int in */
  ATOL_PARAM_ELECTRONIC = 65572,        /* bool in */
  ATOL_PARAM_ITEM_NAME = 65631,         /* str in */
  ATOL_PARAM_ITEM_PRICE = 65632,        /* double in: roubles */
  ATOL_PARAM_ITEM_QUANTITY = 65633,     /* double in */
  ATOL_PARAM_ITEM_VAT_TYPE = 65569,     /* int in */
  ATOL_PARAM_TAG_1212 = 1212,           /* int in: subject of calculation, always 1 */
  ATOL_PARAM_TAG_1214 = 1214,           /* int in: method of calculation, always 4 */
  ATOL_PARAM_PAYMENT_TYPE = 65564,      /* int in */
  ATOL_PARAM_PAYMENT_SUM = 65565,       /* double in: roubles */
  ATOL_PARAM_DOCUMENT_CLOSED = 65644,   /* bool out: after check_document_closed */
  ATOL_PARAM_DOCUMENT_PRINTED = 65709,  /* bool out: check_document_closed, continue_print */
  ATOL_PARAM_RECEIPT_SUM = 65600,       /* double out: roubles, FN query type 4 */
  ATOL_PARAM_FISCAL_SIGN = 65626,       /* str out: FN query type 4 */
  ATOL_PARAM_CASHIER_NAME = 1021,       /* str in: before operator_login */
  ATOL_PARAM_CASHIER_INN = 1203         /* str in: before operator_login */
};

/* Values of ATOL_PARAM_QUERY_TYPE and ATOL_PARAM_FN_QUERY_TYPE. */
enum atol_query {
  ATOL_QUERY_STATUS = 0,
  ATOL_FN_QUERY_TAG_VALUE = 0,
  ATOL_FN_QUERY_FN_INFO = 2,
  ATOL_FN_QUERY_LAST_RECEIPT = 4,
  ATOL_FN_QUERY_LAST_DOCUMENT = 5
};

enum {
  ATOL_TAG_USER_INN = 1018,        /* with ATOL_FN_QUERY_TAG_VALUE: the registration INN */
  ATOL_REPORT_CLOSE_SHIFT = 0,
  ATOL_RECEIPT_NONE = 0,           /* ATOL_PARAM_RECEIPT_TYPE read back: no open document */
  ATOL_RECEIPT_SELL = 1,
  ATOL_SUBJECT_COMMODITY = 1,      /* tag 1212 */
  ATOL_METHOD_FULL_PAYMENT = 4,    /* tag 1214 */
  ATOL_STRING_BUFFER_UNITS = 256
};

/* ATOL_PARAM_SHIFT_STATE; any other value is a state the program does not know. */
enum atol_shift_state { ATOL_SHIFT_CLOSED = 0, ATOL_SHIFT_OPENED = 1, ATOL_SHIFT_EXPIRED = 2 };

/* ATOL_PARAM_TAX_SYSTEM. */
enum atol_tax_system {
  ATOL_TAX_GENERAL = 1,
  ATOL_TAX_SIMPLIFIED_INCOME = 2,
  ATOL_TAX_SIMPLIFIED_PROFIT = 4,
  ATOL_TAX_AGRICULTURAL = 16,
  ATOL_TAX_PATENT = 32
};

/* ATOL_PARAM_ITEM_VAT_TYPE. */
enum atol_vat {
  ATOL_VAT_TEN = 2,
  ATOL_VAT_ZERO = 5,
  ATOL_VAT_NONE = 6,
  ATOL_VAT_FIVE = 9,
  ATOL_VAT_SEVEN = 10,
  ATOL_VAT_TWENTY_TWO = 13
};

/* ATOL_PARAM_PAYMENT_TYPE. */
enum atol_payment { ATOL_PAYMENT_CASH = 0, ATOL_PAYMENT_ELECTRONIC = 1 };

/* Connection settings applied before libfptr_open, both passed as texts. */
#define ATOL_SETTING_MODEL L"Model"
#define ATOL_SETTING_MODEL_VALUE L"500"
#define ATOL_SETTING_PORT L"Port"
#define ATOL_SETTING_PORT_VALUE L"2"

#ifdef __cplusplus
}
#endif

#endif /* BROVIK_FISCAL_ATOL_ABI_H */
