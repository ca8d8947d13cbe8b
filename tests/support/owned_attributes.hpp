#pragma once
// A card's packed characteristics as texts of their own, for a test that changes one of them
// in place and puts the list back.
#include <string>
#include <vector>

#include "model/attribute_list.hpp"

namespace brovik::testing {

inline std::vector<Attribute> owned_attributes(const AttributeList& list) {
  std::vector<Attribute> owned;
  for (const AttributeView a : list) owned.push_back({std::string(a.name), std::string(a.value)});
  return owned;
}

}  // namespace brovik::testing
