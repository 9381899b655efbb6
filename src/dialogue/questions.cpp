/*
 * Reads one integer answer, starting from 0, and builds the yes/no question on it, so any non-zero
 * answer counts as yes.
 */
#include "dialogue/questions.hpp"

#include "textio/free_format.hpp"

namespace crystal {

std::int32_t ReadIntegerAnswer(textio::RecordSource& keyboard) {
  std::int32_t answer = 0;
  textio::ReadFreeFormat(keyboard, {&answer}, textio::Handling::None);
  return answer;
}

bool AskYesNo(textio::RecordSource& keyboard, textio::RecordSink& screen,
              std::string_view question) {
  screen.WriteRecord(question);
  screen.WriteRecord("    0 = no");
  screen.WriteRecord("    1 = yes");
  return ReadIntegerAnswer(keyboard) != 0;
}

}  // namespace crystal
