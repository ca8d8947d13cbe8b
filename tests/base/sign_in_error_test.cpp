/*
 * Checks SignInError's shown sentence for each kind, and that a copy keeps a challenge-carrying
 * kind intact. Also checks that an attached failure cause is stored but left out of both display()
 * and equality.
 */
#include <gtest/gtest.h>

#include "base/sign_in_error.hpp"

namespace brovik {
namespace {

TEST(SignInError, DisplaysTheSentenceOfEachKind) {
  struct Case {
    std::string_view name;
    SignInError error;
    std::string_view shown;
  };
  // The challenge text never appears in its sentence, nor does requisites_required's document
  // number 42; message shows its own text unchanged.
  const Case cases[] = {
      {"message as it is", SignInError::message("Не удалось прочитать или сохранить локальную базу."),
       "Не удалось прочитать или сохранить локальную базу."},
      {"session invalid", SignInError::session_invalid(), "Сессия недействительна. Войдите в Brovik снова."},
      {"code required", SignInError::code_required(), "Введите код двухфакторной авторизации."},
      {"challenge never shown", SignInError::challenge_required(Secret(std::string_view("challenge-7f3a"))),
       "Введите код двухфакторной авторизации Brovik."},
      {"requisites required, the number not in the sentence", SignInError::requisites_required(42),
       "Касса напечатала чек, но не сообщила его фискальный признак. Введите ФП и номер смены с напечатанного чека."},
  };
  for (const auto& c : cases) {
    // Labels a failure with the case name, since one test covers all five kinds in this loop.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.display(), c.shown);
  }
}

TEST(SignInError, CopyKeepsTheChallenge) {
  const auto original = SignInError::challenge_required(Secret(std::string_view("challenge-7f3a")));
  const SignInError copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
  ASSERT_TRUE(copy.is<SignInError::ChallengeRequired>());
  EXPECT_EQ(std::get<SignInError::ChallengeRequired>(copy.kind()).challenge.view(), "challenge-7f3a");
  EXPECT_EQ(copy, original);
  EXPECT_NE(copy, SignInError::code_required());
}

TEST(SignInError, CauseIsKeptButNeitherShownNorCompared) {
  const auto bare = SignInError::message("Не удалось прочитать или сохранить локальную базу.");
  auto busy = SignInError::message("Не удалось прочитать или сохранить локальную базу.").with_cause(FailureCause::sqlite(5));
  EXPECT_FALSE(bare.cause().has_value());
  ASSERT_TRUE(busy.cause().has_value());
  EXPECT_EQ(*busy.cause(), FailureCause::sqlite(5));
  EXPECT_EQ(busy.display(), bare.display());
  // Equal although only busy carries a cause; the next check shows that a different kind still
  // makes them unequal despite the same cause.
  EXPECT_EQ(busy, bare);
  EXPECT_NE(busy, SignInError::session_invalid().with_cause(FailureCause::sqlite(5)));
}

}  // namespace
}  // namespace brovik
