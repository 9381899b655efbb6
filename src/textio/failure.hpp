#pragma once
// The two kinds of error of the package. Library code throws them; only each
// program's main catches them, prints the message and ends with a non-zero
// status.
//
// A Failure is the user's or the system's: input that ends or cannot be read
// where the dialogue cannot go on, a file that cannot be opened or written.
// An InternalFault is a state the code should never reach whatever the input:
// it is told as an internal error, with a status of its own.
#include <stdexcept>
#include <string>

namespace textio {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InternalFault : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace textio
