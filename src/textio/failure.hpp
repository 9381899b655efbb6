#pragma once
// The one failure type of the package. Library code throws it; only each
// program's main catches it, prints the message and ends with a non-zero status.
#include <stdexcept>
#include <string>

namespace textio {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace textio
