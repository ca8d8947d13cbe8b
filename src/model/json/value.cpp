#include "model/json/value.hpp"

#include "model/json/record.hpp"

namespace brovik::json {

// Any JSON value, read by both readers and written into a buffer, compiled here once for
// every record that holds one.
template bool read_any(JsonByteReader&, JsonValue&);
template bool read_any(JsonTextReader&, JsonValue&);
template void write_any(JsonWriter<BufferSink>&, const JsonValue&);

}  // namespace brovik::json
