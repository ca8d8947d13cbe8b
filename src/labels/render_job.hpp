#pragma once
// The parent's side of the label render job: check the template and the product, build the
// job with a fresh session, run the "--render-label" child and take the PDF from its reply.
// Blocks its caller (the print worker) for up to the child's 40 s deadline; when it returns
// the child and everything it started have ended.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "labels/label_template.hpp"
#include "model/product.hpp"

namespace brovik::labels {

// The PDF's bytes, or the message for the cashier.
Result<std::string, SignInError> render_label(const LabelTemplate& label, const Product& product);

// The job's JSON text for `session`; the template message when it exceeds 262,144 bytes.
Result<Secret, SignInError> build_render_job(const LabelTemplate& label, const Product& product,
                                             const Secret& session);

// The PDF in a child's output, checked against the job's session: the reply must parse, carry
// the same session byte for byte and a canonical base64 PDF of 5 to 6,291,456 bytes.
Result<std::string, SignInError> pdf_from_render_output(std::string_view output, const Secret& session);

}  // namespace brovik::labels
