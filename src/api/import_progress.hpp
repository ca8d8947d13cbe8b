#pragma once
// How far a catalogue import has come: what the main worker reports while it imports and what
// the window shows, apart from the import itself so that the window's state need not see it.
#include <cstdint>
#include <optional>

namespace brovik::api {

enum class ImportStage : std::uint8_t {
  Connecting = 0,  // asked, reaching the server
  Fetching = 1,    // pages are arriving
  Saving = 2,      // complete, being written to the local store
};

// How far an import has come, for the window's progress line.
struct ImportProgress {
  std::optional<std::uint64_t> total;  // the count the server last announced, once it did
  std::uint64_t received = 0;          // products converted and accepted so far
  std::uint64_t page = 0;              // the page being or just fetched, from 1; 0 outside the page loop
  ImportStage stage = ImportStage::Connecting;
  friend bool operator==(const ImportProgress&, const ImportProgress&) = default;
};

}  // namespace brovik::api
