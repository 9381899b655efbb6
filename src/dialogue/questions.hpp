#pragma once
// The plain questions of the dialogues: one integer typed as the answer.
#include <cstdint>
#include <string_view>

#include "textio/record_stream.hpp"

namespace crystal {

// One integer from the keyboard. End of input is not handled here: it throws
// textio::Failure, as a malformed answer does.
std::int32_t ReadIntegerAnswer(textio::RecordSource& keyboard);

// `question`, then "    0 = no" and "    1 = yes", and the answer: true for
// any number but 0.
bool AskYesNo(textio::RecordSource& keyboard, textio::RecordSink& screen,
              std::string_view question);

}  // namespace crystal
