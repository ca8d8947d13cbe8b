/*
 * Converts a saved session to and from its compact JSON text, the output held in a Secret.
 */
#include "api/saved_session.hpp"

#include "model/secret_json.hpp"

namespace brovik::api {

json::JsonResult<SavedSession> parse_saved_session(std::string_view text) {
  return json::from_json_text<SavedSession>(text);
}

Secret saved_session_text(const SavedSession& session) { return json::to_secret_json(session); }

}  // namespace brovik::api
