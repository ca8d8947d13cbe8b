#include "api/request_bodies.hpp"

#include "model/json/json.hpp"
#include "model/secret_json.hpp"

namespace brovik::api {

Secret login_request_body(const LoginRequest& request) { return json::to_secret_json(request); }

std::string order_submission_body(const OrderSubmission& order) {
  // Writing into a buffer cannot fail.
  return json::to_json(order).value();
}

}  // namespace brovik::api
