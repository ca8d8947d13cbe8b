#pragma once
// A product's characteristics as the web service describes them (parameter values attached
// to the product, its view and its model) turned into the card's name-value list. Two shapes
// carry them: an object of parameter id -> array of value objects, and a flat array of value
// objects each naming its parameter. Every source goes into the same growing list, so a later
// source updates what an earlier one named. Pure computation on values already read.
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/json/value.hpp"
#include "model/product.hpp"

namespace brovik::product_mapping {

// Adds or updates the attributes `source` carries; any other JSON value carries none. On a
// failure (too many members, values or attributes; a name or value too long) the list may
// hold a partial result: the caller drops the whole product.
Result<void, std::string> map_product_characteristics(std::vector<Attribute>& attributes,
                                                      const json::JsonValue& source);

// The text of one value object: the chosen option's name, else the first of the typed values
// that is a text, number or flag; with its unit when it has one. None when it yields nothing.
std::optional<std::string> parse_characteristic_value(const json::JsonValue& element);

// A JSON number as the card shows it: an integer as its digits, any other number in the
// shortest decimal form that reads back as the same value.
std::string decimal_text(const json::JsonNumber& number);

}  // namespace brovik::product_mapping
