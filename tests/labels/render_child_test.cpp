// The render child by itself: what it serves, where it may go, which message it takes, and
// how it ends when the page refuses the job, never answers or its web process dies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "labels/page_files.hpp"
#include "labels/render_child.hpp"
#include "labels/render_job.hpp"
#include "labels/template_checks.hpp"
#include "labels/texts.hpp"
#include "model/json/json.hpp"
#include "platform/child_process.hpp"
#include "platform/test_seams.hpp"
#include "support/processes.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace brovik::labels {
namespace {

using namespace std::chrono_literals;
using json::JsonValue;

const std::string kSession = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(LabelPageScheme, ServesThePageItsScriptAndNothingElse) {
  struct Case {
    std::string_view path, type;
    std::string_view body;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8", label_page_index_html()},
      {"/labels.js", "text/javascript; charset=utf-8", label_page_script()},
      {"/", "text/plain", ""},
      {"/favicon.ico", "text/plain", ""},
      {"/index.htm", "text/plain", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto served = serve_label_page(c.path);
    EXPECT_EQ(served.content_type, c.type);
    EXPECT_EQ(served.body.size(), c.body.size());
    if (!c.body.empty()) {
      EXPECT_EQ(served.body.data(), c.body.data());  // the stored bytes themselves, not a copy
    }
  }
  EXPECT_EQ(label_page_index_html().size(), 107u);
  EXPECT_EQ(label_page_content_security_policy().size(), 170u);
  EXPECT_GT(label_page_script().size(), 1'000'000u);
}

TEST(LabelPageFonts, EveryNameOfTheTableAndNoOther) {
  const auto arial = label_page_font("Arial");
  ASSERT_TRUE(arial);
  for (const std::string_view name : {"Arial", "Roboto", "Courier", "Georgia", "Times New Roman", "Palatino Linotype",
                                      "Comic Sans MS", "Tahoma", "MS Sans Serif", "Roboto-Bold.ttf"}) {
    SCOPED_TRACE(name);
    const auto font = label_page_font(name);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->starts_with("AAEAAA")) << "base64 of a TrueType file";  // 00 01 00 00, then the table count
    EXPECT_GT(font->size(), 100'000u);
  }
  EXPECT_EQ(label_page_font("MS Sans Serif")->data(), arial->data()) << "one file, stored once";
  EXPECT_NE(*label_page_font("Roboto"), *label_page_font("Roboto-Bold.ttf"));
  for (const std::string_view name : {"", "Verdana", "Arial.ttf", "arial", "Arial ", "Roboto-Bold", "@Arial",
                                      "Times", "Times New Roman\tx"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(label_page_font(name));
  }
}

TEST(LabelPageNavigation, OnlyThePagesOwnAddress) {
  EXPECT_TRUE(is_label_page_url("retail://app/index.html"));
  for (const std::string_view uri : {"retail://app/index.html?x=1", "retail://app/index.html#top", "retail://app/",
                                     "retail://app/labels.js", "http://retail.localhost/index.html",
                                     "https://example.com/", "about:blank", "RETAIL://app/index.html"}) {
    SCOPED_TRACE(uri);
    EXPECT_FALSE(is_label_page_url(uri));
  }
}

TEST(LabelPageReply, OnlyThisJobsReplyFromThePageIsTaken) {
  const Secret session(kSession);
  const std::string page(kLabelPageAddress);
  struct Case {
    std::string name, body, uri;
    bool taken;
  };
  const Case cases[] = {
      {"a PDF", R"({"session":")" + kSession + R"(","pdf":"JVBERi0="})", page, true},
      {"a failure", R"({"error":true,"stage":"draw","session":")" + kSession + R"("})", page, true},
      {"another page", R"({"session":")" + kSession + R"(","pdf":"JVBERi0="})", page + "?x", false},
      {"another session", R"({"session":")" + std::string(64, 'f') + R"(","pdf":"JVBERi0="})", page, false},
      {"no session", R"({"error":true,"stage":"start"})", page, false},
      {"not JSON", "job", page, false},
      {"8,389,633 bytes", R"({"session":")" + kSession + R"(","pdf":")" + std::string(8'389'633 - 87, 'A') + "\"}",
       page, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_reply_to_job(c.body, c.uri, session), c.taken);
  }
  const std::string largest = R"({"session":")" + kSession + R"(","pdf":")" + std::string(8'389'632 - 87, 'A') + "\"}";
  ASSERT_EQ(largest.size(), 8'389'632u);
  EXPECT_TRUE(is_reply_to_job(largest, page, session));
}

// The child started by hand, as the parent would, with `job` on its input.
testing::ProgramRun run_child(const std::string& job) {
  return testing::run_program(platform::own_executable().value(), {"--render-label"}, job);
}

TEST(RenderChild, RefusesABadJobBeforeAnyWindow) {
  struct Case {
    std::string name, job;
  };
  const Case cases[] = {
      {"an empty object", "{}"},
      {"a session of 63 digits", R"({"session":")" + kSession.substr(1) + R"(","label":{},"data":{}})"},
      {"a session with a blank", R"({"session":")" + kSession.substr(1) + R"( ","label":{},"data":{}})"},
      {"not UTF-8", "{\"session\":\"" + kSession + "\",\"label\":\"\xff\",\"data\":{}}"},
      {"262,145 bytes", R"({"session":")" + kSession + R"(","label":")" + std::string(262'145 - 96, 'x') + R"(","data":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ran = run_child(c.job);
    EXPECT_EQ(ran.exit.code, 1);
    EXPECT_EQ(ran.output, "");
  }
}

std::string job_text(std::string_view label_json, std::string_view session = kSession) {
  Product p;
  p.id = 5;
  p.name = "Носки";
  p.barcodes = {"4607001234562"};
  JsonValue::Object label = *json::from_json_text<JsonValue>(label_json).value().object();
  label["imageWidth"] = JsonValue(json::JsonNumber{json::JsonNumber::Class::Float, 0, 0, 164.4});
  label["imageHeight"] = JsonValue(json::JsonNumber{json::JsonNumber::Class::Float, 0, 0, 113.4});
  JsonValue::Object job{{"session", JsonValue(std::string(session))},
                        {"label", JsonValue(std::move(label))},
                        {"data", json::from_json_text<JsonValue>(R"({"product":{"name":"Носки","barcode":"4607001234562"}})").value()}};
  // The keys in the parent's order: session, label, data.
  return R"({"session":)" + json::to_json(job["session"]).value() + R"(,"label":)" + json::to_json(job["label"]).value() +
         R"(,"data":)" + json::to_json(job["data"]).value() + "}";
}

std::string elements(std::string_view text, std::string_view params, std::string_view type = "TEXT", int count = 1) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) {
    if (i) list += ',';
    list += R"({"type":")" + std::string(type) + R"(","row":)" + std::to_string(i % 128 + 1) +
            R"(,"align":"LEFT","text":)" + json::to_json(std::string(text)).value() + R"(,"params":)" +
            json::to_json(std::string(params)).value() + "}";
  }
  return list + "]";
}

std::string label_with(const std::string& element_list) { return R"({"width":58,"height":40,"elements":)" + element_list + "}"; }

struct StageCase {
  const char* name;
  std::string job;
  const char* stage;  // nullptr: the page answers with the PDF
  friend void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }
};

class PageAnswer : public ::testing::TestWithParam<StageCase> {};

// The page's one reply, passed through by the child: the PDF, or the stage that failed.
TEST_P(PageAnswer, CarriesTheStageOfAFailure) {
  const StageCase& c = GetParam();
  const auto ran = run_child(c.job);
  ASSERT_EQ(ran.exit.code, 0);
  const auto reply = json::from_json_text<JsonValue>(ran.output);
  ASSERT_TRUE(reply.has_value()) << ran.output.substr(0, 200);
  const JsonValue::Object& fields = *reply->object();
  if (c.stage == nullptr) {
    ASSERT_TRUE(fields.contains("pdf")) << ran.output.substr(0, 200);
  } else {
    EXPECT_FALSE(fields.contains("pdf"));
    EXPECT_EQ(fields.at("error"), JsonValue(true));
    EXPECT_EQ(fields.at("stage"), JsonValue(c.stage));
  }
}

const std::string kUpper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

INSTANTIATE_TEST_SUITE_P(
    Jobs, PageAnswer,
    ::testing::Values(
        // The child takes a session in either case; the page only lower case, and the reply
        // echoes it (the parent then refuses it as another session).
        StageCase{"SessionInUpperCase", job_text(label_with(elements("${product.name}", "{}")), kUpper), "start"},
        StageCase{"TooManyElements", job_text(label_with(elements("x", "{}", "TEXT", 129))), "start"},
        // An image too large for an element's text: the page refuses the text before it is read.
        StageCase{"OversizedImage",
                  job_text(label_with(elements("data:image/png;base64," + std::string(16'400, 'A'), "{}", "IMAGE"))),
                  "validation"},
        StageCase{"ScriptInAPlaceholder", job_text(label_with(elements("${constructor.constructor('alert(1)')()}", "{}"))),
                  "validation"},
        // The job is data, never script source: markup in a text is printed as it stands.
        StageCase{"MarkupInAText",
                  job_text(label_with(elements(
                      R"(</script><script>window.webkit.messageHandlers.labelReply.postMessage('{}')</script>${product.name})",
                      "{}"))),
                  nullptr},
        StageCase{"BadPrinterSettingsOfABarcode",
                  job_text(label_with(elements("${product.barcode}", R"({"type":"ean13","linearBarcode":{"version":3}})",
                                               "BARCODE"))),
                  "draw"},
        StageCase{"ASecondPage", job_text(label_with(elements("${product.name}", R"({"textSize":30})", "TEXT", 12))),
                  "pdf"}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

std::string a_label_job() { return job_text(label_with(elements("${product.name}", R"({"textSize":12})"))); }

// The page cannot answer within a millisecond of the view's start: its process has not even
// started then. So the deadline, shortened, is what ends the child.
TEST(RenderChild, APageThatDoesNotAnswerInTimeIsEndedByTheDeadline) {
  testing::ScopedEnv shorter("BROVIK_TEST_DEADLINES", std::string("render-label-view=1"));
  const auto ran = run_child(a_label_job());
  EXPECT_EQ(ran.exit.code, 1);
  EXPECT_EQ(ran.output, "");
}

// The page's process is killed as a crash would end it, while the page waits for its job: the
// child stops where the page asks for it (its fault point, ":stop"), the test kills the web
// process and lets the child go on. The moment is a fact, not the machine's speed: the page has
// started and reached the child, and cannot have answered without the job. WebKit has taken the
// web process in long before (a helper that dies while WebKit still reads its process number
// from the launch socket ends the whole UI process with a breakpoint trap), so one try tells.
TEST(RenderChild, AWebProcessThatDiesEndsTheChild) {
  testing::ScopedEnv held("BROVIK_FAULT_POINT",
                          std::string(platform::fault_name::render_label_job_requested) + ":1:stop");
  auto child = platform::ChildProcess::start(platform::own_executable().value(), std::vector<std::string>{"--render-label"},
                                             platform::ProcessGroup::Own);
  ASSERT_TRUE(child.has_value()) << "the child did not start";
  const std::string job = a_label_job();
  ASSERT_EQ(::write(child->input().get(), job.data(), job.size()), static_cast<ssize_t>(job.size()));
  child->input().reset();

  // Stopped, or ended first; the child's own 35 s deadline comes before this bound.
  siginfo_t info{};
  const auto asked_bound = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < asked_bound) {
    info = {};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child->pid()), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT), 0);
    if (info.si_pid != 0) break;
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(info.si_code, CLD_STOPPED) << "the page never asked for its job";

  std::vector<pid_t> web_processes;
  for (const pid_t pid : testing::children_of(child->pid()))
    if (testing::command_name(pid).starts_with("WebKitWebProces")) web_processes.push_back(pid);
  ASSERT_EQ(web_processes.size(), 1u) << "the page's one web process";
  ASSERT_EQ(::kill(web_processes.front(), SIGKILL), 0);
  ASSERT_EQ(::kill(child->pid(), SIGCONT), 0);

  // It notices well before its own deadline.
  const auto bound = std::chrono::steady_clock::now() + 20s;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < bound) {
    const auto state = child->has_ended();
    ASSERT_TRUE(state.has_value());
    ended = *state;
    if (!ended) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(ended) << "the child did not notice";
  const platform::ChildExit exit = child->end();
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.signal, std::nullopt);
  EXPECT_EQ(testing::output_to_end(*child, 64 * 1024), "");
}

std::string new_marker() {
  std::random_device random;
  return "BROVIK_TEST_JOB_MARK=" + std::to_string(random()) + std::to_string(random());
}

// Nothing a render started outlives it: not the child, not its web and network processes,
// after a clean end and after the parent's deadline alike.
TEST(RenderParent, LeavesNoProcessBehind) {
  const std::string marker = new_marker();
  const std::size_t eq = marker.find('=');
  testing::ScopedEnv mark(marker.substr(0, eq).c_str(), marker.substr(eq + 1));
  Product p;
  p.id = 5;
  p.name = "Носки";
  p.barcodes = {"4607001234562"};

  EXPECT_TRUE(render_label(default_label_template(), p).has_value());
  EXPECT_EQ(testing::processes_marked(marker), std::vector<pid_t>{});

  testing::ScopedEnv shorter("BROVIK_TEST_DEADLINES", std::string("render-label=300"));
  EXPECT_EQ(render_label(default_label_template(), p).error(), SignInError::message(text::label_render_failed));
  EXPECT_EQ(testing::processes_marked(marker), std::vector<pid_t>{});
}

}  // namespace
}  // namespace brovik::labels
