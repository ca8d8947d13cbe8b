#include "model/sale_settings.hpp"

// The JSON forms of the records of the header, compiled here once for every file that uses
// them (see BROVIK_JSON_EXTERN_RECORD).
BROVIK_JSON_RECORD_INSTANCES(brovik::checkout::Settings);
