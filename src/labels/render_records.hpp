#pragma once
// The label render job's request and reply. The job goes to the "--render-label" child and on
// to the label page; the reply comes back from the page through the child. The session
// token ties a reply to its job.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::labels {

// The largest render job the job builder writes and the render child reads.
inline constexpr std::size_t kMaxRenderJob = 262'144;

struct RenderJob {
  Secret session;
  json::JsonValue label;  // the template's object with the page size in points
  json::JsonValue data;   // the object the template's placeholders read
  friend bool operator==(const RenderJob&, const RenderJob&) = default;
};

// Without `pdf` the page failed; its failure report reads as such a reply.
struct RenderReply {
  Secret session;
  std::optional<std::string> pdf;  // standard base64
  friend bool operator==(const RenderReply&, const RenderReply&) = default;
};

}  // namespace brovik::labels

namespace brovik::json {

template <>
struct RecordSpec<labels::RenderJob> {
  static constexpr std::string_view name = "RenderJob";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("session", &labels::RenderJob::session),
      required("label", &labels::RenderJob::label),
      required("data", &labels::RenderJob::data),
  };
};

template <>
struct RecordSpec<labels::RenderReply> {
  static constexpr std::string_view name = "RenderReply";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("session", &labels::RenderReply::session),
      optional("pdf", &labels::RenderReply::pdf),
  };
};

}  // namespace brovik::json
